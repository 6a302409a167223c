// The program's own configuration file: four text lines beside the executable,
// named like it with the extension CFG.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace orvanex {

struct ProgramConfiguration {
  std::string BoardLocation;  // line 1, written as line 2 of CONTROL.DAT
  std::string BoardPhone;     // line 2, written as line 3 of CONTROL.DAT
  std::string PacketOptions;  // line 3, upper-cased: the letters C D W N F G B
  std::string BulletinFlags;  // line 4, upper-cased: one flag per bulletin, Y or F
};

struct ConfigLocation {
  host::HostPath ConfigFileName;  // the executable's path with the extension CFG
  std::string ConfigDirectory;  // the "*.CFG" environment value ending in "\", or empty
  // ConfigFileName is the host path ORVANEX_CFG gave: used as it stands, and
  // nothing else is tried.
  bool ExactHostPath = false;
  std::optional<host::HostPath> LastResort;  // the system's own file, tried last
};

/// Where the configuration file is looked for. ORVANEX_CFG, when set and not
/// empty, names it alone. Else: beside the executable, then in the folder
/// that the environment string "*.CFG" names, then `systemFile` (a host path).
ConfigLocation LocateProgramConfiguration(const host::HostPath& executablePath,
                                          const std::optional<std::string>& cfgVariable,
                                          const std::optional<std::string>& orvanexCfg = {},
                                          const std::optional<host::HostPath>& systemFile = {});

/// The absolute host paths that the configuration file is looked for at, in
/// the order tried, each once: the ORVANEX_CFG path alone; else the name
/// beside the executable, the name in the "*.CFG" folder when that string is
/// set, and the system's own file. A name that refers to no file (an unmapped
/// drive) is left out.
std::vector<host::HostPath> ConfigurationPathsTried(const host::Context& cx,
                                                    const ConfigLocation& location);

/// The configuration file, open at the first place that `location` finds
/// one (its HostPath says where); not open when none does.
host::File OpenProgramConfiguration(const host::Context& cx, const ConfigLocation& location);

/// The four lines of an open configuration file, the last two upper-cased.
/// Lines may end with CR LF, CR or LF, as an editor writes them. None when a
/// read of it fails, which is said on standard error under `name`.
std::optional<ProgramConfiguration> ReadConfigurationLines(const host::Context& cx, host::File file,
                                                           std::string_view name);

/// True when the option letter is among the packet options.
bool HasOption(const ProgramConfiguration& config, char letter);

/// Prints "Reading Configuration File ... " and reads the four lines. When
/// no name opens, prints the missing-file message, says on standard error
/// which paths were tried, and gives none: the run ends. A file that opens
/// but cannot be read is said on standard error and ends the run the same
/// way, with the same console; `unreadable` (when given) tells which.
std::optional<ProgramConfiguration> ReadProgramConfiguration(const host::Context& cx,
                                                             const ConfigLocation& location,
                                                             bool* unreadable = nullptr);

}  // namespace orvanex
