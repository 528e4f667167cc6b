// Writing today's date with the short date pattern of the regional settings.
#include "engine/regional.h"

#include <gtest/gtest.h>

namespace {

using engine::CalendarDate;
using engine::DateSettings;

// The weekday is the fourth member of a CalendarDate, counted from 0 for Sunday: 1 prints as
// Monday and 6 as Saturday. It is handed in with the date, so a new case has to give the weekday
// that belongs to its day.
TEST(ShortDate, PatternFields) {
  const CalendarDate march5{2007, 3, 5, 1};   // a Monday
  const CalendarDate dec25{1999, 12, 25, 6};  // a Saturday
  const CalendarDate year7{7, 11, 30, 3};
  struct Case {
    CalendarDate date;
    const char* pattern;
    const char* separator;
    const char* expected;
  };
  // Letters count in either case, and the length of a run picks the form: "y" and "yy" give 07,
  // "yyy" and "yyyy" give 2007, and a run of six m still gives the full month name. Quoted text is
  // copied without its quotes, and an unclosed quote runs to the end. Only the slash becomes the
  // separator; a dot stays as it is.
  const Case cases[] = {
      {march5, "m/d/yy", "/", "3/5/07"},
      {march5, "dd/MM/yyyy", "/", "05/03/2007"},
      {march5, "dd/mm/yyyy", "-", "05-03-2007"},
      {march5, "d.M.yyyy", "/", "5.3.2007"},
      {march5, "ddd d mmm yy", "/", "Mon 5 Mar 07"},
      {march5, "dddd, mmmm d, yyyy", "/", "Monday, March 5, 2007"},
      {march5, "mmmmmm", "/", "March"},
      {march5, "y", "/", "07"},
      {march5, "yyy", "/", "2007"},
      {dec25, "DD/MM/YY", "/", "25/12/99"},
      {dec25, "dddd", "/", "Saturday"},
      {year7, "yy/yyyy", "/", "07/0007"},
      {march5, "'day' d \"of\" m", "/", "day 5 of 3"},
      {march5, "d 'unterminated", "/", "5 unterminated"},
      {march5, "yyyy\xE5\xB9\xB4m\xE6\x9C\x88", "/",
       "2007\xE5\xB9\xB4"
       "3\xE6\x9C\x88"},
      {march5, "d/m", "\xC2\xB7",
       "5\xC2\xB7"
       "3"},
      {march5, "", "/", ""},
  };
  for (const Case& c : cases) {
    DateSettings settings;
    settings.short_date_pattern = c.pattern;
    settings.date_separator = c.separator;
    EXPECT_EQ(engine::format_short_date(c.date, settings), c.expected) << c.pattern;
  }
}

// Month 1 and weekday 0 both read element 0 of their lists.
TEST(ShortDate, NamesComeFromTheSettings) {
  DateSettings settings;
  settings.short_date_pattern = "ddd dddd mmm mmmm";
  settings.short_day_names[0] = "So";
  settings.long_day_names[0] = "Sonntag";
  settings.short_month_names[0] = "Jan.";
  settings.long_month_names[0] = "Januar";
  EXPECT_EQ(engine::format_short_date({2026, 1, 4, 0}, settings), "So Sonntag Jan. Januar");
}

// Length is counted in characters, not bytes: D9 AB is one character and is kept.
TEST(RegionalSettings, OneCharacterSettingsFallBackToTheDefault) {
  EXPECT_EQ(engine::single_character_setting(",", "."), ",");
  EXPECT_EQ(engine::single_character_setting("\xD9\xAB", "."), "\xD9\xAB");  // Arabic decimal separator
  EXPECT_EQ(engine::single_character_setting("", "."), ".");
  EXPECT_EQ(engine::single_character_setting(",.", "."), ".");
  EXPECT_EQ(engine::single_character_setting("\xD9\xAB.", "."), ".");
  EXPECT_EQ(engine::single_character_setting("", "/"), "/");
}

}  // namespace
