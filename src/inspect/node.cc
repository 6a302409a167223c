#include "inspect/node.h"

#include "io/text_file.h"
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

std::optional<Node> LoadNode(const host::Context& cx, const std::optional<std::string>& nodeFolder,
                             int& code) {
  code = kDone;
  if (nodeFolder && !host::SetCurrentFolder(cx, *nodeFolder)) {
    host::PrintDiagnostic(
        cx, "orvanex-inspect: cannot change to the node folder \"" + *nodeFolder + "\"");
    code = kFileError;
    return std::nullopt;
  }
  // The same readers, in the same order, as the door's packet mode.
  Node node;
  io::TextReader reader = io::OpenTextFile(cx, kHostConfigurationFile);
  node.HostOpened = reader.Source.IsOpen();
  node.Config = LoadHostConfiguration(cx, reader);
  node.HostUnreadable = reader.Error != 0;
  const auto door = LoadDoorRecord(cx, kDoorRecordFile);
  if (!door) {
    code = FileError(cx, "door record", std::string(kDoorRecordFile),
                     host::OpenForReading(cx, kDoorRecordFile));
    return std::nullopt;
  }
  node.Door = *door;
  CheckDoorRecord(cx, std::string(kDoorRecordFile), node.Door);
  const auto user = LoadUserDoorFile(cx, "USERS.SYS");
  if (!user) {
    code = FileError(cx, "user door file", "USERS.SYS", host::OpenForReading(cx, "USERS.SYS"));
    return std::nullopt;
  }
  node.User = *user;
  CheckUserFileHeader(cx, "USERS.SYS", node.User);
  node.Names = OpenConferenceNames(cx, node.Config);
  node.Table = BuildConferenceTable(node.Names, node.Config, node.User, TodayNumber(cx));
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
