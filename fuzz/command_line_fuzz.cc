// The command tail.
//
// Checked: the parsed text keeps the tail's length (less its leading blanks
// and tabs), reply mode is chosen exactly when "/I" stands in the upper-cased
// tail, the work folder is empty or ends in "\", and no word holds a blank.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "settings/command_line.h"
#include "util/text.h"

using namespace orvanex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string tail(reinterpret_cast<const char*>(data), size);
  const CommandLine line = ParseCommandLine(tail);
  std::size_t start = 0;
  while (start < tail.size() && (tail[start] == ' ' || tail[start] == '\t')) ++start;
  const std::string upper = UpperCase(tail.substr(start));
  if (line.Text.size() != upper.size()) fuzz::Broken("length changed");
  if ((line.ReplyModePosition != 0) != (upper.find("/I") != std::string::npos))
    fuzz::Broken("mode");
  if (line.ReplyModePosition != 0 &&
      upper.find("/I") + 1 != static_cast<std::size_t>(line.ReplyModePosition)) {
    fuzz::Broken("position");
  }
  if (!line.WorkDirectory.empty() && line.WorkDirectory.back() != '\\') fuzz::Broken("separator");
  if (line.WorkDirectory.find(' ') != std::string::npos ||
      line.FileListName.find(' ') != std::string::npos) {
    fuzz::Broken("a blank inside a word");
  }
  if (line.ControlFilePath != line.WorkDirectory + "CONTROL.DAT") fuzz::Broken("control path");
  return 0;
}
