// The log that ORVANEX_LOG names, opened the same way by the door and by the
// bridge, which share it.
#pragma once

#include <string>

#include "platform/host.h"

namespace orvanex {

/// Opens the log that ORVANEX_LOG names, when it names one: a host path,
/// relative to the current folder. A DOS name there (as a board's batch file
/// would set it) is refused, since it would make a file of that very name in
/// the current folder; that, and a log that cannot be opened, is said on
/// standard error, and the run goes on without a log. Gives the absolute host
/// path of the log it opened, or the empty text when none is open.
std::string OpenLogNamedByEnvironment(const host::Context& cx);

}  // namespace orvanex
