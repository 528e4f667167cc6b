/*
 * Writes a date by walking the short date pattern once from left to right, and picks between a
 * one-character setting and its default. Each turn of the walk consumes a quoted text, a run of
 * one field letter or a single other character. The run's length chooses between number and name.
 */
#include "engine/regional.h"

#include <cstddef>

#include "engine/utf8.h"

namespace engine {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void append_number(std::string& out, int value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // The sign goes before the padding and does not count towards the width: -5 at width 2 gives
  // "-05".
  if (value < 0) out += '-';
  for (auto n = static_cast<int>(digits.size()); n < width; ++n) out += '0';
  out += digits;
}

}  // namespace

std::string single_character_setting(std::string_view setting, std::string_view fallback) {
  return utf8::is_one_char(setting) ? std::string(setting) : std::string(fallback);
}

std::string format_short_date(const CalendarDate& date, const DateSettings& settings) {
  const std::string_view pattern = settings.short_date_pattern;
  // January (1 + 11 = 12) wraps to index 0 and December (23) to 11.
  const auto month_index = static_cast<std::size_t>((date.month + 11) % 12);
  // The second modulo brings a negative day into 0..6, so -1 becomes 6.
  const auto day_index = static_cast<std::size_t>(((date.day_of_week % 7) + 7) % 7);
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    const char field = lower(c);
    if (c == '\'' || c == '"') {
      std::size_t close = pattern.find(c, i + 1);
      // An unclosed quotation mark takes the rest of the pattern, and the walk then ends.
      if (close == std::string_view::npos) close = pattern.size();
      out += pattern.substr(i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    if (field == 'd' || field == 'm' || field == 'y') {
      std::size_t run = 1;
      while (i + run < pattern.size() && lower(pattern[i + run]) == field) ++run;
      i += run;
      if (field == 'd') {
        if (run <= 2)
          append_number(out, date.day, static_cast<int>(run));
        else
          out += run == 3 ? settings.short_day_names[day_index] : settings.long_day_names[day_index];
      } else if (field == 'm') {
        if (run <= 2)
          append_number(out, date.month, static_cast<int>(run));
        else
          out += run == 3 ? settings.short_month_names[month_index] : settings.long_month_names[month_index];
      } else if (run <= 2) {
        append_number(out, date.year % 100, 2);
      } else {
        append_number(out, date.year, 4);
      }
      continue;
    }
    if (c == '/') {
      out += settings.date_separator;
    } else {
      out += c;
    }
    ++i;
  }
  return out;
}

}  // namespace engine
