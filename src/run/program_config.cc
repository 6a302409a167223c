/*
 * Finds the sysop's configuration file and reads its four lines. LocateProgramConfiguration only
 * builds names; ReadProgramConfiguration tries them on the disk and fills the structure that
 * HasOption queries.
 */
#include "run/program_config.h"

#include "platform/host.h"
#include "platform/text_file.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex {

// An unset variable counts as an empty directory. For C:\DOOR\PROG.EXE the file name becomes
// C:\DOOR\PROG.CFG.
ConfigLocation LocateProgramConfiguration(std::string_view executablePath,
                                          const std::optional<std::string>& cfgVariable) {
  ConfigLocation location;
  location.ConfigFileName = ChangeExtension(executablePath, "CFG");
  location.ConfigDirectory = AddSeparator(cfgVariable.value_or(std::string()), "\\");
  return location;
}

// `letter` must be a capital, as the options are upper-cased when read; 'c' would not match.
bool HasOption(const ProgramConfiguration& config, char letter) {
  return config.PacketOptions.find(letter) != std::string::npos;
}

std::optional<ProgramConfiguration> ReadProgramConfiguration(const ConfigLocation& location) {
  host::Print("Reading Configuration File ... ");
  // The two names are simply joined, also when the file name is a full path.
  std::string name = location.ConfigFileName;
  if (!host::CanOpenForReading(name)) {
    name = location.ConfigDirectory + location.ConfigFileName;
    if (!host::CanOpenForReading(name)) {
      host::PrintLine();
      host::PrintLine("Configuration file \"" + location.ConfigFileName + "\"");
      host::PrintLine("not found in Current Directory");
      return std::nullopt;
    }
  }
  // Written by the sysop, perhaps with an editor that ends lines with LF.
  host::TextReader reader = host::OpenTextFile(name, host::LineEnds::CrOrLf);
  ProgramConfiguration config;
  // The lines carry no labels, so the order of these four reads is the file format; swapping two
  // would swap their values.
  config.BoardLocation = host::ReadLine(reader);
  config.BoardPhone = host::ReadLine(reader);
  config.PacketOptions = UpperCase(host::ReadLine(reader));
  config.BulletinFlags = UpperCase(host::ReadLine(reader));
  return config;
}

}  // namespace orvanex
