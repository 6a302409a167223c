/*
 * Opens the log named by an environment variable, turning every failure into a message and an
 * empty result so that the run can go on.
 */
#include "settings/log_setting.h"

#include "platform/host.h"
#include "util/paths.h"

namespace orvanex {

std::string OpenLogNamedByEnvironment(const host::Context& cx) {
  const auto name = host::EnvironmentValue(cx, "ORVANEX_LOG");
  if (!name || name->empty()) return {};
  // Tested before the open, which could create the file.
  if (host::MapsDrives(cx) && LooksLikeDosName(*name)) {
    host::Say(cx, "ORVANEX_LOG (" + *name +
                      ") is a DOS name; it takes a host path, so no log is written");
    return {};
  }
  const host::HostPath log(*name);  // the sysop's host path, used as it stands
  // Worked out first because the failure message needs it too.
  const std::string path = host::AbsoluteHostPath(cx, log).Text();
  if (const host::Status opened = host::OpenLog(cx, log); !opened) {
    host::Say(cx, "cannot write ORVANEX_LOG (" + path + "): " + host::ErrorText(cx, opened.Error));
    return {};
  }
  return path;
}

}  // namespace orvanex
