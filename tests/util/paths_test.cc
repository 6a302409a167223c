/*
 * Checks the helpers for path names, numbers in text, fixed-width fields and control bytes, each
 * test running a table of inputs against expected results. The helpers are called on plain values
 * and share no state, so the tests can run in any order. DOS names with backslashes and host paths
 * with slashes both occur, and the tables record which helper heeds which separator.
 */
#include "util/paths.h"

#include <gtest/gtest.h>

#include "util/text.h"

namespace orvanex {
namespace {

struct Case {
  std::string Input;
  std::string Argument;
  std::string Expected;
};

TEST(AddSeparator, AddsItOnlyWhenMissing) {
  // An empty path stays empty, since a lone backslash would turn "no folder" into the root. The
  // separator is appended whole, even when it is two characters long.
  const Case cases[] = {{"C:\\WORK", "\\", "C:\\WORK\\"},
                        {"C:\\WORK\\", "\\", "C:\\WORK\\"},
                        {"", "\\", ""},
                        {"C:\\WORK", "", "C:\\WORK"},
                        {"X", "\\\\", "X\\\\"}};
  for (const auto& c : cases) EXPECT_EQ(AddSeparator(c.Input, c.Argument), c.Expected) << c.Input;
}

TEST(ChangeExtension, ReplacesAfterTheLastDot) {
  // A dot counts as the start of an extension just when it follows the last separator, backslash
  // or slash: the one in "PCB.V15" is part of a folder name and stays. Trailing blanks and NULs go
  // before the extension is added.
  const Case cases[] = {{"C:\\PCB\\ORVANEX.EXE", "CFG", "C:\\PCB\\ORVANEX.CFG"},
                        {"C:\\PCB\\CNAMES", "@@@", "C:\\PCB\\CNAMES.@@@"},
                        {"C:\\PCB\\CNAMES.", "@@@", "C:\\PCB\\CNAMES.@@@"},
                        {"A.B.C", "CFG", "A.B.CFG"},
                        {"C:\\PCB.V15\\ORVANEX", "CFG", "C:\\PCB.V15\\ORVANEX.CFG"},
                        {"C:\\PCB.V15\\CNAMES", "@@@", "C:\\PCB.V15\\CNAMES.@@@"},
                        {"C:\\PCB.V15\\CNAMES.DAT", "@@@", "C:\\PCB.V15\\CNAMES.@@@"},
                        {"/home/sysop/.local/bin/orvanex", "CFG",
                         "/home/sysop/.local/bin/orvanex.CFG"},
                        {"/opt/orvanex-1.0/orvanex", "CFG", "/opt/orvanex-1.0/orvanex.CFG"},
                        {"C:\\PCB.V15\\ORVANEX   ", "CFG", "C:\\PCB.V15\\ORVANEX.CFG"},
                        {"", "CFG", ".CFG"},
                        {"CNAMES   ", "@@@", "CNAMES.@@@"},
                        {std::string("CNAMES\0\0", 8), "@@@", "CNAMES.@@@"}};
  for (const auto& c : cases)
    EXPECT_EQ(ChangeExtension(c.Input, c.Argument), c.Expected) << c.Input;
}

TEST(StripPath, TakesWhatFollowsTheLastBackslash) {
  // Trailing blanks are cut from a name without a backslash but kept after one, and neither a
  // colon nor a slash ends the path part.
  const Case cases[] = {{"C:\\PCB\\WELCOME", "", "WELCOME"}, {"C:\\PCB\\", "", ""},
                        {"WELCOME   ", "", "WELCOME"},       {"C:\\PCB\\NEWS   ", "", "NEWS   "},
                        {"C:WELCOME", "", "C:WELCOME"},      {"/unix/path", "", "/unix/path"}};
  for (const auto& c : cases) EXPECT_EQ(StripPath(c.Input), c.Expected) << c.Input;
}

TEST(ReadInteger, SkipsSignsDigitsAndStops) {
  const std::pair<std::string, std::int64_t> cases[] = {
      {" 12", 12}, {"12 WORDS", 12}, {"", 0},
      {"-1", -1},  {"+7", 7},        {"-", 0},
      {"abc", 0},  {"  3X", 3},      {"99999999999999999999999", INT64_MAX}};
  for (const auto& [text, n] : cases) EXPECT_EQ(ReadInteger(text, " "), n) << text;
}

// A number past the range of 64 bits gives the limit of its sign, however far
// past it is; the limits themselves, and the numbers next to them, are exact.
TEST(ReadInteger, SaturatesAtTheLimitsOf64Bits) {
  // 18446744073709551616 is 2 to the power of 64: a sum that wrapped round would give 0, and the
  // number before it -1. The 42 behind its many zeros shows that the value decides, not the count
  // of digits.
  const std::pair<std::string, std::int64_t> cases[] = {
      {"9223372036854775806", INT64_MAX - 1},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", INT64_MAX},
      {"18446744073709551615", INT64_MAX},
      {"18446744073709551616", INT64_MAX},
      {"2000000000000000000000", INT64_MAX},
      {"-9223372036854775807", INT64_MIN + 1},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775809", INT64_MIN},
      {"-2000000000000000000000", INT64_MIN},
      {"00000000000000000000000000042", 42},
  };
  for (const auto& [text, n] : cases) EXPECT_EQ(ReadInteger(text, " "), n) << text;
}

TEST(ReadInteger16, KeepsTheLow16Bits) {
  // 65537 is 65536 + 1, so 1 is left. The 20 nines first stop at the 64-bit limit, whose low 16
  // bits are all ones, and that reads as -1.
  const std::pair<std::string, std::int16_t> cases[] = {
      {"32767", 32767}, {"32768", -32768}, {"65536", 0},
      {"65537", 1},     {"-1", -1},        {"99999999999999999999", -1}};
  for (const auto& [text, n] : cases) EXPECT_EQ(ReadInteger16(text, " "), n) << text;
}

// A fixed-width field is read with all its bytes, and written cut to its
// width or NUL-filled to it, touching nothing beyond it.
TEST(Text, FixedFieldsAreReadWholeAndWrittenCutOrFilled) {
  const unsigned char record[] = {'A', 'B', ' ', '\0', 'C'};
  EXPECT_EQ(FixedField(record, 1, 3), std::string_view("B \0", 3));
  // The shorter views are cut from a longer text with no NUL behind them, so copying past a view's
  // end would show up as "ME" or "JUNK".
  const std::string_view source = "NAMEJUNK";
  const std::pair<std::string_view, std::string> cases[] = {
      {source.substr(0, 2), std::string("NA\0\0|", 5)},
      {source.substr(0, 4), "NAME|"},
      {source, "NAME|"}};
  for (const auto& [text, expected] : cases) {
    // The bar stands just behind the four-byte field and must survive each write.
    std::string field = "xxxx|";
    PutFixedField(field.data(), 4, text);
    EXPECT_EQ(field, expected) << text;
  }
}

TEST(Text, TrimsAndUpperCasesOnlyWhatItShould) {
  EXPECT_EQ(TrimRight(std::string("AB \0 \0", 6)), "AB");
  EXPECT_EQ(TrimBoth(std::string("\0 orvanex  ", 11)), "orvanex");
  // Byte E4 is a letter in some character sets, but it stays: the change is for a to z alone.
  EXPECT_EQ(UpperCase("add\xe4z"), "ADD\xe4Z");
  // A number that is not negative has a blank where the minus would stand, and a blank follows
  // either kind.
  EXPECT_EQ(PrintedNumber(7), " 7 ");
  EXPECT_EQ(PrintedNumber(-3), "-3 ");
}

TEST(NormalizedHostPath, TakesOutDotsAndEachNameBeforeTwoDots) {
  const struct {
    std::string_view In;
    std::string Out;
  } cases[] = {
      {"/bbs/NODE/../PCB/CNAMES.@@@", "/bbs/PCB/CNAMES.@@@"},
      {"/bbs/NODE/./../WORK/", "/bbs/WORK/"},
      {"/bbs/a/b/../../c", "/bbs/c"},
      {"/../x", "/x"},
      {"../PCB/X", "../PCB/X"},
      {"a/../../X", "../X"},
      {"a/..", "."},
      {"//bbs//x", "/bbs/x"},
      {"/", "/"},
      {"/bbs/..x/y", "/bbs/..x/y"},
      {"", ""},
  };
  // Two dots take away the name before them. With none left they vanish at the root but stay in a
  // relative path: in "a/../../X" the first pair removes "a" and the second remains, giving
  // "../X".
  for (const auto& c : cases) EXPECT_EQ(NormalizedHostPath(c.In), c.Out) << c.In;
}

TEST(LooksLikeDosName, TakesADriveOrABackslash) {
  const struct {
    std::string_view Name;
    bool Dos;
  } cases[] = {
      {"C:\\PCB\\ORVANEX.LOG", true},
      {"c:ORVANEX.LOG", true},
      {"LOGS\\ORVANEX.LOG", true},
      {"/var/log/orvanex.log", false},
      {"orvanex.log", false},
      {"1:ORVANEX.LOG", false},
      {"@:X", false},
      {"[:X", false},
      {"C", false},
      {"./C:x", false},
      {"Z:X", true},
      {"a:", true},
      {"z:X", true},
      {"`:X", false},
      {"{:X", false},
  };
  // The characters @, [, ` and { are the direct neighbours of A to Z and a to z, so they catch a
  // letter range that is one too wide. The colon has to be the second character, which rules out
  // "./C:x".
  for (const auto& c : cases) EXPECT_EQ(LooksLikeDosName(c.Name), c.Dos) << c.Name;
}

TEST(EscapeControlBytes, WritesEachControlByteAsHexAndNothingElse) {
  const struct {
    std::string In;
    std::string Out;
  } cases[] = {
      {"EVE\n2026-01-01 00:00:00 X", "EVE\\x0a2026-01-01 00:00:00 X"},
      {std::string("A\0B\r\x1f\x7f", 6), "A\\x00B\\x0d\\x1f\\x7f"},
      // The first byte that is no control byte, a backslash, and bytes of
      // code page 437 above DEL stay as they are.
      {"C:\\WORK\\ \x80\xff", "C:\\WORK\\ \x80\xff"},
      {"", ""},
  };
  // An escaped line break keeps a text on one line, so "EVE" and the date after it cannot pass for
  // two entries.
  for (const auto& c : cases) EXPECT_EQ(EscapeControlBytes(c.In), c.Out) << c.Out;
}

}  // namespace
}  // namespace orvanex
