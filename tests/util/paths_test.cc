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
  const Case cases[] = {{"C:\\WORK", "\\", "C:\\WORK\\"},
                        {"C:\\WORK\\", "\\", "C:\\WORK\\"},
                        {"", "\\", ""},
                        {"C:\\WORK", "", "C:\\WORK"},
                        {"X", "\\\\", "X\\\\"}};
  for (const auto& c : cases) EXPECT_EQ(AddSeparator(c.Input, c.Argument), c.Expected) << c.Input;
}

TEST(ChangeExtension, ReplacesAfterTheLastDot) {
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
  const std::string_view source = "NAMEJUNK";
  const std::pair<std::string_view, std::string> cases[] = {
      {source.substr(0, 2), std::string("NA\0\0|", 5)},
      {source.substr(0, 4), "NAME|"},
      {source, "NAME|"}};
  for (const auto& [text, expected] : cases) {
    std::string field = "xxxx|";
    PutFixedField(field.data(), 4, text);
    EXPECT_EQ(field, expected) << text;
  }
}

TEST(Text, TrimsAndUpperCasesOnlyWhatItShould) {
  EXPECT_EQ(TrimRight(std::string("AB \0 \0", 6)), "AB");
  EXPECT_EQ(TrimBoth(std::string("\0 orvanex  ", 11)), "orvanex");
  EXPECT_EQ(UpperCase("add\xe4z"), "ADD\xe4Z");
  EXPECT_EQ(PrintedNumber(7), " 7 ");
  EXPECT_EQ(PrintedNumber(-3), "-3 ");
}

}  // namespace
}  // namespace orvanex
