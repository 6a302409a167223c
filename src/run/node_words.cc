#include "run/node_words.h"

#include <string>

namespace orvanex {
namespace {

// The console of a file that is missing, or cannot be read, in the board's
// words.
void PrintConfigurationNotFound(const host::Context& cx, const ConfigLocation& location) {
  host::PrintLine(cx);
  host::PrintLine(cx, "Configuration file \"" + location.ConfigFileName.Text() + "\"");
  host::PrintLine(cx, "not found in Current Directory");
}

void PrintNotFound(const host::Context& cx, std::string_view name) {
  host::PrintLine(cx);
  host::PrintLine(cx, "\"" + std::string(name) + "\" not found in Current Directory");
}

}  // namespace

bool SayProgramConfiguration(const host::Context& cx, const ConfigLocation& location,
                             const ConfigurationFile& read) {
  if (read.Config) return true;
  // One that cannot be read gets the console of one that is not there.
  if (read.Opened) {
    host::ReportCannotRead(cx, location.ConfigFileName.Text(), read.File, read.Read.Error);
    PrintConfigurationNotFound(cx, location);
    return false;
  }
  PrintConfigurationNotFound(cx, location);
  // The console names one file; the sysop needs every place looked in.
  std::string tried;
  for (const host::HostPath& path : read.Tried) tried += (tried.empty() ? "" : ", ") + path.Text();
  host::Say(cx, "configuration file not found; tried " + tried);
  return false;
}

void SayHostConfiguration(const host::Context& cx, const host::File& file, host::Status read,
                          const HostConfiguration& config) {
  host::Print(cx, kHostConfigurationFile);
  host::Print(cx, " ... ");
  host::ReportCannotOpen(cx, kHostConfigurationFile, file);
  if (!read) host::ReportCannotRead(cx, kHostConfigurationFile, file, read.Error);
  if (config.LfWithoutCr) {
    host::Say(cx, std::string(kHostConfigurationFile) + " (" +
                      host::AbsoluteHostPath(cx, file.Path).Text() +
                      ") has LF line ends without CR; every value reads empty");
  }
}

bool SayDoorRecord(const host::Context& cx, const host::File& file, bool opened,
                   const DoorRecord& record) {
  if (!opened) {
    PrintNotFound(cx, kDoorRecordFile);
    // The console does not say which folder was looked in; a wrong node
    // folder shows in the host path.
    host::ReportCannotOpen(cx, kDoorRecordFile, file);
    return false;
  }
  // One that cannot be read gets the console of one that is not there.
  if (!record.Read) {
    host::ReportCannotRead(cx, kDoorRecordFile, file, record.Read.Error);
    PrintNotFound(cx, kDoorRecordFile);
    return false;
  }
  host::Print(cx, kDoorRecordFile);
  host::Print(cx, " ... ");
  const std::string misfit = DoorRecordMisfit(record.FileSize);
  if (!misfit.empty()) {
    host::Say(cx, "warning: " + std::string(kDoorRecordFile) + " (" +
                      host::AbsoluteHostPath(cx, file.Path).Text() + ") " + misfit);
  }
  return true;
}

bool SayUserDoorFile(const host::Context& cx, std::string_view name, const host::File& file,
                     bool opened, host::Status read, const UserDoorFile& user) {
  if (!opened) {
    PrintNotFound(cx, name);
    host::ReportCannotOpen(cx, name, file);
    return false;
  }
  // One that cannot be read gets the console of one that is not there, and
  // nothing is written from it.
  if (!read) {
    host::ReportCannotRead(cx, name, file, read.Error);
    PrintNotFound(cx, name);
    return false;
  }
  host::PrintLine(cx, std::string(name) + " ... ");
  // Said as the file is read, in both modes: where such a header puts the
  // caller's selection, it cannot be stored.
  if (!user.Misfit.empty()) {
    host::Say(cx, "warning: " + std::string(name) + " (" + host::HostPathOf(cx, name).Text() +
                      ") does not fit its header: " + user.Misfit);
  }
  return true;
}

}  // namespace orvanex
