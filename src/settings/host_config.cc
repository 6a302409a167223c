#include "settings/host_config.h"

#include "io/text_file.h"
#include "platform/host.h"
#include "util/text.h"

namespace orvanex {

HostConfiguration HostConfigurationFrom(io::TextReader& reader) {
  HostConfiguration config;
  config.Opened = reader.Source.IsOpen();
  bool sawLf = false;
  for (int line = 1; line <= kPacketNameLine && !io::AtEndOfText(reader); ++line) {
    std::string text = io::ReadLine(reader);
    if (text.find('\n') != std::string::npos) sawLf = true;
    switch (line) {
      case kConferenceNamesLine:
        config.ConferenceNamesFile = std::move(text);
        break;
      case kWelcomeLine:
        config.WelcomeFile = std::move(text);
        break;
      case kGoodbyeLine:
        config.GoodbyeFile = std::move(text);
        break;
      case kSubscriptionModeLine:
        config.SubscriptionMode = ReadInteger16(text, " ") != 0;
        break;
      case kHighestConferenceLine:
        config.HighestConference = ReadInteger16(text, " ");
        break;
      case kPacketNameLine:
        config.PacketName = std::move(text);
        break;
      default:
        break;
    }
  }
  // Settings read in part are no settings: the run goes as without the file.
  if (!reader.Read) return HostConfiguration{};
  // Without a CR the first line took the whole file.
  config.LfWithoutCr = sawLf && !reader.SawCr;
  return config;
}

}  // namespace orvanex
