/*
 * Turns the command tail into the run's mode and paths, and warns on standard error when the
 * outcome may surprise a sysop. ParseCommandLine keeps two texts: an upper-cased copy, from which
 * the words are cut, and the tail as typed, used to quote a word back. The two Report functions
 * read a finished CommandLine, so they come after parsing.
 */
#include "settings/command_line.h"

#include "platform/host.h"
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

// The word of `typed` around the two characters at `at`, when a character
// other than a blank or a tab follows them; else the empty text.
std::string WordAround(std::string_view typed, std::size_t at) {
  std::size_t end = at + 2;
  // Text "/srv/bbs/Incoming" with `at` 8 has an "n" at 10, so the whole path comes back; "WORK/I"
  // ends there and gives the empty text.
  if (end >= typed.size() || IsBlankOrTab(typed[end])) return {};
  while (end < typed.size() && !IsBlankOrTab(typed[end])) ++end;
  std::size_t start = at;
  while (start > 0 && !IsBlankOrTab(typed[start - 1])) --start;
  return std::string(typed.substr(start, end - start));
}

}  // namespace

CommandLine ParseCommandLine(std::string_view tail) {
  std::size_t start = 0;
  while (start < tail.size() && IsBlankOrTab(tail[start])) ++start;
  CommandLine line;
  const std::string_view typed = tail.substr(start);
  line.Text = UpperCase(typed);

  // Searching the upper-cased copy lets "/i" count too. "C:\WORK /I LIST" gives position 9, and
  // the words left are C:\WORK and LIST.
  const std::size_t found = line.Text.find("/I");
  if (found != std::string::npos) {
    line.ReplyModePosition = static_cast<int>(found) + 1;
    line.ReplyModeInsideWord = WordAround(typed, found);
    line.Text.erase(found, 2);
    line.Text.append(2, ' ');
  }

  std::size_t position = 0;
  // `position` carries over from the first word to the second, so these two calls must stay in
  // this order. Without a first word the paths below are bare file names.
  line.WorkDirectory = AddSeparator(NextWord(line.Text, position), "\\");
  line.FileListName = NextWord(line.Text, position);
  line.ControlFilePath = line.WorkDirectory + "CONTROL.DAT";
  line.DoorIdPath = line.WorkDirectory + "DOOR.ID";
  line.NewFilesPath = line.WorkDirectory + "NEWFILES.DAT";
  line.UserFileName = "USERS.SYS";
  return line;
}

void ReportReplyModeInsideWord(const host::Context& cx, const CommandLine& line) {
  if (line.ReplyModeInsideWord.empty()) return;
  host::Say(cx, "\"/I\" inside \"" + line.ReplyModeInsideWord +
                    "\" chose reply mode; the command line takes the board's DOS names, not "
                    "host paths");
}

void ReportNoWorkFolder(const host::Context& cx, const CommandLine& line) {
  if (!line.WorkDirectory.empty()) return;
  host::Say(cx,
            "no work folder on the command line, so the packet's files (CONTROL.DAT, DOOR.ID, "
            "the copies, the reply) are read and written in the current folder; see " +
                std::string(host::ProgramName(cx)) + " --help");
}

}  // namespace orvanex
