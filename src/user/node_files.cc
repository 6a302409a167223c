#include "user/node_files.h"

#include <utility>

#include "io/text_file.h"
#include "util/dates.h"

namespace orvanex {
namespace {

// The file as it was read: closed now, its name and its open's error kept.
NodeFile Read(host::File file, host::Status outcome) {
  NodeFile read;
  read.Opened = file.IsOpen();
  read.Read = outcome;
  read.File = std::move(file);
  (void)read.File.Close();  // only read: a failed close loses nothing
  return read;
}

}  // namespace

std::int32_t TodayNumber(const host::Context& cx) {
  const host::Date today = host::Today(cx);
  return DayNumberOfDate(today.Year, today.Month, today.Day);
}

bool WasRead(const NodeFile& file) { return file.Opened && file.Read.Ok(); }

NodeFiles ReadNodeFiles(const host::Context& cx, std::string_view userFileName,
                        const NodeSteps& step) {
  NodeFiles node;
  io::TextReader reader = io::OpenTextFile(cx, kHostConfigurationFile);
  // The reader closes the file at its end: whether it opened is known now.
  const bool hostOpened = reader.Source.IsOpen();
  node.Config = HostConfigurationFrom(reader);
  node.HostFile = Read(std::move(reader.Source), reader.Read);
  node.HostFile.Opened = hostOpened;
  step(NodeStep::HostConfigurationRead, node);

  host::File door = host::OpenForReading(cx, kDoorRecordFile);
  if (door.IsOpen()) node.Door = DoorRecordFrom(door);
  node.DoorFile = Read(std::move(door), node.Door.Read);
  step(NodeStep::DoorRecordRead, node);
  if (!WasRead(node.DoorFile)) return node;

  host::File user = OpenUserDoorFile(cx, userFileName);
  host::Status userRead;
  if (user.IsOpen()) {
    const host::Result<UserDoorFile> read = ReadUserDoorFileFrom(user);
    if (read) {
      node.User = *read;
    } else {
      userRead = host::Status::Failed(read.Error);
    }
  }
  node.UserFile = Read(std::move(user), userRead);
  step(NodeStep::UserFileRead, node);
  if (!WasRead(node.UserFile)) return node;

  const std::int32_t today = TodayNumber(cx);
  node.NamesRead = true;
  step(NodeStep::NamesFileNext, node);
  node.Names = OpenConferenceNames(cx, node.Config);
  node.Table = BuildConferenceTable(node.Names, node.Config, node.User, today);
  return node;
}

}  // namespace orvanex
