// The user's regional settings as the desktop gives them through QLocale,
// mapped onto the worksheet's settings: the decimal separator, and the date
// separator, short date pattern and month and day names of the title's date.
// The "C" (POSIX) locale counts as no setting, so the defaults stand.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <string>

#include "engine/regional.h"

namespace ui {

engine::RegionalSettings regional_settings_from(const QLocale& locale);

// The settings of QLocale::system().
engine::RegionalSettings read_system_regional_settings();

// A Qt date format ("dd.MM.yyyy", "d 'de' MMMM") in the short date pattern
// language ("dd.mm.yyyy", "d \"de\" mmmm"); it writes the same date.
std::string short_date_pattern_from_qt(const QString& qt_format);

// The date separator of a Qt date format: "/" when the format holds one,
// otherwise its first punctuation character outside quoted text; empty when
// there is none.
std::string date_separator_from_qt(const QString& qt_format);

engine::CalendarDate calendar_date(const QDate& date);

}  // namespace ui
