// The calculator's window, as scripts/screenshot starts it, which writes the
// texts of its cells to the file that BRACKWOOD_CELLS names ("Edit1=4", a
// line each, the empty ones left out) when it is asked to end (SIGTERM):
// where the keys that the script typed went.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <csignal>

#include "engine/cells.h"
#include "ui/app.h"

namespace {

volatile std::sig_atomic_t asked_to_end = 0;

void ask_to_end(int) { asked_to_end = 1; }

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const auto form = ui::start_application();
  std::signal(SIGTERM, ask_to_end);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (asked_to_end == 0) return;
    QFile out(qEnvironmentVariable("BRACKWOOD_CELLS"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
        const QString text = form->cell(cell)->text();
        if (!text.isEmpty()) out.write(QStringLiteral("Edit%1=%2\n").arg(cell).arg(text).toUtf8());
      }
    }
    QCoreApplication::quit();
  });
  poll.start(20);
  return application.exec();
}
