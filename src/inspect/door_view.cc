// The door record: the caller's names and time and download figures.

#include <algorithm>

#include "inspect/node.h"
#include "inspect/report.h"
#include "inspect/views.h"
#include "settings/door_record.h"
#include "util/text.h"

namespace orvanex::inspect {

// Fills only the report's summary, and only once the record has been opened and read; on either
// failure the report is left as it came and an error code is returned.
int InspectDoor(const host::Context& cx, const std::string& name, Report& report) {
  const host::File file = host::OpenForReading(cx, name);
  if (!file.IsOpen()) return FileError(cx, "door record", name, file);
  const DoorRecord door = DoorRecordFrom(file);
  // A file that opens can still fail to read, so this is tested before any figure is taken from
  // the record.
  if (!door.Read) {
    host::ReportCannotRead(cx, name, file, door.Read.Error);
    return kFileError;
  }
  // Bytes past the record's size are not counted, and a negative size, say -1, is shown as 0.
  const std::int64_t got = std::min<std::int64_t>(door.FileSize, pcboard_sys::kDoorRecordSize);
  // Its outcome is not used here: the summary and kDone follow either way.
  CheckDoorRecord(cx, name, door);
  report.Summary = {Number("bytes read", got < 0 ? 0 : got),
                    Text("first name", TrimRight(FirstName(door))),
                    Text("full name", TrimRight(FullName(door))),
                    Number("minutes allowed", MinutesAllowed(door)),
                    Number("minutes used", MinutesUsedCount(door)),
                    Number("minutes left", MinutesLeft(door)),
                    Number("download limit K", DownloadKLimit(door))};
  return kDone;
}

}  // namespace orvanex::inspect
