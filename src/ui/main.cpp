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
  // Nor where no platform that Qt would try can be had (a display that
  // doesn't answer, a platform that isn't installed); and where one was
  // passed over, Qt is handed the one that is left, so that it doesn't try
  // the others first and print their failures.
  const ui::StartPlatform platform = ui::start_platform(argc, argv, variable, ui::DisplayProbe::connecting());
  if (!platform.error.empty()) {
    std::fprintf(stderr, "%s\n", platform.error.c_str());
    return EXIT_FAILURE;
  }
  ui::join_accessibility_bus();
  ui::ApplicationArguments arguments = ui::application_arguments(argc, argv, platform.platform);
  QApplication application(arguments.argc, arguments.argv.data());
  ui::process_command_line(arguments.text_only);
  const auto form = ui::start_application();
  return application.exec();
}
