// The calculator on a real Wayland compositor (run by tests/ui/wayland.sh
// under a headless weston): the window opens as the program starts it,
// with its title and fixed size, and a failure's message box appears on the
// compositor and closes.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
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
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->windowHandle()->minimumSize(), form->windowHandle()->maximumSize());
    QCOMPARE(form->client()->size(), QSize(909, 645));
    QVERIFY(form->findChild<QScrollArea*>() == nullptr);  // the headless output is 1280 x 800
    const QSize before = form->size();
    form->windowHandle()->resize(before + QSize(200, 100));
    QTest::qWait(100);
    QCOMPARE(form->size(), before);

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
};

QTEST_MAIN(WaylandProbe)
#include "wayland_probe.moc"
