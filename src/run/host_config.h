// PCBOARD.DAT, the board's main configuration: one setting per line, each
// known only by its line number.
#pragma once

#include <cstdint>
#include <string>

namespace orvanex {

struct HostConfiguration {
  std::string ConferenceNamesFile;     // line 31; opened with the extension @@@
  std::string WelcomeFile;             // line 36
  std::string GoodbyeFile;             // line 47
  std::int16_t HighestConference = 0;  // line 108
  std::string PacketName;              // line 251; the reply file is its name + ".MSG"
};

/// Prints "PCBOARD.DAT ... " and reads PCBOARD.DAT from the current folder. A
/// missing or short file gives empty texts and a highest conference of 0.
HostConfiguration ReadHostConfiguration();

}  // namespace orvanex
