// The control-file writer over any existing CONTROL.DAT.
//
// Checked: any file that reads is rewritten; the new file has exactly T + 30
// lines, each ending in CR LF, T being 11 + 2 x the listed conferences.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "packet/control_file.h"
#include "support/conference_tables.h"

using namespace orvanex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryRun cx;
  cx.Put("CONTROL.DAT", std::string(reinterpret_cast<const char*>(data), size));

  ProgramConfiguration config{"Somewhere", "555-0100", "C", ""};
  DoorRecord door;
  UserDoorFile user;
  user.UserBlock.fill(' ');
  ConferenceTable table;
  table.Entries.resize(6);
  for (std::size_t k = 0; k < table.Entries.size(); ++k) {
    SetName(table.Entries[k], "CONFERENCE " + std::to_string(k) + "  ");
    table.Entries[k].Access = testing::DecidedAccess(k % 2 == 0);
  }
  table.AccessibleCount = 2;  // conferences 2 and 4
  // Any bytes of a file that reads are lines to carry over.
  if (WriteControlFile(cx, "CONTROL.DAT", ReadControlLines(cx, "CONTROL.DAT"), config, door, user,
                       table, 5) != ControlFileOutcome::Rewritten)
    fuzz::Broken("a readable control file not rewritten");

  const std::string written = cx.Get("CONTROL.DAT");
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  if (lines != 11 + 2 * 3 + 30) fuzz::Broken("the control file has the wrong number of lines");
  if (written.size() < 2 || written.substr(written.size() - 2) != "\r\n")
    fuzz::Broken("no final line end");
  if (written.find('\x1a') != std::string::npos) fuzz::Broken("an end-of-file mark");
  return 0;
}
