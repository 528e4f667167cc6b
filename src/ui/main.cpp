// brackwood: the calculator's entry.
#include <QApplication>

#include "ui/app.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const auto form = ui::start_application();
  return application.exec();
}
