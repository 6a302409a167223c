// The command line the board starts the program with: the work directory, the
// file list, and "/I" anywhere for reply mode.
#pragma once

#include <string>
#include <string_view>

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
};

/// Parses the command tail. Leading blanks and tabs are dropped, the letters a
/// to z upper-cased, and the first "/I" cut out with the text keeping its
/// length (blanks fill its end). Words begin after blanks and tabs and end at
/// the next blank; a tab inside a word does not end it; words after the second
/// are ignored.
CommandLine ParseCommandLine(std::string_view tail);

}  // namespace orvanex
