#include "ui/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <QCommandLineParser>
#include <QCoreApplication>

namespace ui {

namespace {

// The options that only print text: the help options and the version
// option that QCommandLineParser adds, as it spells them.
bool asks_only_for_text(std::string_view argument) {
  for (std::string_view option : {"-h", "--help", "--help-all", "-v", "--version"}) {
    if (argument == option) {
      return true;
    }
  }
  return false;
}

bool asks_only_for_text(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") {
      return false;
    }
    if (asks_only_for_text(argument)) {
      return true;
    }
  }
  return false;
}

// Qt takes its options with one dash or two.
bool is_option(std::string_view argument, std::string_view name) {
  if (argument.starts_with("--")) argument.remove_prefix(1);
  return argument.size() == name.size() + 1 && argument.front() == '-' && argument.substr(1) == name;
}

bool is_set(const char* value) { return value != nullptr && *value != '\0'; }

std::string program_name(const char* argv0) {
  const std::string_view path = argv0 != nullptr ? argv0 : "brackwood";
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

char kPlatformOption[] = "-platform";
char kMinimalPlatform[] = "minimal";

void fail(const QString& message) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(message));
  std::exit(EXIT_FAILURE);
}

}  // namespace

ApplicationArguments application_arguments(int argc, char* argv[]) {
  ApplicationArguments arguments;
  arguments.argv.assign(argv, argv + argc);
  arguments.text_only = asks_only_for_text(argc, argv);
  if (arguments.text_only) {
    arguments.argv.push_back(kPlatformOption);
    arguments.argv.push_back(kMinimalPlatform);
  }
  arguments.argc = static_cast<int>(arguments.argv.size());
  arguments.argv.push_back(nullptr);
  return arguments;
}

std::string missing_display_message(int argc, char* argv[], const char* (*variable)(const char* name)) {
  if (asks_only_for_text(argc, argv)) return {};
  if (is_set(variable("DISPLAY")) || is_set(variable("WAYLAND_DISPLAY")) || is_set(variable("QT_QPA_PLATFORM"))) {
    return {};
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (is_option(argument, "platform") || is_option(argument, "display")) return {};
  }
  return program_name(argc > 0 ? argv[0] : nullptr) +
         ": cannot open a display: set WAYLAND_DISPLAY (Wayland) or DISPLAY (X11) to the desktop's, "
         "or choose a platform with QT_QPA_PLATFORM";
}

void process_command_line(bool text_only) {
  // The version is the project's. The application name stays the program
  // file's name, which the message boxes carry as their caption.
  QCoreApplication::setApplicationVersion(QStringLiteral(BRACKWOOD_VERSION));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Brackwood, a calculator for judging the purchase of a rental property.\n"
      "Qt's own options, such as -platform NAME or -style NAME, are taken as well."));
  parser.addHelpOption();
  parser.addVersionOption();
  // Prints the help or the version and ends the program, or reports an
  // unknown option and ends it with status 1.
  parser.process(QCoreApplication::arguments());
  const QStringList stray = parser.positionalArguments();
  if (!stray.isEmpty()) {
    fail(QStringLiteral("unexpected argument '%1'; see --help").arg(stray.first()));
  }
  // The arguments held a help or version option, yet Qt took it as the value
  // of one of its own (as in -qwindowtitle --help): there is no answer to
  // print, and no display for the window either.
  if (text_only) {
    fail(QStringLiteral("a help or version option was taken as the value of a Qt option"));
  }
}

}  // namespace ui
