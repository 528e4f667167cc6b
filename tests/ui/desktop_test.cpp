// What a user of today's desktops meets first: result cells that look like
// results in any palette, F10 and a tap of Alt for the menu, and what
// assistive technology is told of the cells, the memo and the empty label.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <map>
#include <memory>

#include "engine/cells.h"
#include "tests/ui/form_fixture.h"

namespace {

QString accessible_text(QObject* object, QAccessible::Text kind) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  return accessible != nullptr ? accessible->text(kind) : QStringLiteral("<none>");
}

// The colour painted in the middle of a cell, away from its frame and text.
QColor painted_base(QLineEdit* edit) {
  const QImage image = edit->grab().toImage();
  return image.pixelColor(image.width() - 4, image.height() / 2);
}

QPalette dark_palette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::ButtonText, Qt::white);
  return dark;
}

// A high-contrast palette: every background one colour, every text the other.
QPalette one_colour_palette(Qt::GlobalColor background, Qt::GlobalColor text) {
  QPalette palette;
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase}) {
    palette.setColor(role, background);
  }
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, text);
  }
  return palette;
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Read-only cells stand apart from input cells in any palette: their
  // background lies at least 8 units of CIE lightness from the input cells'
  // (the window's colour where it does, else that colour moved away), and
  // their text stays readable on it. Input cells keep the palette as it is.
  void results_look_like_results_data() {
    QTest::addColumn<QString>("style");  // whose standard palette; empty: the palette below
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("Fusion light") << QStringLiteral("Fusion") << QPalette();
    QTest::newRow("a dark palette") << QString() << dark_palette();
    QTest::newRow("Adwaita") << QStringLiteral("Adwaita") << QPalette();
    QTest::newRow("Adwaita dark") << QStringLiteral("Adwaita-Dark") << QPalette();
    QTest::newRow("Adwaita high contrast") << QStringLiteral("Adwaita-HighContrast") << QPalette();
    QTest::newRow("Adwaita high contrast inverse") << QStringLiteral("Adwaita-HighContrastInverse") << QPalette();
    QTest::newRow("high contrast black") << QString() << one_colour_palette(Qt::black, Qt::white);
    QTest::newRow("high contrast white") << QString() << one_colour_palette(Qt::white, Qt::black);
  }
  void results_look_like_results() {
    QFETCH(QString, style);
    QFETCH(QPalette, palette);
    if (!style.isEmpty()) {
      const std::unique_ptr<QStyle> made(QStyleFactory::create(style));
      if (made == nullptr) QSKIP(qPrintable(style + QStringLiteral(" is not installed (adwaita-qt6)")));
      palette = made->standardPalette();
    }
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);
    uitest::ShownForm shown;
    ui::TForm1& form = shown.form;
    QCoreApplication::processEvents();  // the widgets take the new palette from a posted event
    int results = 0;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      QLineEdit* edit = form.cell(cell);
      const QString name = edit->objectName();
      if (engine::cell_read_only(cell)) {
        ++results;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
          const QColor inputs = palette.color(group, QPalette::Base);
          const QColor window = palette.color(group, QPalette::Window);
          const QColor base = edit->palette().color(group, QPalette::Base);
          const double apart = std::abs(ui::lightness(base) - ui::lightness(inputs));
          QVERIFY2(apart >= 8, qPrintable(QStringLiteral("%1: %2 on %3").arg(name, base.name(), inputs.name())));
          if (std::abs(ui::lightness(window) - ui::lightness(inputs)) >= 8) QCOMPARE(base, window);
          if (group == QPalette::Active) {  // some styles dim inactive text on purpose
            const QColor text = edit->palette().color(group, QPalette::Text);
            QVERIFY2(std::abs(ui::lightness(text) - ui::lightness(base)) >= 45,
                     qPrintable(QStringLiteral("%1: %2 on %3").arg(name, text.name(), base.name())));
          }
        }
        QVERIFY2(painted_base(edit) == edit->palette().color(QPalette::Base), qPrintable(name));
      } else {
        // An input cell's palette is the window's own, set on nothing.
        QVERIFY2(!edit->palette().isBrushSet(QPalette::Active, QPalette::Base), qPrintable(name));
        QCOMPARE(edit->palette().color(QPalette::Base), palette.color(QPalette::Base));
        QVERIFY2(painted_base(edit) == palette.color(QPalette::Base), qPrintable(name));
      }
    }
    QCOMPARE(results, 32);
    QApplication::setPalette(before);
  }

  // The ten open results show who wrote their text: the program's text on
  // the window's colour, as a result, and told as "computed"; once the user
  // types in the cell, on the base colour, as an input; and the program's
  // next write makes it a result again. In the light and the dark palette.
  void open_results_show_who_wrote_them() {
    const QPalette light = QApplication::palette();
    uitest::ShownForm shown;
    ui::TForm1& form = shown.form;
    QAccessible::setActive(true);
    int open = 0;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      if (!ui::TForm1::is_open_result(cell)) continue;
      ++open;
      QVERIFY2(!engine::cell_read_only(cell), qPrintable(form.cell(cell)->objectName()));
    }
    QCOMPARE(open, 10);

    const auto looks = [&](int cell, bool computed, const QPalette& palette) {
      QLineEdit* edit = form.cell(cell);
      const QString name = edit->objectName();
      QCOMPARE(form.shows_computed(cell), computed);
      // A read-only cell (Edit4) shows the results' background.
      const QColor base = computed ? form.cell(4)->palette().color(QPalette::Base) : palette.color(QPalette::Base);
      QVERIFY2(painted_base(edit) == base, qPrintable(name + " " + painted_base(edit).name()));
      const QString description = accessible_text(edit, QAccessible::Description);
      QVERIFY2(description.endsWith(QStringLiteral(", computed")) == computed, qPrintable(name + ": " + description));
      QVERIFY2(description.startsWith(QStringLiteral("Step ")), qPrintable(description));
    };

    for (const QPalette& palette : {light, dark_palette()}) {
      QApplication::setPalette(palette);
      QCoreApplication::processEvents();
      form.reset1Click();
      // Empty, the open results invite typing.
      for (const int cell : {9, 63, 67, 68, 69, 70, 71}) looks(cell, false, palette);
      // The worked example's first steps: 50 sq m at 1000 a month, 4 units,
      // a capitalisation rate of 8 %: the rent per sq m and the loan amount
      // are the program's.
      shown.type(3, "50");
      shown.type(5, "1000");
      shown.type(1, "4");
      shown.type(61, "8");
      QCOMPARE(form.cell(9)->text(), QStringLiteral("240"));
      looks(9, true, palette);
      looks(63, true, palette);
      looks(48, false, palette);  // row 2 is empty

      // The user overwrites the loan amount: an input now, and Step 5 goes
      // on from it.
      shown.type(63, "1");
      looks(63, false, palette);
      looks(9, true, palette);

      // A new rent per month: the program writes Edit9 and Edit63 again.
      shown.type(5, "2000");
      QCOMPARE(form.cell(9)->text(), QStringLiteral("480"));
      looks(9, true, palette);
      looks(63, true, palette);
    }
    QApplication::setPalette(light);
  }

  void f10_opens_the_first_menu() {
    uitest::ShownForm shown;
    QMenuBar* bar = shown.form.menuBar();
    QTest::keyClick(shown.form.cell(3), Qt::Key_F10);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(popup != nullptr);
    QCOMPARE(popup->objectName(), QStringLiteral("Main1"));
    QCOMPARE(bar->activeAction(), bar->actions().constFirst());
    // Its first item is selected, as Alt with the menu's letter selects it.
    QVERIFY(popup->activeAction() != nullptr);
    QCOMPARE(popup->activeAction(), popup->actions().constFirst());
    QTest::keyClick(popup, Qt::Key_Escape);
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : bar, Qt::Key_Escape);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    // F10 typed no text into the cell.
    QVERIFY(shown.form.cell(3)->text().isEmpty());
  }

  // The memo shows the focus as a cell does: the frame of a focused memo
  // is drawn in the colours of a focused cell's frame, and differs from the
  // memo's frame without the focus.
  void memo_shows_focus_as_the_cells_do() {
    uitest::ShownForm shown;
    QPlainTextEdit* memo = shown.form.memo();
    QLineEdit* cell = shown.form.cell(3);
    const auto frame_colour = [](QWidget* widget) {
      const QImage image = widget->grab().toImage();
      return image.pixelColor(image.width() / 2, 0);
    };
    cell->setFocus(Qt::TabFocusReason);
    const QColor memo_unfocused = frame_colour(memo);
    const QColor cell_focused = frame_colour(cell);
    QVERIFY(cell_focused != frame_colour(shown.form.cell(1)));  // a cell shows its focus
    memo->setFocus(Qt::TabFocusReason);
    QCOMPARE(frame_colour(memo), cell_focused);
    QVERIFY(frame_colour(memo) != memo_unfocused);
  }

  // The first Tab into the memo selects its default text, so that typing
  // replaces it; a later Tab into it leaves the notes and the caret alone.
  void memo_first_tab_selects_its_text() {
    uitest::ShownForm shown;
    QPlainTextEdit* memo = shown.form.memo();
    const QString initial = memo->toPlainText();
    shown.form.cell(70)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(shown.form.cell(70), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), memo);
    QCOMPARE(memo->textCursor().selectedText(), initial);
    QTest::keyClicks(memo, "Oak St");
    QCOMPARE(memo->toPlainText(), QStringLiteral("Oak St"));

    shown.form.cell(70)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(shown.form.cell(70), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), memo);
    QVERIFY(!memo->textCursor().hasSelection());
    QTest::keyClicks(memo, " 4");
    QCOMPARE(memo->toPlainText(), QStringLiteral("Oak St 4"));
  }

  // A tap of Alt enters the menu bar only where the style marks the menu it
  // selects (the Windows style); under Fusion, which asks for the tap's
  // navigation but draws no mark, it does nothing and the keys typed after
  // it reach the cell. The keys come through the window, as the platform
  // delivers them: Alt's press without Alt held, its release with it. The
  // window puts no style of its own on the menu bar.
  void alt_tap_is_the_styles_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("marks");
    QTest::newRow("Fusion") << QStringLiteral("Fusion") << false;
    QTest::newRow("Windows") << QStringLiteral("Windows") << true;
  }
  void alt_tap_is_the_styles() {
    QFETCH(QString, style);
    QFETCH(bool, marks);
    const QString before = QApplication::style()->name();
    QApplication::setStyle(style);
    const auto restore = qScopeGuard([&before] { QApplication::setStyle(before); });
    uitest::ShownForm shown;
    QWindow* window = shown.form.windowHandle();
    QMenuBar* bar = shown.form.menuBar();
    QCOMPARE(bar->style(), QApplication::style());
    // The cell that has the focus as the window opens.
    QLineEdit* area = shown.form.cell(3);
    QCOMPARE(QApplication::focusWidget(), area);
    const auto type = [window](const char* keys) {
      for (const char* key = keys; *key != '\0'; ++key) QTest::keyClick(window, *key);
    };
    const auto tap_alt = [window] {
      QTest::keyPress(window, Qt::Key_Alt, Qt::NoModifier);
      QTest::keyRelease(window, Qt::Key_Alt, Qt::AltModifier);
    };
    const QImage at_rest = bar->grab().toImage();

    type("4");
    tap_alt();
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    if (marks) {
      // The bar takes the keyboard and shows it: its first menu is marked.
      QCOMPARE(QApplication::focusWidget(), bar);
      QCOMPARE(bar->activeAction(), bar->actions().constFirst());
      QVERIFY(bar->grab().toImage() != at_rest);
      tap_alt();  // a second tap gives the keyboard back
    }
    QCOMPARE(QApplication::focusWidget(), area);
    QVERIFY(bar->activeAction() == nullptr);
    QCOMPARE(bar->grab().toImage(), at_rest);
    type("50");
    QCOMPARE(area->text(), QStringLiteral("450"));
    // Tab and Shift+Tab walk the cells as ever.
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), shown.form.cell(4));
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), area);

    // Under Fusion the same after F10 and Escape. (Under the Windows style
    // Qt's menu bar is left in its keyboard mode by F10 and Escape, and the
    // next tap leaves it.)
    QTest::keyClick(window, Qt::Key_F10);
    QVERIFY(QApplication::activePopupWidget() != nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : bar, Qt::Key_Escape);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QCOMPARE(QApplication::focusWidget(), area);
    if (!marks) {
      tap_alt();
      QCOMPARE(QApplication::focusWidget(), area);
      type("1");
      QCOMPARE(area->text(), QStringLiteral("4501"));
    }

    // Alt with the first menu's access key opens it as ever.
    const QString first = bar->actions().constFirst()->text();
    const QChar key = first.at(first.indexOf(QLatin1Char('&')) + 1).toUpper();
    QTest::keyClick(window, static_cast<Qt::Key>(key.unicode()), Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(popup != nullptr);
    QCOMPARE(popup->objectName(), QStringLiteral("Main1"));
    popup->close();
  }

  // The names wait until assistive technology listens: a start without it
  // builds none of them.
  void names_wait_for_assistive_technology() {
    uitest::ShownForm shown;
    QVERIFY(!QAccessible::isActive());
    QCOMPARE(shown.form.cell(3)->accessibleName(), QString());
    QCOMPARE(shown.form.memo()->accessibleName(), QString());
    QAccessible::setActive(true);
    QCOMPARE(shown.form.cell(3)->accessibleName(), QStringLiteral("sq m./unit, row 1"));
    QCOMPARE(shown.form.cell(3)->accessibleDescription(), QStringLiteral("Step 1: Property income"));
    QCOMPARE(shown.form.memo()->accessibleName(), QStringLiteral("User's notes"));
  }

  void cells_name_their_step() {
    uitest::ShownForm shown;
    QAccessible::setActive(true);
    const QRegularExpression step(QStringLiteral("^Step ([1-6]): \\S"));
    std::map<int, int> per_step;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      QLineEdit* edit = shown.form.cell(cell);
      const QString description = accessible_text(edit, QAccessible::Description);
      QCOMPARE(description, edit->accessibleDescription());
      const auto match = step.match(description);
      QVERIFY2(match.hasMatch(), qPrintable(edit->objectName() + ": " + description));
      ++per_step[match.captured(1).toInt()];
      QCOMPARE(accessible_text(edit, QAccessible::Name), edit->accessibleName());
    }
    // The grid of Step 1 with its TOTAL row, the expenses with their yearly
    // total, then the boxes of Steps 3 to 6.
    QCOMPARE(per_step, (std::map<int, int>{{1, 45}, {2, 10}, {3, 4}, {4, 3}, {5, 7}, {6, 2}}));

    const std::map<int, QString> examples = {
        {1, "Step 1: Property income"},  // on the window, over box 1
        {47, "Step 1: Property income"},
        {10, "Step 2: Average Expenses per unit / year"},
        {55, "Step 2: Average Expenses per unit / year"},  // on the window, under box 2
        {59, "Step 3: Nett Income / year"},
        {62, "Step 4: Purchase Price"},
        {67, "Step 5: Loan Payment"},
        {70, "Step 6: Profit and cash on cash return"},
    };
    for (const auto& [cell, description] : examples) {
      QCOMPARE(shown.form.cell(cell)->accessibleDescription(), description);
    }
  }

  void memo_and_empty_label() {
    uitest::ShownForm shown;
    QAccessible::setActive(true);
    QCOMPARE(accessible_text(shown.form.memo(), QAccessible::Name), QStringLiteral("User's notes"));
    QCOMPARE(accessible_text(shown.form.memo(), QAccessible::Value),
             QStringLiteral("User's Notes - Estate name, Owner's particulars etc...."));

    auto* empty = shown.form.client()->findChild<QLabel*>("Label26");
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
      QCOMPARE(accessible_text(empty, kind), QString());
    }
    // Labels with a caption keep it as their name.
    auto* named = shown.form.client()->findChild<QLabel*>("Label17");
    QCOMPARE(accessible_text(named, QAccessible::Name), QStringLiteral("Repairs&Maintenance"));
  }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
