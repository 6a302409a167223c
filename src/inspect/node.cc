/*
 * Loads a node through the door's own reader and turns what was found into warnings, exit codes
 * and table columns. LoadNode enters the folder, lets ReadNodeFiles do the reading while a
 * callback reports on each step, and fills in a Node when neither the door record nor the user
 * file failed. The two header checks just warn, so a file that does not fit is still shown. The
 * column helpers then build the parts of a row from the loaded records and bit fields.
 */
#include "inspect/node.h"

#include <utility>

#include "user/node_files.h"
#include "util/text.h"

namespace orvanex::inspect {

void CheckUserFileHeader(const host::Context& cx, const std::string& name,
                         const UserDoorFile& user) {
  // The door's own check, in the door's words.
  if (!user.Misfit.empty()) Warn(cx, name + " does not fit its header: " + user.Misfit);
}

void CheckDoorRecord(const host::Context& cx, const std::string& name, const DoorRecord& door) {
  // Judged by the file's size alone; the record's fields are not looked at.
  const std::string misfit = DoorRecordMisfit(door.FileSize);
  if (!misfit.empty()) Warn(cx, name + ": " + misfit);
}

namespace {

// Says why one of the node's files was not read: one that opened could not
// be read.
int NotRead(const host::Context& cx, const std::string& what, const std::string& name,
            const NodeFile& file) {
  // The two cases need different reporters: FileError says nothing about a file that is open.
  if (!file.Opened) return FileError(cx, what, name, file.File);
  host::ReportCannotRead(cx, name, file.File, file.Read.Error);
  return kFileError;
}

}  // namespace

LoadedNode LoadNode(const host::Context& cx, const std::optional<std::string>& nodeFolder) {
  LoadedNode loaded;
  // This has to come before the reading, which names USERS.SYS without a folder. The change
  // outlasts the call, so a caller opens its own relative names first, as InspectReply does with
  // the reply file.
  if (nodeFolder && !host::SetCurrentFolder(cx, host::HostPath(*nodeFolder))) {
    host::Say(cx, "cannot change to the node folder \"" + *nodeFolder + "\"");
    loaded.ExitCode = kFileError;
    return loaded;
  }
  // The door's own reading of the node; what is said of each file, as it is
  // read, is the tool's.
  NodeFiles files = ReadNodeFiles(cx, "USERS.SYS", [&](NodeStep step, const NodeFiles& read) {
    switch (step) {
      case NodeStep::HostConfigurationRead:
        // A failed read here is reported but leaves ExitCode at kDone: the node is still shown,
        // with HostUnreadable set. The next two steps do set the code.
        if (!read.HostFile.Read) {
          host::ReportCannotRead(cx, kHostConfigurationFile, read.HostFile.File,
                                 read.HostFile.Read.Error);
        }
        break;
      case NodeStep::DoorRecordRead:
        if (!WasRead(read.DoorFile)) {
          loaded.ExitCode = NotRead(cx, "door record", std::string(kDoorRecordFile), read.DoorFile);
        } else {
          CheckDoorRecord(cx, std::string(kDoorRecordFile), read.Door);
        }
        break;
      case NodeStep::UserFileRead:
        if (!WasRead(read.UserFile)) {
          loaded.ExitCode = NotRead(cx, "user door file", "USERS.SYS", read.UserFile);
        } else {
          CheckUserFileHeader(cx, "USERS.SYS", read.User);
        }
        break;
      case NodeStep::NamesFileNext:
        // The names file is reported on after the node is filled in, from the table's NamesRead.
        break;
    }
  });
  // Found stays empty on this path, which is what callers test before they use the exit code.
  if (loaded.ExitCode != kDone) return loaded;
  Node& node = loaded.Found.emplace();
  node.HostOpened = files.HostFile.Opened;
  node.HostUnreadable = !files.HostFile.Read;
  node.Config = std::move(files.Config);
  node.Door = files.Door;
  node.User = std::move(files.User);
  node.Names = std::move(files.Names);
  node.Table = std::move(files.Table);
  if (!node.Table.NamesRead) {
    // The path comes from node.Config because files.Config has been moved from. A failure is said,
    // but the node still counts as found.
    host::ReportCannotRead(cx, ConferenceNamesPath(node.Config), node.Names,
                           node.Table.NamesRead.Error);
  }
  return loaded;
}

Record ConferenceColumns(std::int64_t k, const ConferenceRecord& record) {
  return {Number("number", k), Text("name", TrimRight(UpToNul(record.NameBytes()))),
          Flag("public", record.Public), Number("level", record.RequiredLevel)};
}

// Adds to the end of the row and takes the verdict and its reason as given; neither is worked out
// from the three bits. Rows of one table should all get these columns or none, since the table's
// head comes from its first row.
void AddCallerColumns(Record& row, const UserDoorFile& user, std::int64_t k, bool mayUse,
                      std::string why) {
  row.push_back(Flag("registered", TestBit(user.RegisteredBits, k)));
  row.push_back(Flag("expired", TestBit(user.ExpiredBits, k)));
  row.push_back(Flag("selected", TestBit(user.SelectedBits, k)));
  row.push_back(Flag("may use", mayUse));
  row.push_back(Text("why", std::move(why)));
}

}  // namespace orvanex::inspect
