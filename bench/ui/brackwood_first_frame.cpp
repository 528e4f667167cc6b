// The calculator started exactly as its main starts it, until its first
// frame is on screen; then it quits. See first_frame.h for what it writes.
#include <QApplication>

#include "bench/ui/first_frame.h"
#include "ui/app.h"

int main(int argc, char* argv[]) {
  bench::FirstFrameProbe probe;
  QApplication application(argc, argv);
  probe.application_ready(application);
  const auto form = ui::start_application();
  probe.window_shown();
  return application.exec();
}
