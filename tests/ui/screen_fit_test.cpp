// Screens smaller than the window: the window takes the work area and the
// client area scrolls inside it; on a larger screen nothing changes. The
// offscreen platform's screens come from tests/ui/screens.json: "desktop"
// (1920 x 1200, the primary), "short" (1280 x 640) and "netbook"
// (800 x 600).
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "tests/ui/form_fixture.h"
#include "ui/app.h"
#include "ui/screen_fit.h"

namespace {

QScreen* screen_named(const QString& name) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->name() == name) return screen;
  }
  return nullptr;
}

// Whether the rectangle (the whole widget by default) lies wholly inside the
// window's visible area.
bool in_view(const ui::TForm1& form, const QWidget* widget, QRect rect = {}) {
  if (rect.isNull()) rect = widget->rect();
  const QRect seen(widget->mapTo(&form, rect.topLeft()), rect.size());
  const QWidget* viewport = form.centralWidget();
  if (auto* area = qobject_cast<const QScrollArea*>(viewport)) viewport = area->viewport();
  const QRect view(viewport->mapTo(&form, QPoint(0, 0)), viewport->size());
  return view.contains(seen);
}

}  // namespace

class ScreenFitTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void fitted_sizes_data() {
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("fitted");
    const QMargins titled(0, 30, 0, 0);
    // The window is 909 x 670, scroll bars 16.
    QTest::newRow("large: unchanged") << QSize(1920, 1080) << titled << QSize(909, 670);
    QTest::newRow("exactly the framed size") << QSize(909, 700) << titled << QSize(909, 670);
    QTest::newRow("one pixel short") << QSize(1280, 699) << titled << QSize(925, 669);
    QTest::newRow("1280 x 720 less a panel") << QSize(1280, 688) << titled << QSize(925, 658);
    QTest::newRow("narrow only") << QSize(800, 1000) << titled << QSize(800, 686);
    QTest::newRow("both") << QSize(800, 600) << titled << QSize(800, 570);
    QTest::newRow("short, and the scroll bar makes it too narrow") << QSize(920, 650) << titled << QSize(920, 620);
    QTest::newRow("frame on every side") << QSize(915, 710) << QMargins(4, 30, 4, 4) << QSize(907, 676);
  }
  void fitted_sizes() {
    QFETCH(QSize, available);
    QFETCH(QMargins, frame);
    QFETCH(QSize, fitted);
    QCOMPARE(ui::fitted_window_size(QSize(909, 670), frame, available, 16), fitted);
  }

  // The program's start on the desktop: the window as it always was.
  void larger_screen_changes_nothing() {
    QCOMPARE(QGuiApplication::primaryScreen()->name(), QStringLiteral("desktop"));
    const auto form = ui::start_application();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->centralWidget(), form->client());
    QVERIFY(form->findChild<QScrollArea*>() == nullptr);
    QCOMPARE(form->client()->size(), QSize(909, 645));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->size(), form->sizeHint());
    QVERIFY(in_view(*form, form->memo()));
  }

  void smaller_screen_scrolls_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("horizontally");
    QTest::newRow("short") << "short" << false;
    QTest::newRow("netbook") << "netbook" << true;
  }
  void smaller_screen_scrolls() {
    QFETCH(QString, screen);
    QFETCH(bool, horizontally);
    QScreen* small = screen_named(screen);
    QVERIFY(small != nullptr);
    uitest::RecordingReporter reporter;
    uitest::Printer printer;
    ui::TForm1 form(uitest::test_environment(reporter, printer));
    form.setScreen(small);
    QVERIFY(ui::fit_to_screen(form));
    form.move(small->availableGeometry().topLeft());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The framed window lies within the work area, fixed in size.
    QVERIFY2(small->availableGeometry().contains(form.frameGeometry()),
             qPrintable(QStringLiteral("%1x%2").arg(form.frameGeometry().width()).arg(form.frameGeometry().height())));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    auto* area = qobject_cast<QScrollArea*>(form.centralWidget());
    QVERIFY(area != nullptr);
    QCOMPARE(area->widget(), form.client());
    QCOMPARE(form.client()->size(), QSize(909, 645));
    QVERIFY(area->verticalScrollBar()->isVisible());
    QCOMPARE(area->horizontalScrollBar()->isVisible(), horizontally);

    // The memo starts out of view; Tab to it scrolls all of it into view,
    // and typing there and in the cells works as ever.
    QVERIFY(!in_view(form, form.memo()));
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.cell(70)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.cell(70), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.memo());
    QVERIFY(in_view(form, form.memo()));

    // Tab from the memo wraps to Edit3, at the top, and scrolls back.
    QTest::keyClick(form.memo(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.cell(3));
    QVERIFY(in_view(form, form.cell(3)));
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    QTest::keyClicks(form.cell(3), "50");
    form.cell(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form.cell(1), "4");
    QCOMPARE(form.cell(4)->text(), QStringLiteral("200"));
    QVERIFY(reporter.texts.empty());
  }
};

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
