// Regional settings: the decimal separator of numbers and the short date
// of the window title. Read by the window at start-up and whenever the
// desktop announces a change; the defaults stand where a setting is missing.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine {

struct DateSettings {
  std::string date_separator = "/";  // one character, UTF-8
  std::string short_date_pattern = "m/d/yy";
  std::array<std::string, 12> short_month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> long_month_names{"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
  std::array<std::string, 7> short_day_names{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> long_day_names{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};

struct RegionalSettings {
  std::string decimal_separator = ".";  // one character, UTF-8
  DateSettings date;
};

struct CalendarDate {
  int year = 2000;
  int month = 1;        // 1..12
  int day = 1;          // 1..31
  int day_of_week = 6;  // 0 = Sunday .. 6 = Saturday
};

// A one-character setting as the system uses it: the setting itself when it
// holds exactly one character (code point), otherwise the default.
std::string single_character_setting(std::string_view setting, std::string_view fallback);

// The date written with the short date pattern. Letters count regardless of
// case; a run of one letter is one field:
//   d dd ddd dddd   day, two-digit day, short day name, long day name
//   m mm mmm mmmm+  month, two-digit month, short month name, long month name
//   y yy            two-digit year;  yyy+  four-digit year
//   /               the date separator
//   '...' "..."     the text inside the quotation marks
//   anything else   itself
std::string format_short_date(const CalendarDate& date, const DateSettings& settings);

}  // namespace engine
