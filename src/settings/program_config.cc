#include "settings/program_config.h"

#include <algorithm>
#include <utility>

#include "io/text_file.h"
#include "platform/host.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex {

ConfigLocation LocateProgramConfiguration(const host::HostPath& executablePath,
                                          const std::optional<std::string>& cfgVariable,
                                          const std::optional<std::string>& orvanexCfg,
                                          const std::optional<host::HostPath>& systemFile) {
  ConfigLocation location;
  if (orvanexCfg && !orvanexCfg->empty()) {
    location.ConfigFileName = host::HostPath(*orvanexCfg);
    location.ExactHostPath = true;
    return location;
  }
  location.ConfigFileName = host::HostPath(ChangeExtension(executablePath.Text(), "CFG"));
  location.ConfigDirectory = AddSeparator(cfgVariable.value_or(std::string()), "\\");
  location.LastResort = systemFile;
  return location;
}

std::vector<host::HostPath> ConfigurationPathsTried(const host::Context& cx,
                                                    const ConfigLocation& location) {
  std::vector<host::HostPath> tried;
  const auto add = [&tried](host::HostPath path) {
    if (!path.Empty() && std::find(tried.begin(), tried.end(), path) == tried.end()) {
      tried.push_back(std::move(path));
    }
  };
  if (location.ExactHostPath) {
    add(host::AbsoluteHostPath(cx, location.ConfigFileName));
    return tried;
  }
  add(host::HostPathOfHostName(cx, location.ConfigFileName));
  // Without the "*.CFG" string this is the first name again.
  add(host::HostPathOf(cx, location.ConfigDirectory + location.ConfigFileName.Text()));
  if (location.LastResort) add(host::AbsoluteHostPath(cx, *location.LastResort));
  return tried;
}

host::File OpenProgramConfiguration(const host::Context& cx, const ConfigLocation& location) {
  if (location.ExactHostPath) return host::OpenHostPathForReading(cx, location.ConfigFileName);
  // The program's own path is the system's name for it, which no drive
  // variable maps.
  host::File file = host::OpenHostNameForReading(cx, location.ConfigFileName);
  // The two names are simply joined, also when the file name is a full path.
  if (!file.IsOpen())
    file = host::OpenForReading(cx, location.ConfigDirectory + location.ConfigFileName.Text());
  if (!file.IsOpen() && location.LastResort) {
    file = host::OpenHostPathForReading(cx, *location.LastResort);
  }
  return file;
}

ConfigurationFile ReadConfigurationFrom(host::File file) {
  // The reader closes the file at its end: whether it opened is known now.
  const bool opened = file.IsOpen();
  // Written by the sysop, perhaps with an editor that ends lines with LF.
  io::TextReader reader = io::ReadTextFile(std::move(file), io::LineEnds::CrOrLf);
  ProgramConfiguration config;
  config.BoardLocation = io::ReadLine(reader);
  config.BoardPhone = io::ReadLine(reader);
  config.PacketOptions = UpperCase(io::ReadLine(reader));
  config.BulletinFlags = UpperCase(io::ReadLine(reader));
  ConfigurationFile read;
  read.Opened = opened;
  read.Read = reader.Read;
  read.File = std::move(reader.Source);
  (void)read.File.Close();  // only read: a failed close loses nothing
  // Options read in part are no options: the run ends as without the file.
  if (read.Opened && read.Read) read.Config = std::move(config);
  return read;
}

bool HasOption(const ProgramConfiguration& config, char letter) {
  return config.PacketOptions.find(letter) != std::string::npos;
}

ConfigurationFile ReadProgramConfiguration(const host::Context& cx,
                                           const ConfigLocation& location) {
  host::File file = OpenProgramConfiguration(cx, location);
  if (file.IsOpen()) return ReadConfigurationFrom(std::move(file));
  ConfigurationFile read;
  read.File = std::move(file);
  read.Tried = ConfigurationPathsTried(cx, location);
  return read;
}

}  // namespace orvanex
