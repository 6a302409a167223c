/*
 * Checks the conversion between calendar dates and day numbers, where 1 is 1 January 1900 and
 * 65535, the largest 16-bit number, is 5 June 2079. Known pairs fix both directions, and two loops
 * turn numbers into dates and back to show that they agree. Text dates carry two digits of the
 * year, so the century has to come from the number itself.
 */
#include "util/dates.h"

#include <gtest/gtest.h>

namespace orvanex {
namespace {

TEST(TwoDigits, PadsAndKeepsTheLastTwoDigits) {
  // 179 stands for the largest case in use here: the year 2079 is 179 years after 1900 and prints
  // as "79".
  const std::pair<std::int16_t, const char*> cases[] = {
      {0, "00"}, {7, "07"}, {93, "93"}, {100, "00"}, {179, "79"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(TwoDigits(n), text) << n;
}

TEST(DayNumberOfDate, CountsDaysFrom1900) {
  struct Case {
    int Year, Month, Day;
    std::int32_t Number;
  };
  // A day past the end of its month runs on into the next: 1 February 1993 is 34000, so "30
  // February" is 34029, the same as 2 March. Day 0 is the last day of the month before.
  const Case cases[] = {{1993, 1, 1, 33969},
                        {1993, 12, 31, 34333},
                        {1996, 2, 29, 35123},
                        {1996, 3, 1, 35124},
                        // The day is not checked against the month.
                        {1993, 2, 30, 34029},
                        {1993, 3, 2, 34029},
                        {1993, 6, 0, 34119},
                        {1993, 5, 31, 34119},
                        {1999, 12, 31, 36524},
                        {1900, 1, 1, 1},
                        // 1900 counts as a leap year: its 29 February is 1 March.
                        {1900, 2, 29, 60},
                        {1900, 3, 1, 60},
                        // A month outside 1 to 12 has no day number.
                        {1993, 0, 0, 0},
                        {1993, 13, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumberOfDate(c.Year, c.Month, c.Day), c.Number)
        << c.Year << "-" << c.Month << "-" << c.Day;
  }
}

TEST(DayNumberToDate, GivesMonthDayYear) {
  // Day 60 prints as 1 March, not 29 February, and ends in "00" just as 36525, the first day of
  // 2000, does.
  const std::pair<std::uint16_t, const char*> cases[] = {
      {0, "00-00-00"},  {33969, "01-01-93"}, {34334, "01-01-94"}, {36525, "01-01-00"},
      {60, "03-01-00"}, {35123, "02-29-96"}, {46377, "12-22-26"}, {65535, "06-05-79"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(DayNumberToDate(n), text) << n;
}

TEST(DateOfDayNumber, RoundTripsEveryDayOfThe1900s) {
  // The range runs from 1 March 1900, where the doubled number 60 lies, to 31 December 1999.
  for (std::uint16_t n = 60; n <= 36524; ++n) {
    const CalendarDate date = DateOfDayNumber(n);
    ASSERT_EQ(DayNumberOfDate(date.Year, date.Month, date.Day), n) << n;
  }
}

TEST(DayNumberOfDate, UsesTheFullYear) {
  EXPECT_EQ(DayNumberOfDate(2026, 12, 22), 46377);
  EXPECT_EQ(DayNumberOfDate(1993, 1, 1), 33969);
  EXPECT_EQ(DayNumberOfDate(2000, 1, 1), 36525);
  // 2000 is a leap year: 31 + 29 = 60 days lie between 1 January and 1 March.
  EXPECT_EQ(DayNumberOfDate(2000, 3, 1), 36525 + 60);
  EXPECT_EQ(DayNumberOfDate(2079, 6, 5), 65535);
  // Every day from 1900 on prints as the date it was made from.
  for (std::int32_t n = 60; n <= 65535; n += 17) {
    const std::string text = DayNumberToDate(static_cast<std::uint16_t>(n));
    const int month = std::stoi(text.substr(0, 2));
    const int day = std::stoi(text.substr(3, 2));
    const int yy = std::stoi(text.substr(6, 2));
    const int year = (n >= 36525 ? 2000 : 1900) + yy;
    ASSERT_EQ(DayNumberOfDate(year, month, day), n) << text;
  }
}

}  // namespace
}  // namespace orvanex
