// Copying the board's screens and bulletins into the packet's work folder,
// each copy named in the file list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "packet/copy_list.h"
#include "packet/file_list.h"
#include "platform/host.h"
#include "settings/host_config.h"
#include "settings/program_config.h"
#include "user/conference_table.h"

namespace orvanex {

/// Makes the copy `attempt` names: the tests of its names and source, then
/// the copy into the work folder, keeping the source's date and time, and
/// its line in the file list. A copy that cannot be made whole is deleted and
/// not listed. Says on standard error why a copy that was tried could not be
/// written. True when the copy was made (or the source is the copy itself)
/// and listed.
bool CarryOutCopy(const host::Context& cx, const CopyContext& context, CopyAttempt& attempt);

/// Called with each copy as soon as it is made and listed, before the next
/// is tried, so that what the caller says of it keeps its place among the
/// lines the copies say on standard error.
using CopyMade = std::function<void(const CopyAttempt& attempt)>;

/// The screens the option letters W, N, F and G ask for, calling `made` for
/// each one copied, and NEWFILES.DAT in the list when the board left it in
/// the work folder. Prints nothing.
void CopyPacketFiles(const host::Context& cx, const CopyContext& context,
                     const ProgramConfiguration& config, const HostConfiguration& hostConfig,
                     const ConferenceTable& table, std::string_view newFilesPath,
                     const CopyMade& made);

}  // namespace orvanex
