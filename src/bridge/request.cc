/*
 * Reads the requests found in the queue and builds the answers, working on strings alone and
 * touching no file. ParseRequest takes a view of the bytes, eats one line after another in fixed
 * order, and passes the folder and the tail to their refusal checks, where an empty text means
 * accepted. Its result holds either a request or a refusal. The name and age checks are not part
 * of parsing and have to be called separately. Every answer starts with AnswerHeader, which keeps
 * the header's size limit in one place.
 */
#include "bridge/request.h"

#include <algorithm>

#include "util/text.h"

namespace orvanex::bridge {

namespace {

constexpr std::string_view kCrLf = "\r\n";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsHex(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

// The seconds of a WAIT line: 1 to 5 decimal digits, as ORVANEX.COM writes
// them (no leading zero).
std::optional<int> Seconds(std::string_view text) {
  // The five digit limit keeps the sum at 99999 or less, so it cannot overflow. "0" is accepted,
  // "05" is not.
  if (text.empty() || text.size() > 5 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  int seconds = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
  }
  return seconds;
}

// Takes the line `keyword` (its text after the keyword) from the front of
// `rest`; none when the next line is not that one.
std::optional<std::string_view> TakeLine(std::string_view& rest, std::string_view keyword) {
  // On a mismatch `rest` stays as it was. Only the pair CR LF ends a line, so a lone CR or LF
  // stays in the returned text for the caller's checks to catch.
  const std::size_t end = rest.find(kCrLf);
  if (end == std::string_view::npos || rest.substr(0, keyword.size()) != keyword) {
    return std::nullopt;
  }
  // No keyword holds CR LF, so a match lies wholly before `end` and the subtraction cannot wrap.
  std::string_view line = rest.substr(keyword.size(), end - keyword.size());
  rest.remove_prefix(end + kCrLf.size());
  return line;
}

// True when `text` holds a control byte (below 0x20, or DEL), a tab
// excepted when `tabs` (a tail's words may be parted by tabs).
bool HasControlByte(std::string_view text, bool tabs) {
  for (char c : text) {
    // Where char is signed, a byte above 0x7F would be negative and pass for one below 0x20; the
    // cast keeps accented DOS letters allowed.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && !(tabs && c == '\t')) || byte == 0x7F) return true;
  }
  return false;
}

ParsedRequest Refused(std::string id, std::string why) {
  return ParsedRequest{std::nullopt, std::move(id), std::move(why)};
}

// The header of an answer to `id`: its first line and `line`, cut so that
// the whole header, its closing blank line included, fits its limit.
std::string AnswerHeader(std::string_view id, std::string_view line) {
  std::string header = std::string(kAnswerLine) + std::string(id) + std::string(kCrLf);
  // The 4 bytes are the two line ends added below. With a 17-byte id the first line takes 34
  // bytes, which leaves 512 - 38 = 474 for `line`. The min gives a room of 0 instead of a wrapped
  // huge number when the first line alone is too long.
  const std::size_t room = kMaxAnswerHeaderBytes - std::min(kMaxAnswerHeaderBytes, header.size() + 4);
  header += line.substr(0, room);
  header += "\r\n\r\n";
  return header;
}

// The console bytes ended by a line end, so that a line of the bridge's own
// can follow them.
std::string EndedLine(std::string_view console) {
  std::string text(console);
  // An empty console stays empty, so that no blank line comes before the bridge's own.
  if (!text.empty() && text.back() != '\n') text += kCrLf;
  return text;
}

}  // namespace

bool IsQueueName(std::string_view name, std::string_view extension) {
  // The length is compared first, so both substr calls stay in range for short names.
  return name.size() == 8 + extension.size() && IsHex(name.substr(0, 8)) &&
         EqualIgnoringAsciiCase(name.substr(8), extension);
}

bool IsRequestName(std::string_view name) { return IsQueueName(name, kRequest); }

bool IsProtocolName(std::string_view name) {
  if (EqualIgnoringAsciiCase(name, kBridgeLock)) return true;
  for (std::string_view extension : {kTemporaryRequest, kRequest, kWaiting, kTaken, kTemporaryAnswer,
                                     kAnswer, kNodeLock, std::string_view(".OUT")}) {
    if (IsQueueName(name, extension)) return true;
  }
  return false;
}

// The bytes are hashed as they stand, so "c:\PCB" and "C:\PCB" get different stems.
std::string StemOfFolder(std::string_view folder) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char c : folder) {
    crc ^= static_cast<unsigned char>(c);
    // The reflected CRC-32, one bit at a time: 0u - (crc & 1u) is all ones when the low bit is set
    // and zero otherwise, which applies the polynomial without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string stem(8, '0');
  // Filled from the right, lowest four bits first, so leading zeros are kept; an empty folder
  // gives "00000000".
  for (int i = 7; i >= 0; --i, crc >>= 4) stem[static_cast<std::size_t>(i)] = kDigits[crc & 0xFu];
  return stem;
}

// ParseRequest ties the id to the file name; this ties the file name to the folder, so that
// together all three agree.
std::string NameRefusal(std::string_view stem, std::string_view folder) {
  const std::string expected = StemOfFolder(folder);
  if (EqualIgnoringAsciiCase(stem, expected)) return {};
  return "named " + std::string(stem) + std::string(kRequest) + ", not " + expected + std::string(kRequest) +
         " as the requests of node folder " + std::string(folder) + " are";
}

std::string WaitingText(std::string_view id) {
  return std::string(kWaitingLine) + std::string(id) + std::string(kCrLf);
}

// Requests, taken requests and lock files are not in this list, so no age makes them leftovers.
bool IsLeftoverName(std::string_view name) {
  return IsQueueName(name, kAnswer) || IsQueueName(name, kTemporaryRequest) ||
         IsQueueName(name, kTemporaryAnswer) || IsQueueName(name, kWaiting) || IsQueueName(name, ".OUT");
}

bool IsOldLeftover(std::string_view name, std::int64_t ageSeconds) {
  return IsLeftoverName(name) && ageSeconds > kLeftoverSeconds;
}

ParsedRequest ParseRequest(std::string_view bytes, std::string_view stem) {
  if (bytes.size() > kMaxRequestBytes) {
    return Refused("", "too long: more than " + std::to_string(kMaxRequestBytes) + " bytes");
  }
  std::string_view rest = bytes;
  const auto first = TakeLine(rest, kRequestLine);
  if (!first || !first->empty()) return Refused("", "not a request");
  const auto id = TakeLine(rest, kIdKeyword);
  // The id is the file's name, a dash and the stamp that pairs the answer.
  if (!id || id->size() != 17 || (*id)[8] != '-' || !IsHex(id->substr(0, 8)) ||
      !IsHex(id->substr(9)) || !EqualIgnoringAsciiCase(id->substr(0, 8), stem)) {
    return Refused("", "no id that pairs it with its name");
  }
  // From here on each refusal carries the id; the earlier ones leave it empty.
  const std::string idText(*id);
  const auto wait = TakeLine(rest, kWaitKeyword);
  const std::optional<int> seconds = wait ? Seconds(*wait) : std::nullopt;
  if (!seconds) return Refused(idText, "no wait in seconds");
  const auto folder = TakeLine(rest, kFolderKeyword);
  if (!folder) return Refused(idText, "no node folder");
  // FolderRefusal does not look at the length, so it is checked here.
  if (folder->size() > kMaxFolderBytes) {
    return Refused(idText, "node folder too long: " + std::to_string(folder->size()) + " bytes");
  }
  const std::string folderRefusal = FolderRefusal(*folder);
  if (!folderRefusal.empty()) return Refused(idText, folderRefusal);
  const auto tail = TakeLine(rest, kTailKeyword);
  if (!tail) return Refused(idText, "no command tail");
  if (tail->size() > kMaxTailBytes) {
    return Refused(idText, "command tail too long: " + std::to_string(tail->size()) + " bytes");
  }
  // Checked before TailRefusal, whose text quotes a word of the tail and would otherwise carry the
  // control byte into the answer.
  if (HasControlByte(*tail, true)) return Refused(idText, "a control byte in the command tail");
  // Even one padding byte after the last line end refuses the request.
  if (!rest.empty()) return Refused(idText, "bytes after the command tail");
  const std::string tailRefusal = TailRefusal(*tail);
  if (!tailRefusal.empty()) return Refused(idText, tailRefusal);
  return ParsedRequest{Request{idText, *seconds, std::string(*folder), std::string(*tail)},
                       idText, ""};
}

std::string FolderRefusal(std::string_view folder) {
  if (HasControlByte(folder, false)) return "a control byte in the node folder";
  if (folder.size() < 3 || !IsAsciiLetter(folder[0]) || folder[1] != ':' || folder[2] != '\\') {
    return "node folder \"" + std::string(folder) + "\" is not a drive's folder";
  }
  // The root, or folder names joined by single backslashes.
  std::string_view rest = folder.substr(3);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\\');
    const std::string_view part = rest.substr(0, end);
    // "C:\PCB\" is refused because its last backslash ends `rest`, "C:\A\\B" because of the empty
    // part between the two. `rest` is not empty here, so size() - 1 cannot wrap and equal npos.
    if (part.empty() || part == "." || part == ".." || end == rest.size() - 1 ||
        part.find_first_of(std::string_view("/:\0", 3)) != std::string_view::npos) {
      return "node folder \"" + std::string(folder) + "\" is not a DOS folder name";
    }
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return {};
}

std::string TailRefusal(std::string_view tail) {
  for (const std::string& word : TailWords(tail)) {
    // TailWords yields no empty word, so word[0] exists.
    const bool rooted = word[0] == '/' || word[0] == '\\';
    // The door's own switches: "/I", and "/?" for its help.
    const bool option = word.size() == 2 && word[0] == '/' && (IsAsciiLetter(word[1]) || word[1] == '?');
    // ".." is looked for anywhere in the word, so "A..B" is refused too. "/I" passes, while "/"
    // alone and "/IX" do not.
    if (word.find("..") != std::string::npos || (rooted && !option)) {
      return "command tail word \"" + word + "\" may name a file outside the mapped drives";
    }
  }
  return {};
}

// With a wait of 60 seconds an age of 30 is still served and 31 is stale. A negative age, from a
// file time ahead of the clock, passes.
std::string StaleRefusal(std::int64_t ageSeconds, int waitSeconds) {
  // Half the wait left at least, so that the door's run fits in what is left
  // of it; a request taken later would end its DOS side's wait mid-run.
  if (ageSeconds * 2 <= waitSeconds) return {};
  return "stale: written " + std::to_string(ageSeconds) + " seconds ago, more than half its wait of " +
         std::to_string(waitSeconds) + " seconds";
}

std::vector<std::string> TailWords(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
    // Trailing blanks leave i equal to start and add no word. Quotes mean nothing here: a quoted
    // name with a blank in it becomes two words.
    if (i > start) words.emplace_back(tail.substr(start, i - start));
  }
  return words;
}

std::string RanAnswer(std::string_view id, const DoorEnd& end, std::string_view console) {
  std::string answer = AnswerHeader(id, end.Signal != 0 ? "END signal " + std::to_string(end.Signal)
                                                        : "END exit " + std::to_string(end.ExitCode));
  // The console is appended whole: it must arrive already cut, with `end.Cut` only reporting that.
  // Without a note to follow, not even a line end is added to it.
  if (!end.Cut && end.Signal == 0) return answer + std::string(console);
  answer += EndedLine(console);
  if (end.Cut) {
    answer += "Orvanex bridge: the door's console was cut at " + std::to_string(kMaxConsoleBytes) + " bytes.\r\n";
  }
  if (end.Signal != 0) {
    answer += "Orvanex bridge: the door was stopped (signal " + std::to_string(end.Signal) +
              ") before it ended.\r\n";
  }
  return answer;
}

// `what` appears twice: the header's copy may be cut to the limit, the console line keeps it
// whole.
std::string LostAnswer(std::string_view id, std::string_view what) {
  return AnswerHeader(id, "LOST " + std::string(what)) + "Orvanex bridge: " + std::string(what) + ".\r\n";
}

std::string UnreadConsoleAnswer(std::string_view id, int exitCode, std::string_view why) {
  const std::string code = std::to_string(exitCode);
  // Both header lines go in as one text, the exit code first, so a long `why` loses its own end
  // and not the code.
  return AnswerHeader(id, "END exit " + code + "\r\nCONSOLE unread: " + std::string(why)) +
         "Orvanex bridge: the door ran (exit " + code + ") but its console could not be read: " +
         std::string(why) + ".\r\n";
}

std::string RefusedAnswer(std::string_view id, std::string_view why) {
  return AnswerHeader(id, "REFUSED " + std::string(why)) + "Orvanex bridge: " + std::string(why) +
         "; the door did not run.\r\n";
}

}  // namespace orvanex::bridge
