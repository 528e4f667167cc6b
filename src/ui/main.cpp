// brackwood: the calculator's entry.
#include <QApplication>

#include "ui/app.h"
#include "ui/command_line.h"

int main(int argc, char* argv[]) {
  ui::ApplicationArguments arguments = ui::application_arguments(argc, argv);
  QApplication application(arguments.argc, arguments.argv.data());
  ui::process_command_line(arguments.text_only);
  const auto form = ui::start_application();
  return application.exec();
}
