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
#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "ui/app.h"
#include "ui/reporter.h"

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

    const auto states = Qt::WindowStates::fromInt(state);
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

    form->setWindowState(Qt::WindowNoState);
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
  // The worksheet at its own size (centred where the window is larger), and
  // typing in it computes: 50 sq m a unit and 4 units give 200 sq m.
  static void check_worksheet(ui::TForm1& form, bool centred) {
    QCOMPARE(form.client()->size(), QSize(909, 645));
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
