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
  const std::string misfit = DoorRecordMisfit(door.FileSize);
  if (!misfit.empty()) Warn(cx, name + ": " + misfit);
}

namespace {

// Says why one of the node's files was not read: one that opened could not
// be read.
int NotRead(const host::Context& cx, const std::string& what, const std::string& name,
            const NodeFile& file) {
  if (!file.Opened) return FileError(cx, what, name, file.File);
  host::ReportCannotRead(cx, name, file.File, file.ReadError);
  return kFileError;
}

}  // namespace

std::optional<Node> LoadNode(const host::Context& cx, const std::optional<std::string>& nodeFolder,
                             int& code) {
  code = kDone;
  if (nodeFolder && !host::SetCurrentFolder(cx, *nodeFolder)) {
    host::Say(cx, "cannot change to the node folder \"" + *nodeFolder + "\"");
    code = kFileError;
    return std::nullopt;
  }
  // The door's own reading of the node; what is said of it is the tool's.
  NodeFiles files = ReadNodeFiles(cx, "USERS.SYS");
  Node node;
  node.HostOpened = files.HostFile.Opened;
  node.HostUnreadable = files.HostFile.ReadError != 0;
  if (node.HostUnreadable) {
    host::ReportCannotRead(cx, kHostConfigurationFile, files.HostFile.File,
                           files.HostFile.ReadError);
  }
  node.Config = std::move(files.Config);
  if (!WasRead(files.DoorFile)) {
    code = NotRead(cx, "door record", std::string(kDoorRecordFile), files.DoorFile);
    return std::nullopt;
  }
  node.Door = files.Door;
  CheckDoorRecord(cx, std::string(kDoorRecordFile), node.Door);
  if (!WasRead(files.UserFile)) {
    code = NotRead(cx, "user door file", "USERS.SYS", files.UserFile);
    return std::nullopt;
  }
  node.User = std::move(files.User);
  CheckUserFileHeader(cx, "USERS.SYS", node.User);
  node.Names = std::move(files.Names);
  node.Table = std::move(files.Table);
  if (node.Table.NamesReadError != 0) {
    host::ReportCannotRead(cx, ConferenceNamesPath(node.Config), node.Names,
                           node.Table.NamesReadError);
  }
  return node;
}

Record ConferenceColumns(std::int64_t k, const ConferenceRecord& record) {
  return {Number("number", k), Text("name", TrimRight(UpToNul(record.NameBytes()))),
          Flag("public", record.Public), Number("level", record.RequiredLevel)};
}

void AddCallerColumns(Record& row, const UserDoorFile& user, std::int64_t k, bool mayUse,
                      std::string why) {
  row.push_back(Flag("registered", TestBit(user.RegisteredBits, k)));
  row.push_back(Flag("expired", TestBit(user.ExpiredBits, k)));
  row.push_back(Flag("selected", TestBit(user.SelectedBits, k)));
  row.push_back(Flag("may use", mayUse));
  row.push_back(Text("why", std::move(why)));
}

}  // namespace orvanex::inspect
