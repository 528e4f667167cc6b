// The window at work: typing computes as the worksheet does, every kind of
// edit reaches the worksheet, failures appear in a message box, and the
// commands reset, exit and Printer Setup.
#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "tests/ui/form_fixture.h"
#include "ui/reporter.h"

namespace {

QAction* action_named(ui::TForm1& form, const QString& name) { return form.findChild<QAction*>(name); }

// Each cell's text in the window equals the worksheet's.
void verify_mirrored(const ui::TForm1& form) {
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
    QCOMPARE(form.cell(cell)->text().toStdString(), form.sheet().text(cell));
  }
}

// What a message box showed before the timer closed it.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  QMessageBox::StandardButton button = QMessageBox::NoButton;
  bool application_modal = false;
};

// Closes every modal window that opens while it lives, recording message boxes.
class ModalCloser {
 public:
  ModalCloser() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      ++modals;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const QList<QAbstractButton*> buttons = box->buttons();
        boxes.push_back({box->windowTitle(), box->text(), box->icon(), static_cast<int>(buttons.size()),
                         buttons.isEmpty() ? QMessageBox::NoButton : box->standardButton(buttons.front()),
                         box->isModal() && box->windowModality() == Qt::ApplicationModal});
        if (!buttons.isEmpty()) buttons.front()->click();
      } else {
        modal->close();
      }
    });
    timer_.start();
  }
  std::vector<SeenBox> boxes;
  int modals = 0;

 private:
  QTimer timer_;
};

// Runs the event loop until something quits it; a watchdog fails it after 10 s.
int run_event_loop_after(const std::function<void()>& action) {
  QTimer::singleShot(0, action);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(10000);
  return QCoreApplication::exec();
}

void commit_input_method_text(QObject* target, const QString& text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QCoreApplication::sendEvent(target, &commit);
}

}  // namespace

class CommandsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The traced keystroke: the window, typed into key by key, ends with the
  // texts that a headless worksheet given the same edits holds.
  void typing_computes_as_the_worksheet() {
    struct Entry {
      int cell;
      const char* keys;
    };
    const Entry entries[] = {{3, "50"},      {5, "1000"}, {2, "5"},    {10, "100"}, {61, "8"},
                             {64, "100000"}, {65, "10"},  {66, "240"}, {1, "4"}};

    uitest::RecordingReporter headless_reporter;
    calc::Application application(headless_reporter);
    engine::Sheet& headless = application.sheet();

    uitest::ShownForm shown;
    for (const Entry& entry : entries) {
      std::string typed;
      for (const char* key = entry.keys; *key != '\0'; ++key) {
        typed += *key;
        headless.user_edit(entry.cell, typed);
      }
      shown.type(entry.cell, entry.keys);
    }
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      QCOMPARE(shown.form.sheet().text(cell), headless.text(cell));
    }
    verify_mirrored(shown.form);
    QCOMPARE(shown.reporter.texts, headless_reporter.texts);
    QCOMPARE(shown.form.cell(70)->text(), QStringLiteral("-8.64"));  // the sheet was filled
  }

  // Typing, deleting, cutting, pasting and undo each reach the worksheet as
  // the field's whole new text; a write by the worksheet does not disturb
  // the cursor of the field being typed in.
  void every_kind_of_edit_reaches_the_worksheet() {
    uitest::ShownForm shown;
    ui::TForm1& form = shown.form;
    shown.type(3, "10");
    QLineEdit* units = form.cell(1);
    shown.type(1, "15");
    QCOMPARE(form.sheet().text(4), std::string("150"));
    QTest::keyClick(units, Qt::Key_Home);
    QTest::keyClicks(units, "2");
    QCOMPARE(units->text(), QStringLiteral("215"));
    QCOMPARE(form.sheet().text(4), std::string("2150"));
    QTest::keyClick(units, Qt::Key_End);
    QTest::keyClick(units, Qt::Key_Backspace);
    QCOMPARE(form.sheet().text(1), std::string("21"));
    QCOMPARE(form.sheet().text(4), std::string("210"));
    verify_mirrored(form);

    units->selectAll();
    units->cut();
    QCOMPARE(form.sheet().text(1), std::string());
    QCOMPARE(form.sheet().text(4), std::string("0"));
    units->paste();
    QCOMPARE(form.sheet().text(1), std::string("21"));
    units->setCursorPosition(0);
    units->paste();
    QCOMPARE(form.sheet().text(1), std::string("2121"));
    QCOMPARE(form.sheet().text(4), std::string("21210"));
    units->undo();
    QCOMPARE(units->text(), QStringLiteral("21"));
    QCOMPARE(form.sheet().text(1), std::string("21"));
    QCOMPARE(form.sheet().text(4), std::string("210"));
    verify_mirrored(form);
    QVERIFY(shown.reporter.texts.empty());
  }

  void read_only_cells_refuse_typing() {
    uitest::ShownForm shown;
    shown.type(3, "10");
    shown.type(1, "3");
    QCOMPARE(shown.form.cell(4)->text(), QStringLiteral("30"));
    shown.type(4, "9");
    QTest::keyClick(shown.form.cell(4), Qt::Key_Backspace);
    QCOMPARE(QApplication::focusWidget(), shown.form.cell(4));
    QCOMPARE(shown.form.cell(4)->text(), QStringLiteral("30"));
    QCOMPARE(shown.form.sheet().text(4), std::string("30"));

    // An edit that reaches the worksheet anyway is refused there, and the
    // field shows the worksheet's text again.
    shown.form.cell(4)->setText(QStringLiteral("99"));
    Q_EMIT shown.form.cell(4)->textEdited(QStringLiteral("99"));
    QCOMPARE(shown.form.cell(4)->text(), QStringLiteral("30"));
    QCOMPARE(shown.form.sheet().text(4), std::string("30"));
  }

  // A failure after the window is shown: a modal message box with the text
  // and its full stop, the error icon, one OK button and the application
  // title; the focus returns to the cell, which keeps what was typed.
  void failure_shows_a_message_box() {
    uitest::RecordingReporter unused;
    uitest::Printer printer;
    ui::Environment environment = uitest::test_environment(unused, printer);
    environment.reporter = nullptr;  // the window's own message boxes
    ui::TForm1 form(environment);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    ModalCloser closer;
    form.cell(1)->setFocus();
    QTest::keyClicks(form.cell(1), "x");
    QCOMPARE(closer.boxes.size(), std::size_t{1});
    const SeenBox& box = closer.boxes.front();
    QCOMPARE(box.text, QStringLiteral("'x' is not a valid floating point value."));
    QCOMPARE(box.title, ui::application_title());
    QCOMPARE(box.title, QStringLiteral("ui_commands_test"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);
    QCOMPARE(box.button, QMessageBox::Ok);
    QVERIFY(box.application_modal);
    QCOMPARE(form.cell(1)->text(), QStringLiteral("x"));
    QCOMPARE(form.sheet().text(1), std::string("x"));
    QTRY_COMPARE(QApplication::focusWidget(), form.cell(1));
    QTest::keyClick(form.cell(1), Qt::Key_Backspace);
    QCOMPARE(form.sheet().text(1), std::string());
    QCOMPARE(closer.boxes.size(), std::size_t{1});
  }

  // An input method's text goes, as the platform's input context sends it,
  // to the application's focus object. While a failure's box is open it
  // reaches no cell: neither the text committed as the box opens nor the
  // text composed and committed once the window manager has given the window
  // behind the box its focus again. The cell keeps its text, and no second
  // box opens inside the first.
  void input_method_text_waits_for_the_box() {
    uitest::RecordingReporter unused;
    uitest::Printer printer;
    ui::Environment environment = uitest::test_environment(unused, printer);
    environment.reporter = nullptr;  // the window's own message boxes
    ui::TForm1 form(environment);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QLineEdit* units = form.cell(1);
    units->setFocus();
    QTest::keyClicks(units, "4");

    QStringList texts;
    int most_open = 0;
    bool close = false;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      int open = 0;
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box == nullptr || !box->isVisible()) continue;
        ++open;
        if (!texts.contains(box->text())) texts.append(box->text());
      }
      most_open = std::max(most_open, open);
      if (close && QApplication::activeModalWidget() != nullptr) QApplication::activeModalWidget()->close();
    });
    watcher.start();

    QPointer<QObject> target_behind;
    QTimer::singleShot(100, [&] {
      // Wherever the input context sends text now that the box is open.
      commit_input_method_text(QGuiApplication::focusObject(), QStringLiteral("z"));
      form.windowHandle()->requestActivate();
      QTimer::singleShot(100, [&] {
        target_behind = QGuiApplication::focusObject();
        close = true;
        QInputMethodEvent composing(QStringLiteral("z"), {});
        QCoreApplication::sendEvent(target_behind, &composing);
        commit_input_method_text(target_behind, QStringLiteral("zz"));
      });
    });
    commit_input_method_text(QGuiApplication::focusObject(), QStringLiteral("x"));

    QCOMPARE(target_behind.data(), static_cast<QObject*>(units));
    QCOMPARE(texts, QStringList{QStringLiteral("'4x' is not a valid floating point value.")});
    QCOMPARE(most_open, 1);
    QCOMPARE(units->text(), QStringLiteral("4x"));
    QCOMPARE(form.sheet().text(1), std::string("4x"));
    // With the box closed the input method types again.
    QTRY_COMPARE(QGuiApplication::focusObject(), static_cast<QObject*>(units));
    QTest::keyClick(units, Qt::Key_Backspace);
    commit_input_method_text(QGuiApplication::focusObject(), QStringLiteral("2"));
    QCOMPARE(form.sheet().text(1), std::string("42"));
  }

  // Failures reported while a box is open wait for it and open their boxes
  // one after another, in order, never one inside another.
  void failures_during_a_box_follow_it() {
    uitest::ShownForm shown;
    ui::MessageBoxReporter reporter(&shown.form);
    std::vector<QString> order;
    int most_open = 0;
    QTimer closer;
    closer.setInterval(20);
    bool reported = false;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      int open = 0;
      for (QWidget* window : QApplication::topLevelWidgets()) {
        open += qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible() ? 1 : 0;
      }
      most_open = std::max(most_open, open);
      if (!reported) {
        reported = true;
        reporter.report("second.");
        reporter.report("third.");
        return;
      }
      order.push_back(box->text());
      box->buttons().front()->click();
    });
    closer.start();
    reporter.report("first.");
    QCOMPARE(order, (std::vector<QString>{"first.", "second.", "third."}));
    QCOMPARE(most_open, 1);
  }

  // Every box shows one and the same OK icon, drawn as the style's own: a
  // box with an icon of its own each time would leave what it drew in Qt's
  // pixmap cache, about 2 kB a box, until the cache is full.
  void boxes_share_their_ok_icon() {
    // Buttons with icons, as the desktops' themes have them (offscreen has
    // no theme, and its buttons none).
    class ButtonsWithIcons final : public QProxyStyle {
     public:
      ButtonsWithIcons() : QProxyStyle(QStringLiteral("Fusion")) {}
      int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                    QStyleHintReturn* answer) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, answer);
      }
    };
    const QString before = QApplication::style()->name();
    QApplication::setStyle(new ButtonsWithIcons);
    const auto restore = qScopeGuard([&before] { QApplication::setStyle(before); });
    uitest::ShownForm shown;
    ui::MessageBoxReporter reporter(&shown.form);
    std::vector<qint64> icons;
    QImage drawn;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      (void)box->grab();  // drawn, as a shown box is
      icons.push_back(ok->icon().cacheKey());
      drawn = ok->icon().pixmap(16).toImage();
      ok->click();
    });
    closer.start();
    for (const char* text : {"first.", "second.", "third."}) reporter.report(text);
    QCOMPARE(icons.size(), std::size_t{3});
    QCOMPARE(icons[1], icons[0]);
    QCOMPARE(icons[2], icons[0]);
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn, QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
  }

  // The window system may give a message box any size (a compositor's
  // maximise or full screen): the box takes it, its contents centred, and
  // keeps it when it lays itself out again (a desktop's new font, say);
  // back to normal it returns to its own size.
  void message_box_takes_any_size() {
    uitest::ShownForm shown;
    ui::MessageBoxReporter reporter(&shown.form);
    QSize natural;
    QSize maximised;
    QPoint off_centre(-1, -1);
    QSize after_relayout;
    QSize restored;
    QTimer::singleShot(100, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      natural = box->size();
      box->setWindowState(Qt::WindowMaximized);
      QTest::qWait(100);
      maximised = box->frameGeometry().size();
      QRect contents;
      for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && child->objectName() != QLatin1String("TitleBar")) contents |= child->geometry();
      }
      off_centre = QPoint(qAbs(contents.center().x() - box->rect().center().x()),
                          qAbs(contents.center().y() - box->rect().center().y()));
      QFont larger = box->font();  // a new face lays the box out again
      larger.setPixelSize(20);
      box->setFont(larger);
      QTest::qWait(100);
      after_relayout = box->frameGeometry().size();
      box->setWindowState(Qt::WindowNoState);
      QTest::qWait(100);
      restored = box->size();
      box->buttons().front()->click();
    });
    reporter.report("A message.");
    QCOMPARE(maximised, QGuiApplication::primaryScreen()->availableGeometry().size());
    QVERIFY2(off_centre.x() <= 20 && off_centre.y() <= 20,
             qPrintable(QStringLiteral("%1,%2").arg(off_centre.x()).arg(off_centre.y())));
    QCOMPARE(after_relayout, maximised);
    QVERIFY(restored.width() < maximised.width() && restored.height() < maximised.height());
    QVERIFY(natural.isValid());
  }

  void reset_empties_the_cells_and_keeps_title_and_memo() {
    uitest::ShownForm shown;
    ui::TForm1& form = shown.form;
    shown.type(3, "50");
    shown.type(5, "1000");
    shown.type(1, "4");
    shown.type(9, "open");
    form.memo()->setPlainText("Owner: someone");
    const QString title = form.windowTitle();
    action_named(form, "reset1")->trigger();
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      QVERIFY2(form.sheet().text(cell).empty(), qPrintable(form.cell(cell)->objectName()));
    }
    verify_mirrored(form);
    QCOMPARE(form.windowTitle(), title);
    QCOMPARE(form.memo()->toPlainText(), QStringLiteral("Owner: someone"));
    QVERIFY(shown.reporter.texts.empty());
  }

  // A handler that fails during reset is reported, and the reset goes on
  // through all 71 cells of both passes.
  void reset_goes_on_after_a_failure() {
    uitest::ShownForm shown;
    ui::TForm1& form = shown.form;
    shown.type(1, "4");
    shown.type(12, "x");
    shown.reporter.texts.clear();
    form.reset1Click();
    QVERIFY(!shown.reporter.texts.empty());
    QCOMPARE(shown.reporter.texts.front(), std::string("'x' is not a valid floating point value."));
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      QVERIFY2(form.sheet().text(cell).empty(), qPrintable(form.cell(cell)->objectName()));
    }
    verify_mirrored(form);
  }

  // "exit", the "exit" button and the close box each end the event loop at
  // once, with notes in the memo and without a question.
  void exit_ends_the_program_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("menu") << "menu";
    QTest::newRow("button") << "button";
    QTest::newRow("close box") << "close";
  }
  void exit_ends_the_program() {
    QFETCH(QString, way);
    uitest::ShownForm shown;
    ui::TForm1& form = shown.form;
    form.memo()->setPlainText("unsaved notes");
    shown.type(3, "50");
    ModalCloser closer;
    const int code = run_event_loop_after([&] {
      if (way == "menu") action_named(form, "exit1")->trigger();
      if (way == "button") QTest::mouseClick(form.exit_button(), Qt::LeftButton);
      if (way == "close") form.close();
    });
    QCOMPARE(code, 0);
    QCOMPARE(closer.modals, 0);
  }

  void exit_command_returns_at_once() {
    uitest::ShownForm shown;
    bool returned_visible = false;
    const int code = run_event_loop_after([&] {
      shown.form.exit1Click();
      returned_visible = shown.form.isVisible();
    });
    QCOMPARE(code, 0);
    QVERIFY(returned_visible);
  }

  void printer_setup_data() {
    QTest::addColumn<bool>("has_default");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("default printer") << true << 1 << QStringList{};
    QTest::newRow("no default printer") << false << 0 << QStringList{"There is no default printer currently selected."};
  }
  void printer_setup() {
    QFETCH(bool, has_default);
    QFETCH(int, dialogs);
    QFETCH(QStringList, reports);
    uitest::ShownForm shown;
    shown.type(3, "50");
    shown.printer.has_default = has_default;
    action_named(shown.form, "PrinterSetup1")->trigger();
    action_named(shown.form, "PrinterSetup1")->trigger();
    QCOMPARE(shown.printer.dialogs_run, 2 * dialogs);
    QStringList seen;
    for (const std::string& text : shown.reporter.texts) seen << QString::fromStdString(text);
    QCOMPARE(seen, reports + reports);
    QCOMPARE(shown.form.sheet().text(3), std::string("50"));
  }

  // The desktop's own printer check and dialog: with a default printer the
  // modal dialog opens (closed here at once), without one only the message.
  void printer_setup_on_this_desktop() {
    uitest::RecordingReporter reporter;
    ui::Environment environment = ui::Environment::desktop();
    environment.reporter = &reporter;
    ui::TForm1 form(environment);
    form.show();
    const bool has_default = environment.has_default_printer();
    ModalCloser closer;
    form.PrinterSetup1Click();
    if (has_default) {
      QCOMPARE(closer.modals, 1);
      QVERIFY(reporter.texts.empty());
    } else {
      QCOMPARE(closer.modals, 0);
      QCOMPARE(reporter.texts, std::vector<std::string>{"There is no default printer currently selected."});
    }
  }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
