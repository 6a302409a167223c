#include "settings/program_config.h"

#include <algorithm>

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

std::optional<ProgramConfiguration> ReadConfigurationLines(const host::Context& cx, host::File file,
                                                           std::string_view name) {
  // Written by the sysop, perhaps with an editor that ends lines with LF.
  io::TextReader reader = io::ReadTextFile(std::move(file), io::LineEnds::CrOrLf);
  ProgramConfiguration config;
  config.BoardLocation = io::ReadLine(reader);
  config.BoardPhone = io::ReadLine(reader);
  config.PacketOptions = UpperCase(io::ReadLine(reader));
  config.BulletinFlags = UpperCase(io::ReadLine(reader));
  if (reader.Error != 0) {
    host::ReportCannotRead(cx, name, reader.Source, reader.Error);
    return std::nullopt;
  }
  return config;
}

bool HasOption(const ProgramConfiguration& config, char letter) {
  return config.PacketOptions.find(letter) != std::string::npos;
}

namespace {

void PrintConfigurationNotFound(const host::Context& cx, const ConfigLocation& location) {
  host::PrintLine(cx);
  host::PrintLine(cx, "Configuration file \"" + location.ConfigFileName.Text() + "\"");
  host::PrintLine(cx, "not found in Current Directory");
}

}  // namespace

std::optional<ProgramConfiguration> ReadProgramConfiguration(const host::Context& cx,
                                                             const ConfigLocation& location,
                                                             bool* unreadable) {
  if (unreadable != nullptr) *unreadable = false;
  host::Print(cx, "Reading Configuration File ... ");
  host::File file = OpenProgramConfiguration(cx, location);
  if (file.IsOpen()) {
    // Options read in part are no options: the run ends as without the file.
    auto config = ReadConfigurationLines(cx, std::move(file), location.ConfigFileName.Text());
    if (!config && unreadable != nullptr) *unreadable = true;
    if (!config) {
      PrintConfigurationNotFound(cx, location);
    }
    return config;
  }
  PrintConfigurationNotFound(cx, location);
  // The console names one file; the sysop needs every place looked in.
  std::string tried;
  for (const host::HostPath& path : ConfigurationPathsTried(cx, location)) {
    tried += (tried.empty() ? "" : ", ") + path.Text();
  }
  host::Say(cx, "configuration file not found; tried " + tried);
  return std::nullopt;
}

}  // namespace orvanex
