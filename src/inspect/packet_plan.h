// What packet mode is going to do, found out without writing anything: the
// door's own list of copies (packet/copy_list.h) with the outcome of every
// test that needs no write, the tests of the work folder and the copies'
// destinations added, which packet mode leaves to its creates.
#pragma once

#include <string_view>
#include <vector>

#include "packet/copy_list.h"
#include "platform/host.h"
#include "settings/host_config.h"
#include "settings/program_config.h"
#include "user/conference_table.h"

namespace orvanex::inspect {

/// Whether the work folder (a DOS name ending in "\", or empty for the
/// current folder) is there, asked of the host without entering it.
bool WorkFolderExists(const host::Context& cx, std::string_view workDirectory);

/// The tests of the destination that packet mode leaves to its create: the
/// work folder missing (`workFolderExists`, as WorkFolderExists found it),
/// the destination being the source itself, and a read-only file of the
/// destination's name. Sets Copied and Why. Opens files for reading only, and
/// creates nothing.
void TestCopyDestination(const host::Context& cx, const CopyContext& context, CopyAttempt& attempt,
                         const host::File& source, bool workFolderExists);

/// Every copy packet mode attempts, in its order (the screens, then the
/// bulletins when option B is given), with the outcome of each test that
/// needs no write. Without a work folder (`workFolderGiven` false) the copies
/// that pass the source's tests are unknown. Creates nothing: a missing
/// bulletin list holds no bulletins.
std::vector<CopyAttempt> PlanPacketCopies(const host::Context& cx, const CopyContext& context,
                                          const ProgramConfiguration& config,
                                          const HostConfiguration& hostConfig,
                                          const ConferenceTable& table, bool workFolderGiven);

}  // namespace orvanex::inspect
