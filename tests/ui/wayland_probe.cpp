// The calculator on a real Wayland compositor (run by tests/ui/wayland.sh
// under a headless weston): the window opens as the program starts it, with
// its title and its natural size; a failure's message box appears on the
// compositor and closes; and whatever size and state the compositor gives
// the window (maximised, full screen, a size of its choosing) the window
// takes it, the worksheet stays as it is and typing still computes.
//
// The states are asked for as the decoration's maximise button and a
// compositor's key bindings ask for them, through the window's states
// (xdg_toplevel set_maximized / set_fullscreen); weston answers with a
// configure of its own size, which the window must acknowledge at that size
// or the compositor ends the connection.
//
// weston draws no decoration: Qt would draw its own, with a maximise button,
// and the window draws its own title bar instead (ui/title_bar.h).
//
// On a weston nested in Xvfb, for a real seat, the keys typed on the X
// server's keyboard reach the window as a user's would (ui.wayland_seat).
#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <sys/types.h>

#include "ui/app.h"
#include "ui/reporter.h"
#include "ui/title_bar.h"

class WaylandProbe : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }

  void window_and_message_box() {
    const auto form = ui::start_application();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->windowHandle()->isExposed());
    QVERIFY(form->windowTitle().startsWith(QStringLiteral("Calculator: Real Estate buying for rental purposes  ")));
    QCOMPARE(form->windowHandle()->title(), form->windowTitle());
    QCOMPARE(form->client()->size(), QSize(909, 645));
    // The headless output is 1280 x 800: the window has its natural size,
    // with nothing to scroll.
    auto* area = qobject_cast<QScrollArea*>(form->centralWidget());
    QVERIFY(area != nullptr);
    QCOMPARE(area->viewport()->size(), QSize(909, 645));
    QVERIFY(!area->verticalScrollBar()->isVisible() && !area->horizontalScrollBar()->isVisible());

    // A text that is not a number: the message box opens on the compositor
    // and is closed from a timer once it is exposed.
    QString shown;
    bool exposed = false;
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box->windowHandle() == nullptr || !box->windowHandle()->isExposed()) return;
      exposed = true;
      shown = box->windowTitle() + " | " + box->text();
      box->button(QMessageBox::Ok)->click();
    });
    closer.start();
    QTimer guard;  // ends a box that never became exposed, so the test fails instead of hanging
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(10000);
    form->cell(10)->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(form->cell(10), "x");
    closer.stop();
    QVERIFY(exposed);
    QCOMPARE(shown, ui::application_title() + " | 'x' is not a valid floating point value.");
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(form->cell(10)->text(), QStringLiteral("x"));
  }

  // Qt draws no decoration (no frame margins); the window's own title bar
  // has its title, a minimise and a close button and nothing else, at the
  // top of the window above the menu bar, and the worksheet keeps its size
  // below them. A double click on the title changes nothing.
  void own_title_bar() {
    QVERIFY(ui::TitleBar::qt_draws_decoration());
    const auto form = ui::start_application();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->windowHandle()->frameMargins(), QMargins());
    const ui::TitleBar* bar = form->title_bar();
    QVERIFY(bar != nullptr && bar->isVisible());
    QCOMPARE(bar->title()->text(), form->windowTitle());
    QCOMPARE(bar->geometry(), QRect(0, 0, form->width(), bar->height()));
    QVERIFY(bar->height() >= bar->title()->fontMetrics().height());
    QCOMPARE(form->menuWidget()->geometry().top(), bar->height());
    QStringList buttons;
    for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
      if (button->isVisible()) buttons << button->accessibleName();
    }
    QCOMPARE(buttons, QStringList({"Minimise", "Close"}));  // Restore only while maximised or full screen
    // The bar in a shade of the window's colour, not the selection's, and
    // the title in the window's text colour; a thin frame round the window.
    const QImage drawn = const_cast<ui::TitleBar*>(bar)->grab().toImage();
    const QColor bar_colour = drawn.pixelColor(bar->title()->geometry().right() - 2, 2);
    QVERIFY(bar_colour != form->palette().color(QPalette::Highlight));
    QVERIFY(qAbs(bar_colour.value() - form->palette().color(QPalette::Window).value()) <= 40);
    QCOMPARE(bar->title()->palette().color(QPalette::WindowText), form->palette().color(QPalette::WindowText));
    const auto* frame = form->findChild<QWidget*>(QStringLiteral("WindowFrame"));
    QVERIFY(frame != nullptr && frame->isVisible());
    QCOMPARE(frame->geometry(), form->rect());
    QCOMPARE(form->grab().toImage().pixelColor(form->width() / 2, form->height() - 1).rgb(),
             form->palette().color(QPalette::Shadow).rgb());

    // A right click opens the window menu.
    QStringList items;
    QTimer::singleShot(200, this, [&items] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (const QAction* action : menu->actions()) {
          if (!action->isSeparator()) items << action->text();
        }
        menu->close();
      }
    });
    QContextMenuEvent right_click(QContextMenuEvent::Mouse, bar->title()->geometry().center(),
                                  bar->mapToGlobal(bar->title()->geometry().center()));
    QCoreApplication::sendEvent(const_cast<ui::TitleBar*>(bar), &right_click);
    QCOMPARE(items, QStringList({"Minimise", "Move", "Close"}));
    QCOMPARE(form->client()->size(), QSize(909, 645));
    QCOMPARE(form->size(), QSize(909, bar->height() + form->menuWidget()->height() + 645));

    QTest::mouseDClick(const_cast<ui::TitleBar*>(bar), Qt::LeftButton, {}, bar->title()->geometry().center());
    QTest::qWait(200);
    QCOMPARE(form->windowState(), Qt::WindowNoState);
    QCOMPARE(form->windowHandle()->windowStates(), Qt::WindowNoState);
    check_worksheet(*form, false);
  }

  // Close closes the window as the compositor's close does, through the
  // window's close event; minimise asks for the minimised state.
  void title_bar_buttons() {
    const auto form = ui::start_application();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->title_bar() != nullptr);
    QTest::mouseClick(form->title_bar()->minimise_button(), Qt::LeftButton);
    QVERIFY(form->windowState().testFlag(Qt::WindowMinimized));

    int close_events = 0;
    CloseCounter counter(close_events);
    form->installEventFilter(&counter);
    QTest::mouseClick(form->title_bar()->close_button(), Qt::LeftButton);
    QCOMPARE(close_events, 1);
    QVERIFY(!form->isVisible());
  }

  // A failure's message box, of a fixed size, would end the program if it
  // were maximised (the compositor configures the output's size): it draws
  // its own title bar, with its title and a close button only, and its
  // close button closes it.
  void message_box_title_bar() {
    const auto form = ui::start_application();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QMargins margins(-1, -1, -1, -1);
    QString title;
    QStringList buttons;
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box->windowHandle() == nullptr || !box->windowHandle()->isExposed()) return;
      closer.stop();
      margins = box->windowHandle()->frameMargins();
      const auto* bar = box->findChild<ui::TitleBar*>();
      if (bar == nullptr) {
        box->close();
        return;
      }
      title = bar->title()->text();
      for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) buttons << button->accessibleName();
      }
      if (bar->close_button() != nullptr) QTest::mouseClick(bar->close_button(), Qt::LeftButton);
    });
    closer.start();
    QTimer guard;  // ends a box that stays, so the test fails instead of hanging
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(10000);
    ui::MessageBoxReporter(form.get()).report("A message.");
    QVERIFY(guard.isActive());
    QCOMPARE(margins, QMargins());
    QCOMPARE(title, ui::application_title());
    QCOMPARE(buttons, QStringList({"Close"}));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    check_worksheet(*form, false);
  }

  // The compositor maximises the open message box, or makes it full screen
  // (weston's key bindings do, whatever buttons the box shows): the box takes
  // the size weston configures, its contents centred, the connection stays
  // and the worksheet keeps what was typed.
  void message_box_in_any_state_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("maximised") << int(Qt::WindowMaximized);
    QTest::newRow("full screen") << int(Qt::WindowFullScreen);
  }
  void message_box_in_any_state() {
    QFETCH(int, state);
    const auto form = ui::start_application();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->cell(3)->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(form->cell(3), "50");
    form->cell(1)->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(form->cell(1), "4");

    QSize natural;
    QSize taken;
    QPoint off_centre(-1, -1);
    bool exposed_after = false;
    bool restore_shown = false;
    int step = 0;
    QTimer driver;
    driver.setInterval(50);
    connect(&driver, &QTimer::timeout, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box->windowHandle() == nullptr || !box->windowHandle()->isExposed()) return;
      if (step == 0) {
        natural = box->size();
        box->windowHandle()->setWindowStates(Qt::WindowStates::fromInt(static_cast<Qt::WindowStates::Int>(state)));
        step = 1;
      } else if (step < 20 && box->size() == natural) {
        ++step;  // waits for the compositor's configure
      } else {
        QTest::qWait(300);  // a mismatched surface would end the connection by now
        taken = box->size();
        exposed_after = box->windowHandle()->isExposed();
        const auto* bar = box->findChild<ui::TitleBar*>();
        restore_shown = bar != nullptr && bar->restore_button()->isVisible();
        const QRect label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->geometry();
        const QAbstractButton* ok = box->button(QMessageBox::Ok);
        const QRect button(ok->mapTo(box, QPoint(0, 0)), ok->size());
        const QRect contents = label | button;
        off_centre = QPoint(qAbs(contents.center().x() - box->rect().center().x()),
                            qAbs(contents.center().y() - box->rect().center().y()));
        driver.stop();
        box->button(QMessageBox::Ok)->click();
      }
    });
    driver.start();
    QTimer guard;  // ends a box that stays, so the test fails instead of hanging
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(15000);
    QTest::keyClicks(form->cell(1), "x");
    QVERIFY(guard.isActive());
    QVERIFY(exposed_after);
    QVERIFY(restore_shown);  // its own title bar offers the way back
    QVERIFY2(taken.width() > natural.width() && taken.height() > natural.height(),
             qPrintable(QStringLiteral("%1x%2").arg(taken.width()).arg(taken.height())));
    QVERIFY2(off_centre.x() <= 40 && off_centre.y() <= 40,
             qPrintable(QStringLiteral("%1,%2").arg(off_centre.x()).arg(off_centre.y())));
    QTest::qWait(300);
    QVERIFY(form->windowHandle()->isExposed());
    QCOMPARE(form->cell(1)->text(), QStringLiteral("4x"));
    QCOMPARE(form->cell(3)->text(), QStringLiteral("50"));
    check_worksheet(*form, false);
  }

  // An input method's text while a failure's box is open. weston's input
  // method (tests/ui/input_method_client.c, started when wayland.sh runs with
  // BRACKWOOD_WAYLAND_INPUT_METHOD) composes a letter in a number cell, as a
  // tap on an on-screen keyboard does; Tab moves on, Qt commits the composed
  // letter and the failure's box opens. As the focus moves to the box Qt
  // commits the composed text once more, to the cell behind the box, and
  // taps while the box is open compose on. Exactly one box opens, the cell
  // keeps its text, and the memory stays flat (a box inside each box would
  // take hundreds of megabytes within seconds).
  void input_method_text_while_a_box_is_open() {
    if (!qEnvironmentVariableIsSet("BRACKWOOD_WAYLAND_INPUT_METHOD")) {
      QSKIP("runs with an input method only (ui.wayland_input_method)");
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QFile pid_file(runtime + QStringLiteral("/brackwood-input-method.pid"));
    QTRY_VERIFY(pid_file.exists() && pid_file.size() > 0);
    QVERIFY(pid_file.open(QIODevice::ReadOnly));
    const pid_t input_method = static_cast<pid_t>(pid_file.readAll().trimmed().toLong());
    QVERIFY(input_method > 0);
    const auto tap = [input_method] { ::kill(input_method, SIGUSR1); };
    const auto happenings = [&runtime] {
      QFile log(runtime + QStringLiteral("/brackwood-input-method.log"));
      if (!log.open(QIODevice::ReadOnly)) return QStringList{};
      return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };

    const auto form = ui::start_application();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(form->isActiveWindow());  // the compositor activates it, through the seat
    form->cell(3)->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(form->cell(3), "50");
    QLineEdit* units = form->cell(1);
    units->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(units, "4");
    QTRY_VERIFY(happenings().endsWith(QStringLiteral("activate")));
    tap();
    QTRY_VERIFY(happenings().endsWith(QStringLiteral("preedit")));
    QTest::qWait(200);
    QCOMPARE(units->text(), QStringLiteral("4"));  // composed, not yet committed

    QStringList texts;
    int most_open = 0;
    int taps = 0;
    long rss_at_open = 0;
    long rss_at_close = 0;
    QTimer watcher;
    watcher.setInterval(50);
    connect(&watcher, &QTimer::timeout, this, [&] {
      int open = 0;
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box == nullptr || !box->isVisible()) continue;
        ++open;
        if (!texts.contains(box->text())) texts.append(box->text());
      }
      most_open = std::max(most_open, open);
      if (most_open >= 3) qFatal("message boxes open inside each other: %d at once", most_open);
      if (open == 0) return;
      if (rss_at_open == 0) rss_at_open = resident_kilobytes();
      if (taps < 5) {
        tap();
        ++taps;
        return;
      }
      QTest::qWait(500);
      rss_at_close = resident_kilobytes();
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    watcher.start();
    QTest::keyClick(units, Qt::Key_Tab);
    watcher.stop();

    QCOMPARE(texts, QStringList{QStringLiteral("'4z' is not a valid floating point value.")});
    QCOMPARE(most_open, 1);
    QCOMPARE(taps, 5);
    QCOMPARE(units->text(), QStringLiteral("4z"));
    QCOMPARE(form->sheet().text(1), std::string("4z"));
    QCOMPARE(form->cell(3)->text(), QStringLiteral("50"));
    QVERIFY2(rss_at_close - rss_at_open < 64 * 1024,
             qPrintable(QStringLiteral("%1 kB -> %2 kB").arg(rss_at_open).arg(rss_at_close)));
    QVERIFY(form->windowHandle()->isExposed());
  }

  // Keys typed on the seat's own keyboard (the nested weston's X server),
  // with a tap of Alt amid them, reach the cell under the window's style
  // (Fusion), and the focus stays there, not on the menu bar.
  void alt_tap_on_the_seat_leaves_the_keys_to_the_cell() {
    const QString seat = qEnvironmentVariable("BRACKWOOD_SEAT_DISPLAY");
    if (seat.isEmpty()) QSKIP("runs on a seat only (ui.wayland_seat)");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) QSKIP("xdotool is not installed");
    const auto form = ui::start_application();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(form->isActiveWindow());  // the compositor activates it, through the seat
    QLineEdit* area = form->cell(3);
    QTRY_COMPARE(QApplication::focusWidget(), area);
    // Runs xdotool on the seat's X server, answering the compositor the while.
    const auto on_the_seat = [&](const QStringList& arguments) {
      QProcess typing;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("DISPLAY"), seat);
      typing.setProcessEnvironment(environment);
      typing.start(xdotool, arguments);
      for (int i = 0; i < 200 && typing.state() != QProcess::NotRunning; ++i) {
        QTest::qWait(25);
        typing.waitForFinished(0);
      }
      if (typing.state() != QProcess::NotRunning) typing.kill();
      typing.waitForFinished();
      return typing.exitStatus() == QProcess::NormalExit && typing.exitCode() == 0;
    };
    // The compositor's window on the X server takes the X keyboard.
    QVERIFY(on_the_seat({"search", "--classname", "weston", "windowfocus"}));
    QVERIFY(on_the_seat({"type", "--delay", "50", "4"}));
    QTRY_COMPARE(area->text(), QStringLiteral("4"));
    QVERIFY(on_the_seat({"key", "alt"}));
    QVERIFY(on_the_seat({"type", "--delay", "50", "50"}));
    QTRY_COMPARE(area->text(), QStringLiteral("450"));
    QCOMPARE(QApplication::focusWidget(), area);
    QVERIFY(form->menuBar()->activeAction() == nullptr);
  }

  void any_state_the_compositor_configures_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("maximised") << int(Qt::WindowMaximized);
    QTest::newRow("full screen") << int(Qt::WindowFullScreen);
    QTest::newRow("maximised, then full screen") << int(Qt::WindowMaximized | Qt::WindowFullScreen);
  }
  void any_state_the_compositor_configures() {
    QFETCH(int, state);
    const auto form = ui::start_application();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QSize natural = form->size();
    const QPoint client_at = form->client()->mapTo(form.get(), QPoint(0, 0));

    const auto states = Qt::WindowStates::fromInt(static_cast<Qt::WindowStates::Int>(state));
    for (const Qt::WindowState one : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
      if (!states.testFlag(one)) continue;
      form->setWindowState(one);
      // weston's configure gives its own size, larger than the window's.
      QTRY_VERIFY_WITH_TIMEOUT(form->windowState().testFlag(one) && form->size() != natural, 5000);
      QVERIFY2(form->width() > natural.width() && form->height() > natural.height(),
               qPrintable(QStringLiteral("%1x%2").arg(form->width()).arg(form->height())));
      QTest::qWait(200);  // a mismatched surface would end the connection by now
      QVERIFY(form->windowHandle()->isExposed());
      check_worksheet(*form, true);
    }

    // The way back: the Restore button from maximised, a double click on
    // the title from full screen.
    ui::TitleBar* bar = form->title_bar();
    QVERIFY(bar->restore_button()->isVisible());
    QVERIFY(!form->findChild<QWidget*>(QStringLiteral("WindowFrame"))->isVisible());
    if (form->isFullScreen()) {
      QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->title()->geometry().center());
    } else {
      QTest::mouseClick(bar->restore_button(), Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(form->size(), natural, 5000);
    QTest::qWait(200);
    QVERIFY(form->windowHandle()->isExposed());
    QCOMPARE(form->client()->mapTo(form.get(), QPoint(0, 0)), client_at);
    check_worksheet(*form, false);
  }

  // A 1280 x 720 output (as BRACKWOOD_WAYLAND_SIZE gives it): the platform
  // reports no work area, and the window, framed, would run past the screen
  // less a panel; it scrolls instead, and a Tab into the memo shows it whole.
  void small_output_scrolls() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen->size().height() > 720) QSKIP("the output is larger than 1280 x 720");
    const auto form = ui::start_application();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* area = qobject_cast<QScrollArea*>(form->centralWidget());
    QVERIFY(area != nullptr);
    QCOMPARE(form->client()->size(), QSize(909, 645));
    QVERIFY(area->verticalScrollBar()->isVisible());
    // The window draws its own title bar, in its height, and has no frame:
    // it takes the whole height of the screen less the room kept for a
    // panel (48 pixels, ui/screen_fit.cpp), none of it lost to a frame.
    QVERIFY(form->title_bar() != nullptr && form->title_bar()->isVisible());
    QCOMPARE(form->frameGeometry(), form->geometry());
    QCOMPARE(form->height(), screen->size().height() - 48);
    constexpr int kPanel = 32;  // weston's panel, and less than most
    QVERIFY2(form->frameGeometry().height() <= screen->size().height() - kPanel,
             qPrintable(QString::number(form->frameGeometry().height())));

    // The headless compositor has no seat to activate the window with.
    QApplication::setActiveWindow(form.get());
    form->cell(70)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->cell(70), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->memo());
    const QRect memo(form->memo()->mapTo(area->viewport(), QPoint(0, 0)), form->memo()->size());
    QVERIFY(area->viewport()->rect().contains(memo));
    check_worksheet(*form, false);
  }

 private:
  static long resident_kilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return 0;
  }

  struct CloseCounter : QObject {
    explicit CloseCounter(int& count) : count(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Close) ++count;
      return false;
    }
    int& count;
  };

  // The worksheet at its own size (centred where the window is larger), and
  // typing in it computes: 50 sq m a unit and 4 units give 200 sq m.
  static void check_worksheet(ui::TForm1& form, bool centred) {
    QCOMPARE(form.client()->size(), QSize(909, 645));
    // The title bar spans the window, in every state.
    const ui::TitleBar* bar = form.title_bar();
    QVERIFY(bar != nullptr);
    QVERIFY(bar->isVisible());  // full screen too, with its Restore button
    QCOMPARE(bar->width(), form.width());
    QCOMPARE(form.menuWidget()->geometry().top(), bar->height());
    auto* area = qobject_cast<QScrollArea*>(form.centralWidget());
    QVERIFY(area != nullptr);
    if (centred) {
      const QRect room = area->viewport()->rect();
      const QRect worksheet(form.client()->mapTo(area->viewport(), QPoint(0, 0)), form.client()->size());
      QVERIFY(room.contains(worksheet));
      QVERIFY(qAbs(room.center().x() - worksheet.center().x()) <= 1);
      QVERIFY(qAbs(room.center().y() - worksheet.center().y()) <= 1);
    }
    form.reset1Click();
    form.cell(3)->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(form.cell(3), "50");
    form.cell(1)->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(form.cell(1), "4");
    QCOMPARE(form.cell(4)->text(), QStringLiteral("200"));
    QCOMPARE(form.cell(23)->text(), QStringLiteral("200"));
  }
};

QTEST_MAIN(WaylandProbe)
#include "wayland_probe.moc"
