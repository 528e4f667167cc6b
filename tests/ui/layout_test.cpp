// The window's layout: controls in their places, read-only flags, stacking,
// the fixed client area, labels that are not clipped, the tab cycle.
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "catalogue/layout.h"
#include "engine/cells.h"
#include "tests/ui/form_fixture.h"
#include "ui/title_bar.h"

namespace {

// The table's rectangles hold left, top, width and height, the same order as QRect's four-number
// constructor, so no corner arithmetic is needed.
QRect qrect(const catalogue::Rect& r) { return {r.left, r.top, r.width, r.height}; }

// A string_view need not end in a null character, so the length is passed along with the pointer.
QString qname(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

// The window position of a widget inside the client area.
QRect in_window(const ui::TForm1& form, const QWidget* widget) {
  // mapTo() adds up the offsets of the parents between the widget and the client area, so a
  // control inside a group box can be compared with one that lies directly in the window. The
  // client area must be an ancestor of the widget.
  return {widget->mapTo(form.client(), QPoint(0, 0)), widget->size()};
}

}  // namespace

// Each slot builds its own ShownForm, so typed text, focus and window size do not carry over from
// one test to the next. A failed QCOMPARE or QVERIFY returns from its slot at once, which means a
// loop stops at the first control that is wrong.
class LayoutTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void every_cell_stands_where_the_table_puts_it() {
    uitest::ShownForm shown;
    int read_only = 0;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      const catalogue::Control& entry = catalogue::cell_control(cell);
      QLineEdit* edit = shown.form.cell(cell);
      const QString name = QString::fromStdString(engine::cell_name(cell));
      QCOMPARE(edit->objectName(), name);
      // Box 0 means the control lies directly in the client area; any other number names the group
      // box, so 3 gives "GroupBox3".
      const QString parent = entry.box == 0 ? QStringLiteral("client") : QStringLiteral("GroupBox%1").arg(entry.box);
      QCOMPARE(edit->parentWidget()->objectName(), parent);
      // geometry() is relative to the parent widget, so for a cell in a box the table's rectangle
      // is measured from that box and not from the window.
      QCOMPARE(edit->geometry(), qrect(entry.rect));
      QCOMPARE(edit->height(), 21);
      QCOMPARE(edit->isReadOnly(), engine::cell_read_only(cell));
      QVERIFY2(edit->isEnabled() && edit->isVisible(), qPrintable(name));
      // The policy may also hold the click and wheel bits, so only the Tab bit is compared.
      // Read-only cells must have it too, since they are stops in the tab cycle.
      QCOMPARE(edit->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
      read_only += edit->isReadOnly() ? 1 : 0;
    }
    // The loop compares each flag with the engine's; this total also catches a change that the
    // engine and the window make together.
    QCOMPARE(read_only, 32);
  }

  // The "no. of units" column: Edit1, Edit12 and Edit13 belong to the window
  // yet line up with Edit14 in box 1, and are drawn above the box.
  void units_column_lies_over_box_1() {
    uitest::ShownForm shown;
    const ui::TForm1& form = shown.form;
    QCOMPARE(in_window(form, form.cell(14)), QRect(98, 138, 41, 21));
    for (int cell : {1, 12, 13}) {
      QCOMPARE(form.cell(cell)->parentWidget(), form.client());
      QCOMPARE(in_window(form, form.cell(cell)).left(), 98);
      // childAt() returns the topmost widget at a point, so the cell is found only when it is
      // stacked above GroupBox1, which covers the same area. Qt draws later siblings over earlier
      // ones, so creating the box after these cells would hide them.
      QCOMPARE(form.client()->childAt(in_window(form, form.cell(cell)).center()), form.cell(cell));
    }
  }

  void window_children_in_creation_order() {
    uitest::ShownForm shown;
    QStringList order;
    // children() keeps the order in which the children were added, and that is also the stacking
    // order from bottom to top. Only direct children are listed, so controls inside the boxes do
    // not appear, and objects that are not widgets are skipped.
    for (QObject* child : shown.form.client()->children()) {
      if (child->isWidgetType()) order << child->objectName();
    }
    QCOMPARE(order, QStringList({"Label27", "GroupBox1", "Edit1", "Button1", "Edit12", "Edit13", "GroupBox2", "Edit55",
                                 "GroupBox3", "GroupBox4", "GroupBox5", "GroupBox6", "Memo1"}));
  }

  void client_area_is_fixed_without_maximise() {
    uitest::ShownForm shown;
    ui::TForm1& form = shown.form;
    QCOMPARE(catalogue::client_rect(), (catalogue::Rect{0, 0, 909, 645}));
    QCOMPARE(form.client()->size(), QSize(909, 645));
    QVERIFY(form.client()->geometry().top() >= form.menuWidget()->geometry().bottom());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    // Off Wayland the window system draws the title bar, none of the window's.
    QVERIFY(!ui::TitleBar::qt_draws_decoration());
    QVERIFY(form.title_bar() == nullptr && form.findChild<ui::TitleBar*>() == nullptr);
    QVERIFY(!(form.windowFlags() & Qt::FramelessWindowHint));
    QCOMPARE(form.contentsMargins(), QMargins());
    QCOMPARE(form.menuWidget()->geometry().top(), 0);
    // Equal minimum and maximum sizes are what fix the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const QSize before = form.size();
    // resize() is clamped to those limits, so asking for 300 by 200 pixels more must leave both
    // the window and its 909 by 645 client area as they were.
    form.resize(before + QSize(300, 200));
    QCOMPARE(form.size(), before);
    QCOMPARE(form.client()->size(), QSize(909, 645));
  }

  void group_boxes_stand_where_the_table_puts_them() {
    uitest::ShownForm shown;
    int boxes = 0;
    for (const catalogue::Control& control : catalogue::controls()) {
      if (control.kind != catalogue::ControlKind::GroupBox) continue;
      ++boxes;
      const QString name = QString::fromUtf8(control.name.data(), static_cast<qsizetype>(control.name.size()));
      auto* box = shown.form.client()->findChild<QGroupBox*>(name);
      QVERIFY2(box != nullptr, qPrintable(name));
      // findChild() searches all levels, so the parent is checked separately to make sure that the
      // box is not nested in another one.
      QCOMPARE(box->parentWidget(), shown.form.client());
      QCOMPARE(box->title(), QString::fromStdString(catalogue::displayed_caption(control.caption)));
      QCOMPARE(box->geometry(), qrect(control.rect));
      // A box that took the focus would add a stop to the tab cycle.
      QCOMPARE(box->focusPolicy(), Qt::NoFocus);
    }
    // Counting the boxes keeps the test from passing when the loop has matched too few table
    // entries.
    QCOMPARE(boxes, 6);
  }

  void labels_show_their_captions() {
    uitest::ShownForm shown;
    auto label = [&](const char* name) { return shown.form.client()->findChild<QLabel*>(name); };
    QCOMPARE(label("Label17")->text(), QStringLiteral("Repairs&Maintenance"));
    // QLabel treats "&" as a shortcut mark only when it has a buddy. Without one the ampersand in
    // "Repairs&Maintenance" is drawn as it stands.
    QVERIFY(label("Label17")->buddy() == nullptr);
    QCOMPARE(label("Label27")->text(), QStringLiteral("Total expenses/year"));
    QCOMPARE(label("Label16")->text(), QStringLiteral("TOTAL"));
    QCOMPARE(label("Label30")->text(), QStringLiteral("- expenses"));
    // Label1 stands for the ordinary text size. pixelSize() gives -1 for a font set in points, so
    // the comparison below has meaning only while the fonts are set in pixels. With 11 here, a
    // large label would need at least 16.
    const int window_size = label("Label1")->font().pixelSize();
    for (const char* large : {"Label27", "Label8", "Label13", "Label14", "Label15", "Label16", "Label34"}) {
      QVERIFY2(label(large)->font().pixelSize() > window_size + 4, large);
    }
    QVERIFY(label("Label34")->font().bold());
    QVERIFY(!label("Label27")->font().bold());
  }

  // Every label sized to its caption stays inside its parent and clear of
  // every other control, so nothing of its text is clipped or covered.
  void labels_are_not_clipped() {
    uitest::ShownForm shown;
    const ui::TForm1& form = shown.form;
    QList<QWidget*> others;
    for (QWidget* widget : form.client()->findChildren<QWidget*>()) {
      // A widget wholly outside its parent's area is never drawn and so cannot cover a label;
      // Label26 is placed like that.
      const bool clipped_away = !QRect(QPoint(0, 0), widget->parentWidget()->size()).intersects(widget->geometry());
      // Group boxes are left out because the labels inside them necessarily overlap them. The
      // lookup in the table drops the helper widgets that Qt creates itself, such as the memo's
      // viewport and scroll bars.
      if (!qobject_cast<QGroupBox*>(widget) && !clipped_away &&
          catalogue::find_control(widget->objectName().toStdString())) {
        others << widget;
      }
    }
    for (const catalogue::Control& control : catalogue::controls()) {
      if (control.kind != catalogue::ControlKind::Label || control.caption.empty()) continue;
      const QString name = qname(control.name);
      auto* label = form.client()->findChild<QLabel*>(name);
      // Only the position comes from the table; the size must be the label's own hint, which
      // follows from its font and caption.
      QCOMPARE(label->pos(), QPoint(control.rect.left, control.rect.top));
      QCOMPARE(label->size(), label->sizeHint());
      QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), qPrintable(name));
      // Two pixels on each side are kept free for the box's edge: a parent of 100 by 50 leaves an
      // area of 96 by 46 that starts at (2, 2).
      const QRect inside = QRect(QPoint(0, 0), label->parentWidget()->size()).adjusted(2, 2, -2, -2);
      // The margin applies to labels in a box; those lying directly in the client area are held
      // only to the overlap check.
      QVERIFY2(control.box == 0 || inside.contains(label->geometry()), qPrintable(name));
      // The label and the other controls may have different parents, so both are brought into
      // window coordinates before they are intersected.
      const QRect placed = in_window(form, label);
      for (QWidget* other : others) {
        if (other == label) continue;
        QVERIFY2(!placed.intersects(in_window(form, other)), qPrintable(name + " overlaps " + other->objectName()));
      }
    }
  }

  void label_26_is_not_visible() {
    uitest::ShownForm shown;
    auto* label = shown.form.client()->findChild<QLabel*>("Label26");
    QVERIFY(label->text().isEmpty());
    // isVisible() would not show this, since it stays true for a shown widget that lies outside
    // its parent's area.
    QVERIFY(!QRect(QPoint(0, 0), label->parentWidget()->size()).intersects(label->geometry()));
  }

  void memo_and_exit_button() {
    uitest::ShownForm shown;
    QPlainTextEdit* memo = shown.form.memo();
    QCOMPARE(memo->objectName(), QStringLiteral("Memo1"));
    QCOMPARE(memo->geometry(), QRect(26, 586, 553, 49));
    QCOMPARE(memo->toPlainText(), QStringLiteral("User's Notes - Estate name, Owner's particulars etc...."));
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    memo->setFocus();
    // The cursor starts at the beginning of the preset text, so without Ctrl+End the new line
    // would land in front of it.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "second line");
    QCOMPARE(memo->toPlainText(),
             QStringLiteral("User's Notes - Estate name, Owner's particulars etc....\nsecond line"));

    QPushButton* button = shown.form.exit_button();
    QCOMPARE(button->objectName(), QStringLiteral("Button1"));
    QCOMPARE(button->text(), QStringLiteral("exit"));
    QCOMPARE(button->geometry(), QRect(362, 530, 75, 25));
    // With neither flag set, Return pressed in another control has no default button to trigger.
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
  }

  // Tab walks the whole cycle from the initial focus in Edit3 and wraps;
  // Shift+Tab walks it backwards.
  void tab_cycle() {
    // The order is written out by hand so that it does not depend on the table: 71 cells, the
    // button and the memo make 73 stops.
    const QStringList cycle = {
        "Edit3",  "Edit4",  "Edit5",  "Edit6",  "Edit7",  "Edit2",  "Edit8",  "Edit9",  "Edit11", "Edit14", "Edit15",
        "Edit16", "Edit17", "Edit18", "Edit20", "Edit21", "Edit22", "Edit23", "Edit24", "Edit25", "Edit26", "Edit28",
        "Edit29", "Edit30", "Edit32", "Edit33", "Edit34", "Edit35", "Edit36", "Edit37", "Edit38", "Edit39", "Edit40",
        "Edit41", "Edit42", "Edit44", "Edit45", "Edit46", "Edit47", "Edit48", "Edit49", "Edit50", "Edit1",  "Button1",
        "Edit12", "Edit13", "Edit10", "Edit19", "Edit27", "Edit31", "Edit43", "Edit51", "Edit52", "Edit53", "Edit54",
        "Edit55", "Edit56", "Edit57", "Edit58", "Edit59", "Edit60", "Edit61", "Edit62", "Edit63", "Edit64", "Edit65",
        "Edit66", "Edit67", "Edit68", "Edit71", "Edit69", "Edit70", "Memo1"};
    QStringList derived;
    for (std::string_view name : catalogue::tab_cycle()) derived << qname(name);
    // The table's order is checked before any key is sent, so a failure further down points to the
    // window's focus handling.
    QCOMPARE(derived, cycle);

    uitest::ShownForm shown;
    auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    QCOMPARE(focused(), QStringLiteral("Edit3"));
    QStringList forward{focused()};
    for (int i = 0; i < cycle.size(); ++i) {
      // The key goes to whichever widget has the focus now. The memo must pass Tab on as well; a
      // plain text editor that kept it would insert a tab character and stop the walk there.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      forward << focused();
    }
    // The starting cell plus 73 key presses gives 74 names, the last of which is Edit3 again.
    QCOMPARE(forward, cycle + QStringList{"Edit3"});
    QStringList backward{focused()};
    for (int i = 0; i < cycle.size(); ++i) {
      // Qt reports Shift+Tab as Key_Backtab with the Shift modifier. The forward walk has ended on
      // Edit3, so this one starts from there too.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      backward << focused();
    }
    QStringList reversed(cycle.rbegin(), cycle.rend());
    // The reversed list runs from Memo1 down to Edit3, so putting the starting Edit3 in front
    // gives the same 74 entries.
    QCOMPARE(backward, QStringList{"Edit3"} + reversed);
  }

  void cells_carry_distinct_accessible_names() {
    uitest::ShownForm shown;
    // This switch belongs to the whole process and is not turned back, so it stays on for any test
    // that runs after this one.
    QAccessible::setActive(true);  // assistive technology starts listening
    QSet<QString> names;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      names.insert(shown.form.cell(cell)->accessibleName());
    }
    // A set drops duplicates, so its size reaches the number of cells only when no two names are
    // equal.
    QCOMPARE(names.size(), engine::kCellCount);
    // Cells in a table are named by column and row, while cells standing alone carry just the text
    // of their caption.
    QCOMPARE(shown.form.cell(3)->accessibleName(), QStringLiteral("sq m./unit, row 1"));
    QCOMPARE(shown.form.cell(13)->accessibleName(), QStringLiteral("no. of units, row 3"));
    QCOMPARE(shown.form.cell(47)->accessibleName(), QStringLiteral("Total rent/year, row TOTAL"));
    QCOMPARE(shown.form.cell(10)->accessibleName(), QStringLiteral("Repairs&Maintenance"));
    QCOMPARE(shown.form.cell(55)->accessibleName(), QStringLiteral("Total expenses/year"));
    QCOMPARE(shown.form.cell(71)->accessibleName(), QStringLiteral("Payback / year"));
  }
};

// The class is defined in a source file and not in a header, so its generated meta-object code has
// to be included here, after the class.
QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
