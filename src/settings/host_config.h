// PCBOARD.DAT, the board's main configuration: one setting per line, each
// known only by its line number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/text_file.h"
#include "platform/host.h"

namespace orvanex {

// The lines of PCBOARD.DAT that are used.
constexpr int kConferenceNamesLine = 31;
constexpr int kWelcomeLine = 36;
constexpr int kGoodbyeLine = 47;
constexpr int kSubscriptionModeLine = 81;
constexpr int kHighestConferenceLine = 108;
constexpr int kPacketNameLine = 251;  // the last line read

constexpr std::string_view kHostConfigurationFile = "PCBOARD.DAT";

struct HostConfiguration {
  std::string ConferenceNamesFile;     // line 31; opened with the extension @@@
  std::string WelcomeFile;             // line 36
  std::string GoodbyeFile;             // line 47
  bool SubscriptionMode = false;       // line 81, "Enable Subscription Mode": not 0
  std::int16_t HighestConference = 0;  // line 108
  std::string PacketName;              // line 251; the reply file is its name + ".MSG"

  // Not settings: the file was there and opened; it holds LF line ends and no
  // CR at all, so it reads as one line and every value is empty.
  bool Opened = false;
  bool LfWithoutCr = false;
};

/// Reads the settings from PCBOARD.DAT open in `reader`. A missing or short
/// file gives empty texts, no subscription mode and a highest conference of
/// 0; so does a file a read of which fails (reader.Read). Prints nothing.
HostConfiguration HostConfigurationFrom(io::TextReader& reader);

}  // namespace orvanex
