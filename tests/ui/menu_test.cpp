// The main menu: the shape of the tree, captions exactly as stored, the
// disabled "Print", access keys, and advice items that do nothing.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

#include "tests/ui/form_fixture.h"
#include "ui/menu.h"

namespace {

// An action's caption as stored: its text without the access-key marks
// ("&&" stands for a literal "&", a lone "&" marks the key).
QString caption(const QAction* action) {
  // On "&" the loop steps to the next character and keeps that one, whatever it is. "R&&&D costs"
  // gives R, then "&" from the pair, then D from the marked key: "R&D costs". A lone "&" at the
  // very end is dropped.
  const QString text = action->text();
  QString stored;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == u'&' && ++i == text.size()) break;
    stored += text.at(i);
  }
  return stored;
}

// Every action of the tree, depth first in display order.
void collect(const QList<QAction*>& actions, QList<QAction*>& all) {
  // A parent is added before its children, which is the order of the flat table of menu items;
  // tree_follows_the_table() compares the two by index. Actions that open a submenu are collected
  // as well.
  for (QAction* action : actions) {
    all << action;
    if (action->menu()) collect(action->menu()->actions(), all);
  }
}

QList<QAction*> all_actions(const ui::TForm1& form) {
  QList<QAction*> all;
  collect(form.menuBar()->actions(), all);
  return all;
}

QAction* action_named(const ui::TForm1& form, const QString& name) {
  // The first match wins, and a name that is not in the tree gives null. Names are used for the
  // search because captions can repeat.
  for (QAction* action : all_actions(form)) {
    if (action->objectName() == name) return action;
  }
  return nullptr;
}

// The access key that an action's text marks, or a null character.
QChar access_key(const QString& text) {
  // Stopping one short of the end means a mark always has a character after it. A pair "&&" is
  // skipped whole, so "R&&&D costs" yields "d". Lower case makes keys comparable, as "P" and "p"
  // are the same key.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text.at(i) != u'&') continue;
    if (text.at(i + 1) != u'&') return text.at(i + 1).toLower();
    ++i;
  }
  return {};
}

}  // namespace

// Slots whose names end in _data fill a table of rows, and Qt Test runs the slot of the same name
// without the suffix once for each row. Tests that need a window build their own, so a triggered
// command does not affect the next test.
class MenuTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void tree_shape() {
    uitest::ShownForm shown;
    const ui::TForm1& form = shown.form;
    QCOMPARE(form.menuBar()->objectName(), QStringLiteral("MainMenu1"));
    QStringList bar;
    // Removing every "&" is enough here, since none of the seven captions contains a literal one.
    for (QAction* action : form.menuBar()->actions()) bar << action->text().remove(u'&');
    QCOMPARE(bar, QStringList({"Main", "Advice", "Expenses", "Profit", "Due Diligence", "about", "Print"}));

    const QList<QAction*> all = all_actions(form);
    const auto submenus = std::count_if(all.begin(), all.end(), [](QAction* a) { return a->menu() != nullptr; });
    QCOMPARE(all.size(), 97);
    // The seven entries of the bar and twelve nested items open menus, which leaves 97 - 19 = 78
    // items that can be chosen.
    QCOMPARE(submenus, 7 + 12);
    QCOMPARE(all.size() - submenus, 78);
    for (QAction* action : all) {
      QVERIFY(!action->isSeparator());
      QVERIFY(action->shortcut().isEmpty());
      QVERIFY(!action->isCheckable());
      QVERIFY(action->icon().isNull());
    }
  }

  // The built tree follows the table item for item: caption, name, order, depth.
  void tree_follows_the_table() {
    uitest::ShownForm shown;
    const QList<QAction*> all = all_actions(shown.form);
    const auto items = catalogue::menu_items();
    // Equal sizes are checked first so that the index below is valid in both lists.
    QCOMPARE(static_cast<std::size_t>(all.size()), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      const QAction* action = all.at(static_cast<qsizetype>(i));
      QCOMPARE(caption(action),
               QString::fromUtf8(items[i].caption.data(), static_cast<qsizetype>(items[i].caption.size())));
      QCOMPARE(action->objectName(),
               QString::fromUtf8(items[i].name.data(), static_cast<qsizetype>(items[i].name.size())));
      // The table has no list of children, only depths: an item is a parent when the next one lies
      // deeper. Depths 0, 1, 1 make the first a parent of the other two, and the last item of the
      // table can have no children.
      const bool has_children = i + 1 < items.size() && items[i + 1].depth > items[i].depth;
      QCOMPARE(action->menu() != nullptr, has_children);
    }
  }

  // Rows go by object name, because some captions differ only in case, as "pool" and "Pool" do,
  // and a name need not resemble its caption: "locks1" shows "drains". Spelling, blanks and
  // punctuation in the second column are the expected data and must not be tidied up.
  void captions_exactly_as_stored_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Advice") << "Principles1"
                            << "Advice";
    QTest::newRow("Electicity") << "Electicity1"
                                << "Electicity";
    QTest::newRow("drains") << "locks1"
                            << "drains";
    QTest::newRow("Water Pipes") << "Pipes1"
                                 << "Water Pipes";
    QTest::newRow("are your offer") << "Yourpropertyvalueisyouroffer1"
                                    << "Your property value are your offer";
    QTest::newRow("is transferable") << "Residentdepositsistransferable1"
                                     << "Resident deposits is transferable";
    QTest::newRow("occupence 1") << "Actualpotentialincome1"
                                 << "Actual potential income (100% occupence)";
    QTest::newRow("occupence 2") << "Futurepotentialincome1"
                                 << "Future potential income (100% occupence, todays market rents, other income)";
    QTest::newRow("trailing blank") << "ProfitNettincomeLoanpayment1"
                                    << "Profit = Nett income - Loan payment ";
    // The blank at the end is part of the caption and must survive.
    QTest::newRow("blank inside") << "Actualincome1"
                                  << "Actual income ( real figures of last year)";
    QTest::newRow("Levy") << "Levyifsingleunitisownedinmultiunit1"
                          << "Levy if any";
    QTest::newRow("pool") << "pool1"
                          << "pool";
    QTest::newRow("Pool") << "Pool2"
                          << "Pool";
    QTest::newRow("digits first") << "N24monthsofincomeandexpensesrecords1"
                                  << "24 months of income and expenses records";
    QTest::newRow("program") << "ThisprogramBrackwood1"
                             << "This program: Brackwood";
    QTest::newRow("version") << "version701"
                             << "version 7.0";
    QTest::newRow("credit") << "Basedonstandardmethods1"
                            << "Based on standard methods: rent by unit size less vacancy, capitalization rate, "
                               "annuity loan";
    QTest::newRow("home page") << "Homepage1"
                               << "Home page: none yet";
    QTest::newRow("e-mail") << "Email1"
                            << "E-mail: none yet";
  }
  void captions_exactly_as_stored() {
    QFETCH(QString, name);
    QFETCH(QString, stored);
    uitest::ShownForm shown;
    const QAction* action = action_named(shown.form, name);
    QVERIFY(action != nullptr);
    QCOMPARE(caption(action), stored);
    // What the menu shows: the caption with the access-key mark taken out.
    QString shown_text = action->text();
    // Only the first "&" is taken out, so the rows must name items that have a key mark and no
    // literal ampersand. An item without a mark does not fit here: indexOf() would give -1, which
    // remove() counts from the end of the text.
    shown_text.remove(shown_text.indexOf(u'&'), 1);
    QCOMPARE(shown_text, stored);
  }

  void blank_item_under_actual_income() {
    uitest::ShownForm shown;
    const QAction* parent = action_named(shown.form, "Actualincome1");
    QVERIFY(parent->menu() != nullptr);
    // This item has neither caption nor name, yet it is a real action: it counts among the 97 and
    // has its own entry in the table.
    const QList<QAction*> children = parent->menu()->actions();
    QCOMPARE(children.size(), 1);
    QVERIFY(children.front()->text().isEmpty());
    QVERIFY(children.front()->objectName().isEmpty());
    QVERIFY(children.front()->isEnabled());
  }

  void only_print_is_disabled() {
    uitest::ShownForm shown;
    QStringList disabled;
    for (QAction* action : all_actions(shown.form)) {
      if (!action->isEnabled()) disabled << action->objectName();
    }
    QCOMPARE(disabled, QStringList{"Print2"});
    QCOMPARE(caption(action_named(shown.form, "Print2")), QStringLiteral("Print"));
    // Both commands are run to show that neither of them enables the item as a side effect.
    shown.form.reset1Click();
    shown.form.PrinterSetup1Click();
    QVERIFY(!action_named(shown.form, "Print2")->isEnabled());
  }

  // In every menu each caption that has a letter or digit left gets one,
  // and no two items of a menu share a key.
  void access_keys_are_distinct_within_each_menu() {
    uitest::ShownForm shown;
    // The bar counts as a menu of its own, because its entries compete with each other for keys.
    // Each submenu then starts afresh, so the same key may appear in different menus.
    QList<QList<QAction*>> menus{shown.form.menuBar()->actions()};
    for (QAction* action : all_actions(shown.form)) {
      if (action->menu()) menus << action->menu()->actions();
    }
    for (const QList<QAction*>& menu : menus) {
      QString taken;
      for (QAction* action : menu) {
        const QChar key = access_key(action->text());
        if (key.isNull()) {
          // An item may go without a key only if every letter and digit of its caption was taken
          // by items before it. A blank caption has none and passes.
          for (QChar c : caption(action)) {
            QVERIFY2(!c.isLetterOrNumber() || taken.contains(c.toLower()), qPrintable(caption(action)));
          }
          continue;
        }
        // Keys come back in lower case, so "Pool" cannot claim "P" once "pool" has it.
        QVERIFY2(!taken.contains(key), qPrintable(caption(action)));
        QVERIFY(key.isLetterOrNumber());
        taken += key;
      }
    }
  }

  void access_key_positions_data() {
    // Positions count from 0 within the caption as stored, and -1 means that the item gets no key.
    // Captions are served in order, so earlier ones choose first.
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("first letters") << QStringList{"Main", "Advice"} << QList<int>{0, 0};
    QTest::newRow("repeated caption") << QStringList{"Print", "Print"} << QList<int>{0, 1};
    QTest::newRow("case counts as one") << QStringList{"pool", "Pool"} << QList<int>{0, 1};
    // "Tiles" takes "t", so in " (t) = 24" the blanks, the signs and the "t" are passed over, and
    // the "2" at index 7 is the first character still free.
    QTest::newRow("skips blanks and signs") << QStringList{"Tiles", " (t) = 24"} << QList<int>{0, 7};
    QTest::newRow("digit") << QStringList{"24 months", "2"} << QList<int>{0, -1};
    // The first caption takes "a" and the second takes "b", which leaves the third with nothing.
    QTest::newRow("nothing left") << QStringList{"ab", "ba", "ab"} << QList<int>{0, 0, -1};
    QTest::newRow("next letter when the first is taken") << QStringList{"Paint", "Pool"} << QList<int>{0, 1};
    QTest::newRow("blank caption") << QStringList{"", "x"} << QList<int>{-1, 0};
  }
  void access_key_positions() {
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, positions);
    const std::vector<int> got = ui::access_key_positions(std::vector<QString>(captions.begin(), captions.end()));
    QCOMPARE(QList<int>(got.begin(), got.end()), positions);
  }

  void action_text_marks_the_key_and_escapes_ampersands() {
    QCOMPARE(ui::action_text("reset", 0), QStringLiteral("&reset"));
    QCOMPARE(ui::action_text("Print", -1), QStringLiteral("Print"));
    // The position refers to the caption before escaping: index 2 of "R&D costs" is the D. The
    // literal "&" is doubled and the mark follows it, which makes three in a row.
    QCOMPARE(ui::action_text("R&D costs", 2), QStringLiteral("R&&&D costs"));
    QCOMPARE(ui::action_text("R&D costs", 4), QStringLiteral("R&&D &costs"));
  }

  // Choosing any advice or about item changes nothing: not the worksheet,
  // not the memo, not the title; it reports nothing and opens nothing.
  void advice_items_do_nothing() {
    uitest::ShownForm shown;
    ui::TForm1& form = shown.form;
    // 50 in cell 3 and 4 in cell 1 make 200 in cell 4. The sheet must hold values, or an item that
    // cleared it would go unnoticed.
    shown.type(3, "50");
    shown.type(1, "4");
    form.memo()->setPlainText("notes");
    std::vector<std::string> before;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) before.push_back(form.sheet().text(cell));
    const QString title = form.windowTitle();
    int triggered = 0;
    for (QAction* action : all_actions(form)) {
      // Openers of submenus are not choices in themselves, and trigger() has no effect on a
      // disabled action, so counting either would spoil the total below.
      if (action->menu() || !action->isEnabled()) continue;
      // These three items are real commands that act on the form or the printer, so they are left
      // out.
      if (QStringList{"reset1", "exit1", "PrinterSetup1"}.contains(action->objectName())) continue;
      action->trigger();
      ++triggered;
    }
    // Work that a triggered item might have queued gets its chance to run before the state is
    // compared.
    QCoreApplication::processEvents();
    // Of the 78 items that open no menu, the three commands and the disabled Print2 are not
    // triggered, which leaves 74.
    QCOMPARE(triggered, 78 - 4);
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      // Cells are numbered from 1 and the saved texts from 0.
      QCOMPARE(form.sheet().text(cell), before[static_cast<std::size_t>(cell - 1)]);
    }
    // This shows that the typed values really reached the sheet, so the comparison above was not
    // between empty cells.
    QCOMPARE(form.sheet().text(4), std::string("200"));
    QCOMPARE(form.memo()->toPlainText(), QStringLiteral("notes"));
    QCOMPARE(form.windowTitle(), title);
    QVERIFY(form.isVisible());
    QVERIFY(shown.reporter.texts.empty());
    QCOMPARE(shown.printer.dialogs_run, 0);
  }

  void commands_run_from_their_items() {
    uitest::ShownForm shown;
    shown.type(3, "50");
    action_named(shown.form, "reset1")->trigger();
    QCOMPARE(shown.form.cell(3)->text(), QString());
    // The form's environment refers to this same Printer object, so setting the flag after the
    // form was built still takes effect. The dialog is a stub that only counts its runs.
    shown.printer.has_default = true;
    action_named(shown.form, "PrinterSetup1")->trigger();
    QCOMPARE(shown.printer.dialogs_run, 1);
  }
};

// As the class lives in a source file, the generated meta-object code must be included after it.
QTEST_MAIN(MenuTest)
#include "menu_test.moc"
