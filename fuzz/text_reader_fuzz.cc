// The text-line reader over any file.
//
// Checked: the lines read are the data before the first byte 26, split at
// each CR, a LF right after a CR belonging to the line end; after them, lines
// read as empty; the end of a file that reads is never taken for a failed
// read.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "io/text_file.h"

using namespace orvanex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryRun cx;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  cx.Put("TEXT.TXT", bytes);

  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> expected;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      expected.push_back(line);
      line.clear();
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) expected.push_back(line);

  io::TextReader reader = io::OpenTextFile(cx, "TEXT.TXT");
  for (const std::string& want : expected) {
    if (io::AtEndOfText(reader)) fuzz::Broken("ended early");
    if (io::ReadLine(reader) != want) fuzz::Broken("a line differs");
  }
  if (!io::AtEndOfText(reader)) fuzz::Broken("more lines than the data holds");
  if (!io::ReadLine(reader).empty()) fuzz::Broken("a line after the end is not empty");
  if (!reader.Read) fuzz::Broken("the end of a readable file taken for a failed read");
  return 0;
}
