// orvanex-inspect: shows what Orvanex sees in the board's files, so a sysop can
// find out why a caller sees what they see. It only reads.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace orvanex::inspect {

/// Runs the inspect command line (the arguments after the program name) and
/// gives the exit code: 0 done, 1 a usage error, 2 a file missing or
/// unreadable. Output goes to standard output, errors to standard error.
int RunInspect(const host::Context& cx, const std::vector<std::string>& args);

}  // namespace orvanex::inspect
