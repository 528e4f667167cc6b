// Start-up: the state FormCreate leaves, the title's date in the user's
// regional settings, a failure during FormCreate, settings read again on a
// change, the application title, and the program's own start.
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QIcon>
#include <QTest>

#include "engine/regional.h"
#include "calc/worksheet.h"
#include "tests/ui/form_fixture.h"
#include "ui/app.h"
#include "ui/regional_settings.h"
#include "ui/reporter.h"

namespace {

// Builds the calculator's window, or calls the helpers behind its start, and compares the result
// with literal texts or with what Qt itself writes. Most window tests give the form an environment
// that records reported messages and fixes today as 5 March 2007; the last one runs the real start
// on the desktop. Each window test builds its own form, so nothing carries over from one to the
// next. Qt Test pairs a slot with the one named after it plus "_data" and runs it once per row, so
// the two names must change together.
const QString kCaption = QStringLiteral("Calculator: Real Estate buying for rental purposes");

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Each cell is checked twice, in the sheet and in its edit field, because the two hold separate
  // texts that could disagree.
  void start_state() {
    uitest::ShownForm shown;
    const ui::TForm1& form = shown.form;
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      QVERIFY2(form.sheet().text(cell).empty(), qPrintable(form.cell(cell)->objectName()));
      QVERIFY(form.cell(cell)->text().isEmpty());
    }
    QCOMPARE(form.memo()->toPlainText(), QStringLiteral("User's Notes - Estate name, Owner's particulars etc...."));
    QCOMPARE(form.windowTitle(), kCaption + "  3/5/07");
    // Qt has a focus widget only while one of the program's windows is active, so this check needs
    // a form that is on screen.
    QCOMPARE(QApplication::focusWidget(), form.cell(3));
    QVERIFY(shown.reporter.texts.empty());
    QVERIFY(form.sheet().reporting());
  }

  // The 5th of March tells day from month and shows zero padding: month first gives 3/5/07, day
  // first 05/03/2007. Apart from the C row, the expected texts rest on Qt's own locale data, which
  // may differ between Qt releases.
  void title_date_in_the_regional_settings_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("date");
    QTest::newRow("C: the defaults") << QLocale::c() << "3/5/07";
    QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates) << "3/5/07";
    QTest::newRow("United Kingdom") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "05/03/2007";
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << "05.03.07";
    QTest::newRow("Netherlands") << QLocale(QLocale::Dutch, QLocale::Netherlands) << "05-03-2007";
  }
  void title_date_in_the_regional_settings() {
    QFETCH(QLocale, locale);
    QFETCH(QString, date);
    uitest::RecordingReporter reporter;
    uitest::Printer printer;
    ui::Environment environment = uitest::test_environment(reporter, printer);
    // The locale is captured by value, so the environment keeps a copy of its own.
    environment.regional_settings = [locale] { return ui::regional_settings_from(locale); };
    const ui::TForm1 form(environment);
    QCOMPARE(form.windowTitle(), kCaption + "  " + date);
  }

  // The short date pattern and names taken from a locale write the date as
  // the locale itself writes it.
  void mapped_settings_write_the_locale_short_date_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"en_US", "en_GB", "en_ZA", "de_DE", "de_CH", "fr_FR", "nl_NL", "es_ES", "it_IT", "pt_BR", "pl_PL", "sv_SE",
          "fi_FI", "ru_RU", "ja_JP", "ko_KR", "zh_CN", "hu_HU", "cs_CZ", "af_ZA", "bg_BG", "lt_LT", "tr_TR", "he_IL"}) {
      QTest::newRow(name) << QString(name);
    }
  }
  // The expected text is computed by Qt at run time, so a change in its locale data moves both
  // sides together. What is tested is the round trip: Qt's format becomes a pattern, and the
  // engine's formatter writes the date from it.
  void mapped_settings_write_the_locale_short_date() {
    QFETCH(QString, name);
    const QLocale locale(name);
    const engine::RegionalSettings settings = ui::regional_settings_from(locale);
    // 2007-03-05 shows lost or added zeros in day, month and two-digit year (07); 1999-12-31 has
    // two digits throughout and uses the last month; 2024-02-29 is a leap day.
    for (const QDate& date : {QDate(2007, 3, 5), QDate(1999, 12, 31), QDate(2024, 2, 29)}) {
      const QString written = QString::fromStdString(engine::format_short_date(ui::calendar_date(date), settings.date));
      QCOMPARE(written, locale.toString(date, QLocale::ShortFormat));
    }
  }

  // Qt's M becomes m, and text in apostrophes goes into double quotes where it needs them. In
  // these rows the separator is the unquoted mark right after the first field; a space or quoted
  // text there gives an empty one.
  void qt_formats_to_patterns_data() {
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("separator");
    QTest::newRow("US") << "M/d/yy"
                        << "m/d/yy"
                        << "/";
    QTest::newRow("dots") << "dd.MM.yyyy"
                          << "dd.mm.yyyy"
                          << ".";
    QTest::newRow("ISO") << "yyyy-MM-dd"
                         << "yyyy-mm-dd"
                         << "-";
    // "de" must stay quoted, or its d would be read as the day.
    QTest::newRow("names and quoted words") << "d 'de' MMMM 'de' yyyy"
                                            << "d \"de\" mmmm \"de\" yyyy"
                                            << "";
    QTest::newRow("day names") << "dddd, d MMM yy"
                               << "dddd, d mmm yy"
                               << ",";
    // Two apostrophes in a Qt format stand for a literal one, which the pattern holds in double
    // quotes.
    QTest::newRow("apostrophe") << "d MMM ''yy"
                                << "d mmm \"'\"yy"
                                << "";
    QTest::newRow("quoted slash") << "dd'/'MM'/'yy"
                                  << "dd\"/\"mm\"/\"yy"
                                  << "";
    // 年 and 月 lose their quotes, while the last run keeps them around the whole of "日 (Day)"
    // because of the letters in it.
    QTest::newRow("letters that would be fields") << "yyyy'年'M'月'd'日 (Day)'"
                                                  << "yyyy年m月d\"日 (Day)\""
                                                  << "";
    QTest::newRow("unquoted letters") << "dd.MM.yyyy 'г.'"
                                      << "dd.mm.yyyy г."
                                      << ".";
  }
  void qt_formats_to_patterns() {
    QFETCH(QString, qt);
    QFETCH(QString, pattern);
    QFETCH(QString, separator);
    QCOMPARE(QString::fromStdString(ui::short_date_pattern_from_qt(qt)), pattern);
    QCOMPARE(QString::fromStdString(ui::date_separator_from_qt(qt)), separator);
  }

  // Qt's own short format for the C locale spells out the month, so m/d/yy here means that this
  // locale does not go through the usual conversion. Pattern and separator are compared with
  // literals, so a changed default shows up too.
  void c_locale_gives_the_defaults() {
    const engine::RegionalSettings settings = ui::regional_settings_from(QLocale::c());
    const engine::RegionalSettings defaults;
    QCOMPARE(settings.decimal_separator, defaults.decimal_separator);
    QCOMPARE(settings.date.short_date_pattern, std::string("m/d/yy"));
    QCOMPARE(settings.date.date_separator, std::string("/"));
    QCOMPARE(settings.date.long_month_names, defaults.date.long_month_names);
    QCOMPARE(settings.date.short_day_names, defaults.date.short_day_names);
  }

  void locale_names_and_separators() {
    const engine::RegionalSettings german = ui::regional_settings_from(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(german.decimal_separator, std::string(","));
    QCOMPARE(german.date.date_separator, std::string("."));
    // Months count from 0, so index 2 is March. Days start with Sunday at 0, whereas Qt numbers
    // Monday 1 to Sunday 7; a slip in that mapping would shift the names below.
    QCOMPARE(german.date.long_month_names[2], std::string("März"));
    QCOMPARE(german.date.long_day_names[0], std::string("Sonntag"));
    QCOMPARE(german.date.long_day_names[1], std::string("Montag"));
    const engine::RegionalSettings english =
        ui::regional_settings_from(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(english.decimal_separator, std::string("."));
    QCOMPARE(english.date.short_day_names[6], std::string("Sat"));
  }

  // The settings are read at start-up and again when the desktop announces a
  // change; the title keeps its start-up date.
  void settings_are_read_again_on_a_locale_change() {
    uitest::RecordingReporter reporter;
    uitest::Printer printer;
    engine::RegionalSettings current;
    current.decimal_separator = ",";
    current.date.short_date_pattern = "yyyy-mm-dd";
    ui::Environment environment = uitest::test_environment(reporter, printer);
    // Captured by reference, so that the later edits to the variable are what the form reads next
    // time. The variable must therefore outlive the form, and is declared before it.
    environment.regional_settings = [&current] { return current; };
    ui::TForm1 form(environment);
    QCOMPARE(form.sheet().decimal_separator(), std::string(","));
    QCOMPARE(form.windowTitle(), kCaption + "  2007-03-05");

    current.decimal_separator = ".";
    current.date.short_date_pattern = "dd/mm/yy";
    QEvent change(QEvent::LocaleChange);
    // sendEvent delivers before it returns, so the checks can follow at once and the event may
    // live on the stack.
    QCoreApplication::sendEvent(&form, &change);
    QCOMPARE(form.sheet().decimal_separator(), std::string("."));
    // A title written anew would end in 05/03/07.
    QCOMPARE(form.windowTitle(), kCaption + "  2007-03-05");
  }

  // A failure while FormCreate runs ends FormCreate there: it is reported,
  // the title gets no date, and the window still opens. Once shown, the same
  // failure is reported at the boundary of its handler run.
  void failure_during_form_create() {
    uitest::RecordingReporter reporter;
    uitest::Printer printer;
    ui::Environment environment = uitest::test_environment(reporter, printer);
    environment.bind_handlers = [](engine::Sheet& sheet) {
      calc::bind_worksheet(sheet);
      // Bound after the worksheet's handlers, so that binding those cannot take the place of this
      // one, which throws whenever it runs.
      sheet.bind(57, [](engine::Sheet&) { engine::throw_not_a_number("x"); });
    };
    ui::TForm1 form(environment);
    QCOMPARE(reporter.texts, std::vector<std::string>{"'x' is not a valid floating point value."});
    QCOMPARE(form.windowTitle(), kCaption);
    // The first clearing pass stopped at Edit57: later cells keep their
    // layout texts.
    QCOMPARE(form.sheet().text(57), std::string());
    // Cell 66 comes after 57 in the pass, so it was not reached. Cell 57 itself is empty although
    // its handler threw: the text is set first and not put back.
    QCOMPARE(form.sheet().text(66), std::string("66"));
    QCOMPARE(form.cell(66)->text(), QStringLiteral("66"));

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.isVisible());
    form.cell(57)->setFocus();
    QTest::keyClicks(form.cell(57), "5");
    // One message from FormCreate and one from the single keystroke. The typed 5 stays in the
    // sheet despite the failure.
    QCOMPARE(reporter.texts.size(), std::size_t{2});
    QCOMPARE(form.sheet().text(57), std::string("5"));
  }

  // The folder is dropped first, then the name is cut at its first full stop; the first letter
  // keeps its case and the rest becomes lower case. So /opt/BRACKWOOD.EXE gives Brackwood, and
  // .hidden gives an empty title. Cutting before dropping the folder would break /home/u.v/calc.
  void application_title_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/brackwood"
                           << "brackwood";
    QTest::newRow("upper case") << "/opt/BRACKWOOD.EXE"
                                << "Brackwood";
    QTest::newRow("first letter kept") << "bRACKWOOD"
                                       << "brackwood";
    QTest::newRow("first letter kept upper") << "/x/CALC"
                                             << "Calc";
    QTest::newRow("first full stop") << "/home/u/Real.Estate.bin"
                                     << "Real";
    QTest::newRow("dotted folder") << "/home/u.v/calc"
                                   << "calc";
    QTest::newRow("starts with a dot") << "/tmp/.hidden"
                                       << "";
  }
  void application_title() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ui::application_title(path), title);
  }

  // The program's own start: what main runs before the event loop.
  void start_application_opens_the_window_centred() {
    const auto form = ui::start_application();
    // The platform may still move the window by its frame once it is mapped.
    const QPoint offset = form->geometry().center() - form->screen()->availableGeometry().center();
    // The distance adds both axes, so one pixel off in x and one in y already fails.
    QVERIFY2(offset.manhattanLength() <= 1, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->isVisible());
    QVERIFY(form->sheet().reporting());
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.brackwood.Brackwood"));
    // The launcher's icon, offered to the window system from 16 to 64
    // pixels; the larger drawings are there when their size is asked for.
    const QIcon icon = QGuiApplication::windowIcon();
    const QList<QSize> offered = icon.availableSizes();
    // First and last stand for smallest and largest only as long as the icon lists its sizes in
    // ascending order.
    QCOMPARE(offered.front(), QSize(16, 16));
    QCOMPARE(offered.back(), QSize(64, 64));
    // QIcon may return a smaller pixmap than the one asked for, so an exact match shows that a
    // drawing large enough exists.
    QCOMPARE(icon.pixmap(QSize(128, 128)).size(), QSize(128, 128));
    QCOMPARE(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
    QCOMPARE(icon.pixmap(QSize(256, 256)).size(), QSize(256, 256));
    QCOMPARE(icon.pixmap(QSize(200, 200)).size(), QSize(200, 200));
    // The real start uses the current date and the user's settings, so only the fixed part of the
    // title can be compared.
    QVERIFY(form->windowTitle().startsWith(kCaption + "  "));
    QCOMPARE(form->client()->size(), QSize(909, 645));
  }
};

// Creates the application object before the tests run, which the widgets need.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
