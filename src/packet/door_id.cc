#include "packet/door_id.h"

#include "io/text_file.h"
#include "platform/host.h"

namespace orvanex {

void WriteDoorId(const host::Context& cx, std::string_view doorIdPath, FileList& list) {
  // A DOOR.ID that could not be written whole is not offered to the packer,
  // nor left behind half-made.
  io::TextWriter door = io::CreateTextFile(cx, doorIdPath);
  const bool created = door.IsOpen();
  for (const char* line : {"DOOR = PCBoard", "VERSION = 1.00", "SYSTEM = PCBoard 15.0",
                           "CONTROLNAME = ORVANEX", "CONTROLTYPE = ADD", "CONTROLTYPE = DROP"}) {
    io::WriteLine(cx, door, line);
  }
  if (!io::CloseTextFile(cx, door)) {
    host::ReportCannotWrite(cx, doorIdPath, door.FailureReason());
    // Best effort: the failure is said already.
    if (created) (void)host::DeleteFile(cx, doorIdPath);
    return;
  }
  AddToFileList(cx, list, doorIdPath);
}

}  // namespace orvanex
