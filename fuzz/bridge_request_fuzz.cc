// The bridge's requests, as it reads them from the queue folder.
//
// Checked: each input is served or refused, never both, a refusal saying why;
// a served request writes back as the very bytes it was read from, with a
// node folder that is a DOS folder and a tail within DOS's limit; and the
// tail's words hold no blank or tab and are the tail without them.

#include <cstdint>
#include <string>

#include "bridge/request.h"
#include "fuzz_support.h"
#include "util/text.h"

using namespace orvanex;
using namespace orvanex::bridge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const ParsedRequest parsed = ParseRequest(bytes, "191DC3EC");
  if (parsed.Value.has_value() == !parsed.Refusal.empty()) fuzz::Broken("served and refused");
  if (parsed.Value) {
    const Request& request = *parsed.Value;
    const std::string written = "ORVANEX REQUEST\r\nID " + request.Id + "\r\nWAIT " +
                                std::to_string(request.WaitSeconds) + "\r\nFOLDER " +
                                request.Folder + "\r\nTAIL" + request.Tail + "\r\n";
    if (written != bytes) fuzz::Broken("not the bytes it was read from");
    if (!FolderRefusal(request.Folder).empty()) fuzz::Broken("a node folder that is refused");
    if (request.Tail.size() > kMaxTailBytes) fuzz::Broken("a tail too long");
    if (!EqualIgnoringAsciiCase(request.Id.substr(0, 8), "191DC3EC") || parsed.Id != request.Id) {
      fuzz::Broken("an id of another name");
    }
  }
  std::string joined;
  for (const std::string& word : TailWords(bytes)) {
    if (word.empty() || word.find_first_of(" \t") != std::string::npos) fuzz::Broken("a word with a blank");
    joined += word;
  }
  std::string bare;
  for (char c : bytes) {
    if (c != ' ' && c != '\t') bare += c;
  }
  if (joined != bare) fuzz::Broken("words lost or added");
  return 0;
}
