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
  std::string ConfigDirectory;    // the "*.CFG" environment value ending in "\", or empty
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

/// The configuration file as it was read: the file as it opened, closed once
/// read (its HostPath kept for what is said of it), a read of it that failed,
/// and its four lines when every read went through.
struct ConfigurationFile {
  host::File File;  // not open at all when no place had one
  bool Opened = false;
  host::Status Read;  // its reads: done, or the system's error of the one that failed
  // The four lines; none unless the file opened and was read.
  std::optional<ProgramConfiguration> Config;
  // When none opened: the paths looked at, in order.
  std::vector<host::HostPath> Tried;
};

/// Reads the four lines of an open configuration file, the last two
/// upper-cased. Lines may end with CR LF, CR or LF, as an editor writes them.
/// Lines read in part are no lines: a read that fails gives none, and its
/// failure in Read. Prints nothing.
ConfigurationFile ReadConfigurationFrom(host::File file);

/// True when the option letter is among the packet options.
bool HasOption(const ProgramConfiguration& config, char letter);

/// Reads the configuration file at the first place that `location` finds one;
/// when none opens, names every path looked at. Prints nothing (but what an
/// open says of an unmapped drive).
ConfigurationFile ReadProgramConfiguration(const host::Context& cx, const ConfigLocation& location);

}  // namespace orvanex
