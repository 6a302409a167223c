/*
 * Splits the command tail into the work directory, the file list name and the position of the
 * reply mode switch, then derives the board file paths from the directory. The switch is cut out
 * first, so wherever it stands it is not taken for a word.
 */
#include "run/command_line.h"

#include "util/paths.h"
#include "util/text.h"

namespace orvanex {
namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The word that starts at or after `position`; `position` moves past it.
std::string NextWord(std::string_view text, std::size_t& position) {
  while (position < text.size() && IsBlankOrTab(text[position])) ++position;
  const std::size_t start = position;
  while (position < text.size() && text[position] != ' ') ++position;
  return std::string(text.substr(start, position - start));
}

}  // namespace

CommandLine ParseCommandLine(std::string_view tail) {
  std::size_t start = 0;
  while (start < tail.size() && IsBlankOrTab(tail[start])) ++start;
  CommandLine line;
  line.Text = UpperCase(tail.substr(start));

  const std::size_t found = line.Text.find("/I");
  if (found != std::string::npos) {
    // In "C:\WORK F.LST /I" the switch is at index 14 and is stored as 15; the added 1 keeps 0
    // free for packet mode.
    line.ReplyModePosition = static_cast<int>(found) + 1;
    line.Text.erase(found, 2);
    line.Text.append(2, ' ');
  }

  std::size_t position = 0;
  line.WorkDirectory = AddSeparator(NextWord(line.Text, position), "\\");
  line.FileListName = NextWord(line.Text, position);
  line.ControlFilePath = line.WorkDirectory + "CONTROL.DAT";
  line.DoorIdPath = line.WorkDirectory + "DOOR.ID";
  line.NewFilesPath = line.WorkDirectory + "NEWFILES.DAT";
  line.UserFileName = "USERS.SYS";
  return line;
}

}  // namespace orvanex
