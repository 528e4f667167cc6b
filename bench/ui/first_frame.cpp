/*
 * Takes clock stamps along a Qt program's start and reports them once the first top-level paint is
 * over. The program's own calls fill the early stamps; after application_ready the event filter
 * waits for the paint, stamps it and queues frame_done, which prints the results and ends the
 * event loop. The stamps are members that start at 0, which stands for "not taken".
 */
#include "bench/ui/first_frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

namespace bench {

std::int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The cast widens the seconds before the multiplication: 12 s and 5 ns give 12000000005, too
  // large for 32 bits.
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

FirstFrameProbe::FirstFrameProbe() : main_(monotonic_ns()) {
  // main_ is already stamped in the initializer, so this lookup does not delay it. Text without a
  // leading number parses to 0, the same as no launch stamp.
  if (const char* launch = std::getenv("BRACKWOOD_LAUNCH_NS")) launch_ = std::strtoll(launch, nullptr, 10);
}

void FirstFrameProbe::application_ready(QApplication& application) {
  application_ = monotonic_ns();
  application_object_ = &application;
  application.installEventFilter(this);
}

void FirstFrameProbe::window_shown() { shown_ = monotonic_ns(); }

// Runs before the watched object gets the event, so the stamp marks the beginning of the paint.
bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event) {
  // A nonzero paint_ also serves as the "already seen" flag, so frame_done is queued only once.
  if (event->type() == QEvent::Paint && paint_ == 0) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && widget->isWindow()) {
      paint_ = monotonic_ns();
      window_ = widget;
      application_object_->removeEventFilter(this);
      // The window and all its children are painted and the backing store
      // flushed within this one dispatch; the timer fires after it returns.
      QTimer::singleShot(0, this, [this] { frame_done(); });
    }
  }
  // The base class returns false, which lets the paint go on to its widget.
  return QObject::eventFilter(watched, event);
}

void FirstFrameProbe::frame_done() {
  // Stamped before the counting and printing below, which would otherwise lengthen the frame.
  frame_ = monotonic_ns();
  // The QPointer is null if the window was destroyed before the timer fired; name and contents
  // then stay empty.
  if (window_ != nullptr) {
    window_name_ = window_->objectName();
    // What the window holds, so that the programs compared can be seen
    // to hold the same.
    contents_ = QStringLiteral("widgets=%1 line_edits=%2 labels=%3 group_boxes=%4 memos=%5 buttons=%6 menus=%7")
                    .arg(window_->findChildren<QWidget*>().size())
                    .arg(window_->findChildren<QLineEdit*>().size())
                    .arg(window_->findChildren<QLabel*>().size())
                    .arg(window_->findChildren<QGroupBox*>().size())
                    .arg(window_->findChildren<QPlainTextEdit*>().size())
                    .arg(window_->findChildren<QPushButton*>().size())
                    .arg(window_->findChildren<QMenu*>().size());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "first-frame main=%lld application=%lld shown=%lld paint=%lld frame=%lld launch=%lld maxrss_kb=%ld "
      "window=%s %s\n",
      static_cast<long long>(main_), static_cast<long long>(application_), static_cast<long long>(shown_),
      static_cast<long long>(paint_), static_cast<long long>(frame_), static_cast<long long>(launch_), usage.ru_maxrss,
      window_name_.toUtf8().constData(), contents_.toUtf8().constData());
  // A piped stdout is fully buffered, so the line is pushed out here.
  std::fflush(stdout);
  const auto ms = [this](std::int64_t stamp) { return static_cast<double>(stamp - main_) / 1e6; };
  std::fprintf(stderr, "from main: application %.2f ms, shown %.2f ms, first paint %.2f ms, frame done %.2f ms",
               ms(application_), ms(shown_), ms(paint_), ms(frame_));
  if (launch_ != 0)
    std::fprintf(stderr, "; from launch: main %.2f ms, frame done %.2f ms", static_cast<double>(main_ - launch_) / 1e6,
                 static_cast<double>(frame_ - launch_) / 1e6);
  std::fprintf(stderr, "; peak RSS %ld kB\n", usage.ru_maxrss);
  QCoreApplication::quit();
}

}  // namespace bench
