#include "settings/log_setting.h"

#include "platform/host.h"
#include "util/paths.h"

namespace orvanex {

std::string OpenLogNamedByEnvironment() {
  const auto name = host::EnvironmentValue("ORVANEX_LOG");
  if (!name || name->empty()) return {};
  const std::string program(host::ProgramName());
  if (host::MapsDrives() && LooksLikeDosName(*name)) {
    host::PrintDiagnostic(program + ": ORVANEX_LOG (" + *name +
                          ") is a DOS name; it takes a host path, so no log is written");
    return {};
  }
  const std::string path = host::AbsoluteHostPath(*name);
  std::string why;
  if (!host::OpenLog(*name, why)) {
    host::PrintDiagnostic(program + ": cannot write ORVANEX_LOG (" + path + "): " + why);
    return {};
  }
  return path;
}

}  // namespace orvanex
