// The command line the board starts the program with: the work directory, the
// file list, and "/I" anywhere for reply mode.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

namespace orvanex {

struct CommandLine {
  std::string Text;           // the tail, upper-cased, with the first "/I" cut out
  int ReplyModePosition = 0;  // 1-based position of "/I"; 0 selects packet mode
  std::string WorkDirectory;  // first word, ending in "\" unless empty
  std::string FileListName;   // second word
  std::string ControlFilePath;
  std::string DoorIdPath;
  std::string NewFilesPath;
  std::string UserFileName;
  // The word of the tail, as typed (blanks and tabs around it end it), that
  // the first "/I" stood inside with a character right after it: a host path
  // such as /srv/bbs/Incoming rather than the board's DOS names. Empty when
  // "/I" stood alone or ended its word, or there is none.
  std::string ReplyModeInsideWord;
};

/// Parses the command tail. Leading blanks and tabs are dropped, the letters a
/// to z upper-cased, and the first "/I" cut out with the text keeping its
/// length (blanks fill its end). Words begin after blanks and tabs and end at
/// the next blank; a tab inside a word does not end it; words after the second
/// are ignored.
CommandLine ParseCommandLine(std::string_view tail);

/// Says on standard error when "/I" chose reply mode from inside a word
/// (ReplyModeInsideWord), which the sysop may not have meant; else nothing.
void ReportReplyModeInsideWord(const host::Context& cx, const CommandLine& line);

/// Says on standard error when the command line names no work folder: the
/// door then reads and writes the packet's files in the current folder, as it
/// always has, which a sysop trying it by hand may not expect.
void ReportNoWorkFolder(const host::Context& cx, const CommandLine& line);

}  // namespace orvanex
