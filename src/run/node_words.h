// What the door says of the node's files as the run reads them: the console
// piece of each ("PCBOARD.DAT ... ", the missing-file lines) and, on standard
// error, what is wrong with one. The readers give what they read and print
// nothing; the run says each file here, as it is read.
#pragma once

#include <string_view>

#include "platform/host.h"
#include "settings/door_record.h"
#include "settings/host_config.h"
#include "settings/program_config.h"
#include "user/user_file.h"

namespace orvanex {

/// What the door says of the configuration file as it was read, after its
/// "Reading Configuration File ... ": nothing when it was read. One that did
/// not open prints the missing-file message and says on standard error which
/// paths were tried; one that cannot be read is said on standard error, with
/// the same console. False for those two: the run ends.
bool SayProgramConfiguration(const host::Context& cx, const ConfigLocation& location,
                             const ConfigurationFile& read);

/// What the door says of PCBOARD.DAT as it was read into `config` (`file` as
/// it opened, open or closed since; `read` the outcome of its reads):
/// prints "PCBOARD.DAT ... ", and says on standard error when it cannot be
/// opened, cannot be read, or has LF line ends only.
void SayHostConfiguration(const host::Context& cx, const host::File& file, host::Status read,
                          const HostConfiguration& config);

/// What the door says of PCBOARD.SYS as it was read into `record` (`file`
/// as it opened, open or closed since; `opened` whether it did): prints
/// "PCBOARD.SYS ... " and warns on standard error when the file ends before
/// the last field the door reads. A file that did not open prints its message
/// (and on standard error the host path looked up and why it did not open);
/// one that cannot be read (its Read) is said on standard error, with the
/// same console. False for those two: the run ends.
bool SayDoorRecord(const host::Context& cx, const host::File& file, bool opened,
                   const DoorRecord& record);

/// What the door says of the user door file `name` as it was read into
/// `user` (`file` as it opened, open or closed since; `opened` whether it
/// did; `read` the outcome of ReadUserDoorFileFrom): prints its name and " ... "
/// and ends the console line, and warns on standard error when the file does
/// not fit its header. A file that did not open ends the open line and
/// prints its message (and on standard error the host path looked up and why
/// it did not open); one that cannot be read is said on standard error, with
/// the same console. False for those two: the run ends.
bool SayUserDoorFile(const host::Context& cx, std::string_view name, const host::File& file,
                     bool opened, host::Status read, const UserDoorFile& user);

}  // namespace orvanex
