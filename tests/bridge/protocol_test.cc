// ORVANEX.COM states the queue protocol's values in its own source (nasm has
// no C++ header to include): each must be the one protocol.h gives, or the
// two sides of the bridge no longer understand each other.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/protocol.h"
#include "support/temp_files.h"

namespace orvanex::bridge {
namespace {

// The line's text before its comment (a ';' outside quotes).
std::string_view WithoutComment(std::string_view line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      return line.substr(0, i);
    }
  }
  return line;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The text after "NAME DIRECTIVE" on the source's line that defines `name`
// with `directive` ("equ", "db"); none when no line does.
std::optional<std::string_view> Definition(std::string_view source, std::string_view name,
                                           std::string_view directive) {
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    const std::string_view line = Trimmed(WithoutComment(source.substr(0, end)));
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
    const std::size_t gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos || line.substr(0, gap) != name) continue;
    const std::string_view rest = Trimmed(line.substr(gap));
    const std::size_t after = rest.find_first_of(" \t");
    if (after != std::string_view::npos && rest.substr(0, after) == directive) {
      return Trimmed(rest.substr(after));
    }
  }
  return std::nullopt;
}

// A number as nasm writes one here: decimal, or hex with an "h" after it.
std::optional<long> Number(std::string_view text) {
  const bool hex = !text.empty() && (text.back() == 'h' || text.back() == 'H');
  if (hex) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + digit;
  }
  return value;
}

// The value of "NAME equ NUMBER" in the source.
std::optional<long> Constant(std::string_view source, std::string_view name) {
  const auto value = Definition(source, name, "equ");
  return value ? Number(*value) : std::nullopt;
}

// The text of "NAME db ITEMS" in the source: its quoted strings and byte
// numbers, which must end with the NUL the program's texts end with (not
// part of the text); none when the line is not such a text.
std::optional<std::string> Text(std::string_view source, std::string_view name) {
  const auto items = Definition(source, name, "db");
  if (!items) return std::nullopt;
  std::string bytes;
  std::string_view rest = *items;
  bool ended = false;
  while (!rest.empty()) {
    if (ended) return std::nullopt;  // bytes after the NUL
    std::string_view item;
    if (rest[0] == '\'' || rest[0] == '"') {
      const std::size_t close = rest.find(rest[0], 1);
      if (close == std::string_view::npos) return std::nullopt;
      bytes += rest.substr(1, close - 1);
      rest.remove_prefix(close + 1);
    } else {
      const std::size_t comma = rest.find(',');
      const auto number = Number(Trimmed(rest.substr(0, comma)));
      if (!number || *number > 0xFF) return std::nullopt;
      if (*number == 0) {
        ended = true;
      } else {
        bytes += static_cast<char>(*number);
      }
      rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma);
    }
    rest = Trimmed(rest);
    if (!rest.empty()) {
      if (rest[0] != ',') return std::nullopt;
      rest = Trimmed(rest.substr(1));
    }
  }
  if (!ended) return std::nullopt;
  return bytes;
}

TEST(BridgeProtocol, TheSourceReaderTakesWhatNasmMeans) {
  const std::string source =
      "LIMIT   equ 512             ; a comment\n"
      "HEX     equ 1Fh\r\n"
      "SUM     equ 2 * 3\n"
      "        mov ax, LIMIT\n"
      "plain   db 'A;B', 0         ; the ';' inside the quotes is the text's\n"
      "line    db \"x\", 13, 10, 0\n"
      "unended db 'abc'\n"
      "after   db 'a', 0, 'b', 0\n"
      "wide    db 256, 0\n"
      "LIMIT2  db 'not an equ', 0\n";
  EXPECT_EQ(Constant(source, "LIMIT"), 512);
  EXPECT_EQ(Constant(source, "HEX"), 31);
  EXPECT_EQ(Constant(source, "SUM"), std::nullopt);  // an expression is not a stated value
  EXPECT_EQ(Constant(source, "LIMIT2"), std::nullopt);
  EXPECT_EQ(Constant(source, "mov"), std::nullopt);
  EXPECT_EQ(Text(source, "plain"), "A;B");
  EXPECT_EQ(Text(source, "line"), "x\r\n");
  EXPECT_EQ(Text(source, "unended"), std::nullopt);
  EXPECT_EQ(Text(source, "after"), std::nullopt);
  EXPECT_EQ(Text(source, "wide"), std::nullopt);
  EXPECT_EQ(Text(source, "LIMIT"), std::nullopt);
}

class OrvanexComSource : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = testing::ReadFile(ORVANEX_DOS_SOURCE);
    ASSERT_FALSE(source_.empty()) << "cannot read " << ORVANEX_DOS_SOURCE;
  }
  std::string source_;
};

TEST_F(OrvanexComSource, StatesTheProtocolsLimitsAndTimes) {
  struct Case {
    std::string_view Name;
    long Value;
  };
  const std::vector<Case> cases = {
      {"MAX_REQUEST", static_cast<long>(kMaxRequestBytes)},
      {"MAX_ANSWER_HEADER", static_cast<long>(kMaxAnswerHeaderBytes)},
      {"DEFAULT_WAIT_SECONDS", kDefaultWaitSeconds},
      {"TAKEN_WAIT_SECONDS", kTakenWaitSeconds},
      {"HEARTBEAT_SECONDS", kHeartbeatSeconds},
  };
  for (const Case& c : cases) EXPECT_EQ(Constant(source_, c.Name), c.Value) << c.Name;
}

TEST_F(OrvanexComSource, StatesTheProtocolsTextsAndNames) {
  struct Case {
    std::string_view Name;
    std::string_view Text;
  };
  const std::vector<Case> cases = {
      {"text_waiting", kWaitingLine}, {"text_request", kRequestLine},
      {"text_id", kIdKeyword},        {"text_wait", kWaitKeyword},
      {"text_folder", kFolderKeyword}, {"text_tail", kTailKeyword},
      {"text_answer", kAnswerLine},   {"ext_wai", kWaiting},
      {"ext_tmp", kTemporaryRequest}, {"ext_req", kRequest},
      {"ext_ans", kAnswer},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(source_, c.Name), c.Text) << c.Name;
}

}  // namespace
}  // namespace orvanex::bridge
