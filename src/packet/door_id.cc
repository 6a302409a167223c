#include "packet/door_id.h"

#include "io/text_file.h"

namespace orvanex {

void WriteDoorId(std::string_view doorIdPath, FileList& list) {
  io::TextWriter door = io::CreateTextFile(doorIdPath);
  for (const char* line : {"DOOR = PCBoard", "VERSION = 1.00", "SYSTEM = PCBoard 15.0",
                           "CONTROLNAME = ORVANEX", "CONTROLTYPE = ADD", "CONTROLTYPE = DROP"}) {
    io::WriteLine(door, line);
  }
  // A DOOR.ID that could not be written whole is not offered to the packer.
  if (io::CloseTextFile(door)) AddToFileList(list, doorIdPath);
}

}  // namespace orvanex
