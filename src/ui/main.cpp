// brackwood: the calculator's entry.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/app.h"
#include "ui/command_line.h"

int main(int argc, char* argv[]) {
  // Without a display Qt would abort, blaming the installation.
  const auto variable = [](const char* name) -> const char* { return std::getenv(name); };
  if (const std::string missing = ui::missing_display_message(argc, argv, variable); !missing.empty()) {
    std::fprintf(stderr, "%s\n", missing.c_str());
    return EXIT_FAILURE;
  }
  // Nor where no display that Qt would try answers.
  const std::string unreachable =
      ui::unreachable_display_message(argc, argv, variable, ui::DisplayProbe::connecting());
  if (!unreachable.empty()) {
    std::fprintf(stderr, "%s\n", unreachable.c_str());
    return EXIT_FAILURE;
  }
  ui::join_accessibility_bus();
  ui::ApplicationArguments arguments = ui::application_arguments(argc, argv);
  QApplication application(arguments.argc, arguments.argv.data());
  ui::process_command_line(arguments.text_only);
  const auto form = ui::start_application();
  return application.exec();
}
