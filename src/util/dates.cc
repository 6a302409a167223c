#include "util/dates.h"

#include <array>

namespace orvanex {
namespace {

// Days in the year before the first of each month: common year, leap year.
constexpr std::array<std::array<std::int32_t, 2>, 12> kMonthStartDays = {{
    {0, 0},
    {31, 31},
    {59, 60},
    {90, 91},
    {120, 121},
    {151, 152},
    {181, 182},
    {212, 213},
    {243, 244},
    {273, 274},
    {304, 305},
    {334, 335},
}};

constexpr int kCommonYear = 0;
constexpr int kLeapYear = 1;
constexpr std::int32_t kDaysPerCentury = 36525;  // days in 100 years, as 365.25 x 100

// The day count of the board: a year of 365.25 days, every fourth year a leap
// year (there is no century exception), the leap day taken off before March.
std::int32_t DayCount(std::int32_t year, std::int32_t month, std::int32_t day) {
  if (month < 1 || month > 12) return 0;
  std::int32_t l = kDaysPerCentury * year;
  const bool leap = l % 100 == 0;
  if (leap && month < 3) l -= 1;
  l = (l - kDaysPerCentury * 1900) / 100;
  return kMonthStartDays[static_cast<std::size_t>(month - 1)][kCommonYear] + day + l;
}

}  // namespace

std::string TwoDigits(std::int16_t n) {
  const std::string text = "00" + std::to_string(n);
  return text.substr(text.size() - 2);
}

CalendarDate DateOfDayNumber(std::uint16_t n) {
  if (n == 0) return {};
  const std::int32_t number = n;
  const std::int32_t years = (100 * number) / kDaysPerCentury;
  std::int32_t dayOfYear = number - (kDaysPerCentury * years) / 100;
  int column = kCommonYear;
  if ((kDaysPerCentury * years) % 100 == 0) {
    dayOfYear += 1;
    column = kLeapYear;
  }
  std::size_t month = 0;
  for (std::size_t i = 1; i < kMonthStartDays.size(); ++i) {
    if (kMonthStartDays[i][column] < dayOfYear) month = i;
  }
  const std::int32_t day = dayOfYear - kMonthStartDays[month][column];
  return {1900 + years, static_cast<int>(month + 1), day};
}

std::string DayNumberToDate(std::uint16_t n) {
  if (n == 0) return "00-00-00";
  const CalendarDate date = DateOfDayNumber(n);
  return TwoDigits(static_cast<std::int16_t>(date.Month)) + "-" +
         TwoDigits(static_cast<std::int16_t>(date.Day)) + "-" +
         TwoDigits(static_cast<std::int16_t>(date.Year - 1900));
}

std::string DayNumberToIsoDate(std::uint16_t n) {
  const CalendarDate date = DateOfDayNumber(n);
  return std::to_string(date.Year) + "-" + TwoDigits(static_cast<std::int16_t>(date.Month)) + "-" +
         TwoDigits(static_cast<std::int16_t>(date.Day));
}

std::int32_t DayNumberOfDate(int year, int month, int day) { return DayCount(year, month, day); }

}  // namespace orvanex
