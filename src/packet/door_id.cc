#include "packet/door_id.h"

#include <string>

#include "platform/host.h"

namespace orvanex {

void WriteDoorId(std::string_view doorIdPath, FileList& list) {
  std::string text;
  for (const char* line : {"DOOR = PCBoard", "VERSION = 1.00", "SYSTEM = PCBoard 15.0",
                           "CONTROLNAME = ORVANEX", "CONTROLTYPE = ADD", "CONTROLTYPE = DROP"}) {
    text += line;
    text += "\r\n";
  }
  // Written in one go; a DOOR.ID that could not be written whole is not
  // offered to the packer, nor left behind half-made.
  host::File door = host::CreateFile(doorIdPath);
  if (!door.IsOpen()) {
    host::ReportCannotWrite(doorIdPath, host::CreateFailureText(doorIdPath, door));
    return;
  }
  const std::int64_t stored = host::WriteAt(door, 0, text.data(), text.size());
  std::string why;
  if (stored != static_cast<std::int64_t>(text.size())) {
    why = host::ShortWriteText(stored, text.size(), host::LastError());
  }
  if (!door.Close() && why.empty()) why = host::ErrorText(host::LastError());
  if (!why.empty()) {
    host::ReportCannotWrite(doorIdPath, why);
    host::DeleteFile(doorIdPath);
    return;
  }
  AddToFileList(list, doorIdPath);
}

}  // namespace orvanex
