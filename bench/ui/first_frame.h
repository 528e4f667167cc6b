// The first-frame probe shared by the start-up programs: it notes when main
// began, when the application object was ready, when the window was shown,
// when the first paint of a top-level window began, and when that frame was
// done (painted and flushed), then quits the event loop and writes one line:
//
//   first-frame main=<ns> application=<ns> shown=<ns> paint=<ns> frame=<ns>
//               launch=<ns> maxrss_kb=<kB> window=<object name>
//               widgets=<n> line_edits=<n> labels=<n> ... menus=<n>
//
// Every stamp is CLOCK_MONOTONIC in nanoseconds, so that a launcher that
// passes its own stamp in BRACKWOOD_LAUNCH_NS (startup_compare) can measure
// from the moment it started the process; launch=0 when none was passed.
// maxrss_kb is the peak resident set at the first frame; the counts are
// the window's descendants by class. A human-readable
// line with the intervals from main follows on stderr.
//
// The probe watches the application's events (an application-wide event
// filter), so the program shows its window exactly as its main does; the
// filter goes away at the first paint.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>

class QApplication;

namespace bench {

// Nanoseconds on CLOCK_MONOTONIC.
std::int64_t monotonic_ns();

class FirstFrameProbe : public QObject {
 public:
  // Construct first thing in main: the stamp is main's start.
  FirstFrameProbe();

  // After the QApplication exists: starts watching for the first paint.
  void application_ready(QApplication& application);
  // After the window has been shown.
  void window_shown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void frame_done();

  std::int64_t launch_ = 0;
  std::int64_t main_ = 0;
  std::int64_t application_ = 0;
  std::int64_t shown_ = 0;
  std::int64_t paint_ = 0;
  std::int64_t frame_ = 0;
  QApplication* application_object_ = nullptr;
  QPointer<QWidget> window_;
  QString window_name_;
  QString contents_;
};

}  // namespace bench
