// CONTROL.DAT, the QWK control file of the packet: rewritten with the board's
// location and phone from the program's configuration, the conferences the
// caller may use, and thirty lines of caller and call data.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "settings/door_record.h"
#include "settings/host_config.h"
#include "settings/program_config.h"
#include "user/conference_table.h"
#include "user/user_file.h"

namespace orvanex {

struct ControlFileDecision {
  bool Rewritten = false;
  std::string Why;
};

/// Whether packet mode rewrites CONTROL.DAT: only with option C and a
/// conference names file it can use; else it is left as the board wrote it.
ControlFileDecision DecideControlFile(const host::Context& cx, const ProgramConfiguration& config,
                                      const HostConfiguration& hostConfig, const host::File& names,
                                      const ConferenceTable& table);

/// The lines the rewritten control file holds, built from the lines of the
/// existing one (read up to its third screen line).
std::vector<std::string> BuildControlLines(const std::vector<std::string>& carried,
                                           const ProgramConfiguration& config,
                                           const DoorRecord& door, const UserDoorFile& user,
                                           const ConferenceTable& table,
                                           std::int16_t highestConference);

/// The lines of the existing control file that the rewrite uses: lines 1 to
/// 11, then, after skipping the conference pairs that line 11 counts, the
/// three screen lines (14 lines in all). A CR LF pair, a lone CR and a lone LF
/// each end a line. A missing file gives empty lines; none when the file is
/// there but cannot be read (it does not open for another reason than its
/// absence, or a read fails), which is said on standard error.
std::optional<std::vector<std::string>> ReadControlLines(const host::Context& cx,
                                                         std::string_view controlFilePath);

/// What became of the control file, for packet mode and its log.
enum class ControlFileOutcome {
  Rewritten,              // the new file took the old one's place
  LeftAsTheBoardWroteIt,  // not rewritten (DecideControlFile)
  NotWritten,             // it could not be written: the old one stays
  NotRead,                // the old one is there but cannot be read: it stays
};

/// Writes the control file from `carried`, the lines ReadControlLines gave
/// of the old one: none (an old file that cannot be read) leaves it as it is
/// and gives NotRead. The new file is written beside the old one as
/// CONTROL.$$$, written out to the disk and renamed over it, so a failed
/// write or a power loss leaves the old file as it was. A failure is said on
/// standard error. Gives Rewritten, NotWritten or NotRead; prints nothing.
ControlFileOutcome WriteControlFile(const host::Context& cx, std::string_view controlFilePath,
                                    const std::optional<std::vector<std::string>>& carried,
                                    const ProgramConfiguration& config, const DoorRecord& door,
                                    const UserDoorFile& user, const ConferenceTable& table,
                                    std::int16_t highestConference);

}  // namespace orvanex
