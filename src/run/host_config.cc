/*
 * Walks PCBOARD.DAT once from the top, counting lines, and keeps five of them in a
 * HostConfiguration. Reading ends after the packet name's line or at the end of the file,
 * whichever comes first.
 */
#include "run/host_config.h"

#include "platform/host.h"
#include "platform/text_file.h"
#include "util/text.h"

namespace orvanex {
namespace {

constexpr int kConferenceNamesLine = 31;
constexpr int kWelcomeLine = 36;
constexpr int kGoodbyeLine = 47;
constexpr int kHighestConferenceLine = 108;
constexpr int kPacketNameLine = 251;  // the last line read

}  // namespace

HostConfiguration ReadHostConfiguration() {
  host::Print("PCBOARD.DAT");
  host::Print(" ... ");
  HostConfiguration config;
  host::TextReader reader = host::OpenTextFile("PCBOARD.DAT");
  // Lines that are not kept must still be read, or the count would drift; a file of 40 lines sets
  // the first two fields and leaves the rest at their defaults.
  for (int line = 1; line <= kPacketNameLine && !host::AtEndOfText(reader); ++line) {
    std::string text = host::ReadLine(reader);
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
  return config;
}

}  // namespace orvanex
