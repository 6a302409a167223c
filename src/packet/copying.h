// Copying the board's screens and bulletins into the packet's work folder,
// each copy named in the file list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "packet/file_list.h"
#include "settings/host_config.h"
#include "settings/program_config.h"
#include "user/conference_table.h"

namespace orvanex {

/// What the copies need to know of the run.
struct CopyContext {
  std::string WorkDirectory;
  std::uint16_t LastCallDate = 0;  // day number of the caller's previous call
  std::string LastCallTime;        // HH:MM of the previous call
  FileList* List = nullptr;
};

/// The longest source or destination name a copy accepts.
constexpr std::size_t kMaxCopyPath = 64;

/// The name a copy gets in the work folder: the bulletin name BLT-c.n when the
/// bulletin number is above 0, else the source's own file name.
std::string CopyDestination(const CopyContext& context, std::string_view source,
                            std::int64_t bulletinNumber, std::int64_t conferenceNumber);

/// Copies `source` (its name ends at a NUL byte) into the work folder, keeping
/// its date and time, and lists the copy. A copy that cannot be made whole is
/// deleted and not listed. True when the copy was made and listed.
bool CopyToWork(const CopyContext& context, std::string_view source, std::int64_t bulletinNumber,
                std::int64_t conferenceNumber);

/// True when the file changed after the caller's previous call (to the
/// minute, strictly later).
bool IsNewerThanLastCall(const CopyContext& context, const host::FileStamp& stamp);

/// Copies `source` as CopyToWork does, but only when it is newer than the
/// caller's previous call.
bool CopyIfNewer(const CopyContext& context, std::string_view source, std::int64_t bulletinNumber);

/// The screens the option letters W, N, F and G ask for, and NEWFILES.DAT in
/// the list when the board left it in the work folder.
void CopyPacketFiles(const CopyContext& context, const ProgramConfiguration& config,
                     const HostConfiguration& hostConfig, const ConferenceTable& table,
                     std::string_view newFilesPath);

}  // namespace orvanex
