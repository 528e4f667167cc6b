/*
 * Maps a locale onto the worksheet's regional settings and a date onto the engine's calendar date.
 * One scanner splits a Qt date format into runs of field letters and literal text, and reports
 * each through a callback. The pattern translation and the separator search both run on it with
 * callbacks of their own, so they agree on what is quoted. The functions keep no state between
 * calls.
 */
#include "ui/regional_settings.h"

#include <cstddef>

namespace ui {

namespace {

bool is_qt_date_field(QChar c) { return c == u'd' || c == u'M' || c == u'y'; }

// Characters that the pattern language would not take as themselves.
bool needs_quoting(QChar c) {
  // Case is ignored, unlike in is_qt_date_field: a bare "D" is literal text to the scanner, yet
  // has to come out quoted.
  const QChar lower = c.toLower();
  return lower == u'd' || lower == u'm' || lower == u'y' || c == u'/' || c == u'\'' || c == u'"';
}

// Literal text in the pattern language: quoted when it holds a character
// that the pattern would read otherwise.
void append_literal(QString& out, const QString& text) {
  bool plain = true;
  for (QChar c : text) plain = plain && !needs_quoting(c);
  if (plain) {
    out += text;
  } else if (!text.contains(u'"')) {
    out += u'"' + text + u'"';
  } else if (!text.contains(u'\'')) {
    out += u'\'' + text + u'\'';
  } else {
    // With both kinds of quote in the text neither can enclose it, so each character is added by
    // itself. One character holds at most one kind, so the recursion stops a level down: a"'
    // becomes a'"'"'".
    for (QChar c : text) append_literal(out, QString(c));
  }
}

// Walks a Qt date format: fields go to on_field(letter, run length), literal
// text (quoted or not) to on_literal(text, quoted).
template <typename Field, typename Literal>
void walk_qt_format(const QString& format, Field on_field, Literal on_literal) {
  qsizetype i = 0;
  while (i < format.size()) {
    const QChar c = format.at(i);
    if (c == u'\'') {
      QString text;
      ++i;
      while (i < format.size()) {
        if (format.at(i) == u'\'') {
          // A doubled apostrophe inside quotes stands for one and doesn't end the text: 'o''clock'
          // gives o'clock. Without a closing apostrophe the text runs to the end of the format.
          if (i + 1 < format.size() && format.at(i + 1) == u'\'') {
            text += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += format.at(i++);
      }
      // '' outside quoted text is one apostrophe.
      on_literal(text.isEmpty() ? QStringLiteral("'") : text, true);
      continue;
    }
    if (is_qt_date_field(c)) {
      qsizetype run = 1;
      while (i + run < format.size() && format.at(i + run) == c) ++run;
      on_field(c, run);
      i += run;
      continue;
    }
    // Unquoted literals go out one character at a time; the callbacks rely on this when they
    // compare with "/" or look at the first character only.
    on_literal(QString(c), false);
    ++i;
  }
}

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

std::string short_date_pattern_from_qt(const QString& qt_format) {
  QString pattern;
  walk_qt_format(
      qt_format, [&](QChar letter, qsizetype run) { pattern += QString(run, letter.toLower()); },
      [&](const QString& text, bool quoted) {
        // An unquoted "/" stays the date separator, which is then "/" itself.
        if (!quoted && text == u"/") {
          pattern += u'/';
        } else {
          // A quoted "/" lands here too and stays quoted, so it isn't read as the separator.
          append_literal(pattern, text);
        }
      });
  return utf8(pattern);
}

std::string date_separator_from_qt(const QString& qt_format) {
  QString first;
  bool slash = false;
  walk_qt_format(
      qt_format, [](QChar, qsizetype) {},
      [&](const QString& text, bool quoted) {
        if (quoted) return;
        const QChar c = text.at(0);
        // A slash wins even after other punctuation: "d.M/yy" gives "/", not ".", because the
        // pattern keeps that slash as its separator.
        if (c == u'/') slash = true;
        if (first.isEmpty() && c.isPunct()) first = c;
      });
  return slash ? std::string("/") : utf8(first);
}

engine::RegionalSettings regional_settings_from(const QLocale& locale) {
  engine::RegionalSettings settings;
  if (locale.language() == QLocale::C) return settings;

  settings.decimal_separator = engine::single_character_setting(utf8(locale.decimalPoint()), ".");

  engine::DateSettings& date = settings.date;
  const QString format = locale.dateFormat(QLocale::ShortFormat);
  // An empty format leaves the default pattern in place.
  if (!format.isEmpty()) date.short_date_pattern = short_date_pattern_from_qt(format);
  date.date_separator = engine::single_character_setting(date_separator_from_qt(format), "/");
  for (int month = 1; month <= 12; ++month) {
    const auto index = static_cast<std::size_t>(month - 1);
    date.short_month_names[index] = utf8(locale.monthName(month, QLocale::ShortFormat));
    date.long_month_names[index] = utf8(locale.monthName(month, QLocale::LongFormat));
  }
  // Qt counts the days from Monday (1) to Sunday (7); the settings from Sunday (0).
  for (int day = 1; day <= 7; ++day) {
    const auto index = static_cast<std::size_t>(day % 7);
    date.short_day_names[index] = utf8(locale.dayName(day, QLocale::ShortFormat));
    date.long_day_names[index] = utf8(locale.dayName(day, QLocale::LongFormat));
  }
  return settings;
}

engine::RegionalSettings read_system_regional_settings() { return regional_settings_from(QLocale::system()); }

// The weekday counts from Sunday as 0, like the day names above: Qt's 7 becomes 0, Monday stays 1.
engine::CalendarDate calendar_date(const QDate& date) {
  return {date.year(), date.month(), date.day(), date.dayOfWeek() % 7};
}

}  // namespace ui
