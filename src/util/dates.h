// Day numbers, the board's way of storing dates: an unsigned 16-bit count of
// days in which 01-01-1900 is day 1 and 0 means no date. QWK control files show
// dates as MM-DD-YY text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanex {

/// The last two digits of n, with a leading zero: 7 gives "07", 179 gives "79".
std::string TwoDigits(std::int16_t n);

/// The MM-DD-YY text of a day number; 0 gives "00-00-00", and years from 2000
/// on print as their last two digits.
std::string DayNumberToDate(std::uint16_t n);

struct CalendarDate {
  int Year = 0;  // four digits
  int Month = 0;
  int Day = 0;
};

/// The date of a day number, its year in full (day 46377 is 2026-12-22); 0,
/// no date, gives all zeros.
CalendarDate DateOfDayNumber(std::uint16_t n);

/// The date of a day number as YYYY-MM-DD; not for 0, which is no date.
std::string DayNumberToIsoDate(std::uint16_t n);

/// The day number of a date given with its full four-digit year, counted as
/// the board counts from 1900 (every fourth year a leap year, 1900 too; the
/// day is not checked against the month, and a month outside 1 to 12 gives
/// 0): 2026-12-22 is day 46377. Today's
/// date and a file's date are compared with the stored day numbers through
/// this, so that dates after 1999 compare as later. Not cut to 16 bits.
std::int32_t DayNumberOfDate(int year, int month, int day);

}  // namespace orvanex
