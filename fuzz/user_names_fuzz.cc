// The user door file with the conference names file. The input holds the
// highest conference (2 bytes), the length of USERS.SYS (2 bytes), USERS.SYS
// and then the names file.
//
// Checked: the table has an entry per conference of the user file (at least
// entry 0, which is accessible), and the accessible count is what the table
// holds; neither file, whatever its bytes, is taken for one that cannot be
// read; a user file that fits its header is written back within its two
// regions and keeps its size.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "settings/host_config.h"
#include "user/conference_table.h"
#include "user/user_file.h"

using namespace orvanex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryRun cx;
  if (size < 4) return 0;
  HostConfiguration config;
  config.ConferenceNamesFile = "NAMES";
  config.HighestConference = static_cast<std::int16_t>(data[0] | (data[1] << 8));
  const std::size_t userSize = std::min<std::size_t>(size - 4, data[2] | (data[3] << 8));
  const char* bytes = reinterpret_cast<const char*>(data) + 4;
  cx.Put("USERS.SYS", std::string(bytes, userSize));
  cx.Put("NAMES.@@@", std::string(bytes + userSize, size - 4 - userSize));

  UserDoorFile user;
  {
    // Closed before the write-back opens it again.
    const host::File file = OpenUserDoorFile(cx, "USERS.SYS");
    const host::Result<UserDoorFile> read =
        file.IsOpen() ? ReadUserDoorFileFrom(file) : host::Result<UserDoorFile>::Failed(-1);
    if (!read) fuzz::Broken("an existing user file was not read");
    user = *read;
  }
  const host::File names = host::OpenForReading(cx, "NAMES.@@@");
  const ConferenceTable table = BuildConferenceTable(names, config, user, 46377);
  // A short or damaged names file is data, never a failed read.
  if (!table.NamesRead) fuzz::Broken("a readable names file taken for a failed read");
  if (table.Entries.size() != std::max<std::size_t>(1, ConferenceCount(user)))
    fuzz::Broken("table size");
  if (!table.Entries[0].Access.MayUse()) fuzz::Broken("conference 0 not accessible");
  if (user.SelectedBits.size() != BitFieldSize(user)) fuzz::Broken("bit field size");
  int accessible = 0;
  for (std::size_t k = 1; k < table.Entries.size(); ++k) {
    if (table.Entries[k].Access.MayUse()) {
      ++accessible;
      if (static_cast<std::int64_t>(k) > config.HighestConference)
        fuzz::Broken("beyond the highest");
    }
  }
  if (accessible != table.AccessibleCount) fuzz::Broken("accessible count");

  // The write-back only where the file fits its header: then it changes the
  // user block and the selection and nothing else, and never grows the file.
  UserDoorFile changed = user;
  if (changed.Misfit.empty()) {
    const std::string before = cx.Get("USERS.SYS");
    if (!WriteUserDoorFile(cx, "USERS.SYS", changed)) {
      fuzz::Broken("a fitting user file not written");
    }
    const std::string after = cx.Get("USERS.SYS");
    if (after.size() != before.size()) fuzz::Broken("the write-back changed the file's size");
    const std::size_t selection = static_cast<std::size_t>(SelectedBitsOffset(changed));
    if (selection < 258) fuzz::Broken("the selection overlaps the user block");
    for (std::size_t i = 258; i < after.size(); ++i) {
      const bool inSelection = i >= selection && i < selection + BitFieldSize(changed);
      if (!inSelection && after[i] != before[i]) fuzz::Broken("a byte outside the regions");
    }
  }
  return 0;
}
