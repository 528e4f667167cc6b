#include "ui/command_line.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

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

ApplicationArguments application_arguments(int argc, char* argv[], const std::string& platform) {
  ApplicationArguments arguments;
  arguments.argv.assign(argv, argv + argc);
  arguments.text_only = asks_only_for_text(argc, argv);
  if (arguments.text_only) {
    arguments.argv.push_back(kPlatformOption);
    arguments.argv.push_back(kMinimalPlatform);
  } else if (!platform.empty()) {
    arguments.platform = std::make_unique<std::string>(platform);
    arguments.argv.push_back(kPlatformOption);
    arguments.argv.push_back(arguments.platform->data());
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

namespace {

// The value of the last of Qt's options `name` before "--", or nullptr.
const char* last_option_value(int argc, char* argv[], std::string_view name) {
  const char* value = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (is_option(argument, name) && i + 1 < argc) value = argv[++i];
  }
  return value;
}

// The library that Qt's platform plug-in loads, for one check; nullptr where
// it can't be had (the check is then left to Qt).
class Library {
 public:
  explicit Library(const char* name) : handle_(dlopen(name, RTLD_LAZY | RTLD_LOCAL)) {}
  ~Library() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  template <typename Function>
  Function find(const char* symbol) const {
    return handle_ == nullptr ? nullptr : reinterpret_cast<Function>(dlsym(handle_, symbol));
  }

 private:
  void* handle_;
};

struct XcbConnection;
struct WlDisplay;

// libwayland-client's log, silent for as long as this lives and then as
// the library's own: its default handler writes the message to standard
// error, and so does this one once quiet ends (the library may stay
// loaded, for Qt's Wayland plug-in).
using WaylandLogHandler = void (*)(const char* format, va_list arguments);
bool wayland_log_quiet = false;
void wayland_log(const char* format, va_list arguments) {
  if (!wayland_log_quiet) std::vfprintf(stderr, format, arguments);
}
class QuietWaylandLog {
 public:
  explicit QuietWaylandLog(void (*set_handler)(WaylandLogHandler)) {
    if (set_handler == nullptr) return;
    wayland_log_quiet = true;
    set_handler(wayland_log);
  }
  ~QuietWaylandLog() { wayland_log_quiet = false; }
  QuietWaylandLog(const QuietWaylandLog&) = delete;
  QuietWaylandLog& operator=(const QuietWaylandLog&) = delete;
};

}  // namespace

DisplayProbe DisplayProbe::connecting() {
  DisplayProbe probe;
  probe.x11_answers = [](const std::string& name) {
    const Library xcb("libxcb.so.1");
    const auto connect = xcb.find<XcbConnection* (*)(const char*, int*)>("xcb_connect");
    const auto has_error = xcb.find<int (*)(XcbConnection*)>("xcb_connection_has_error");
    const auto disconnect = xcb.find<void (*)(XcbConnection*)>("xcb_disconnect");
    if (connect == nullptr || has_error == nullptr || disconnect == nullptr) return true;
    // A server that is busy (starting, or at its limit of clients for a
    // moment) gets two more tries, a tenth of a second apart.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      XcbConnection* connection = connect(name.empty() ? nullptr : name.c_str(), nullptr);
      // A connection that answers stays open for the run: an X server
      // whose last client leaves resets itself (Xvfb as xvfb-run starts
      // it), and Qt's own connection, made a moment later, would meet
      // that reset and fail.
      if (has_error(connection) == 0) return true;
      disconnect(connection);  // a connection in error too, as xcb asks
    }
    return false;
  };
  probe.wayland_answers = [] {
    const Library wayland("libwayland-client.so.0");
    const auto connect = wayland.find<WlDisplay* (*)(const char*)>("wl_display_connect");
    const auto disconnect = wayland.find<void (*)(WlDisplay*)>("wl_display_disconnect");
    if (connect == nullptr || disconnect == nullptr) return true;
    // The library's complaints (no XDG_RUNTIME_DIR, as under sudo or cron)
    // are for a display that the program then says it cannot reach.
    const QuietWaylandLog quiet(wayland.find<void (*)(WaylandLogHandler)>("wl_log_set_handler_client"));
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (WlDisplay* display = connect(nullptr)) {
        disconnect(display);
        return true;
      }
    }
    return false;
  };
  probe.platforms = [](const std::string& folder) {
    // Qt's own messages on a plug-in it can't read are not the program's.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QStringList folders;
    if (!folder.empty()) folders.append(QString::fromLocal8Bit(folder.c_str()));
    const QString platforms = QStringLiteral("/platforms");
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath) + platforms);
    for (const QString& path : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
      folders.append(path + platforms);
    }
    std::vector<std::string> keys;
    for (const QString& path : folders) {
      for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files)) {
        QPluginLoader plugin(file.absoluteFilePath());
        const QJsonObject data = plugin.metaData();
        if (!data.value(QLatin1String("IID")).toString().contains(QLatin1String("QPlatformIntegrationFactory"))) {
          continue;
        }
        const QJsonObject meta = data.value(QLatin1String("MetaData")).toObject();
        for (const QJsonValue key : meta.value(QLatin1String("Keys")).toArray()) {
          const std::string name = key.toString().toLower().toStdString();
          if (!name.empty() && std::find(keys.begin(), keys.end(), name) == keys.end()) keys.push_back(name);
        }
      }
    }
    qInstallMessageHandler(previous);
    std::sort(keys.begin(), keys.end());
    return keys;
  };
  return probe;
}

StartPlatform start_platform(int argc, char* argv[], const char* (*variable)(const char* name),
                             const DisplayProbe& probe) {
  if (asks_only_for_text(argc, argv)) return {};
  std::string platforms = "wayland;xcb";  // Qt's own choice tries both
  if (const char* chosen = last_option_value(argc, argv, "platform")) {
    platforms = chosen;
  } else if (is_set(variable("QT_QPA_PLATFORM"))) {
    platforms = variable("QT_QPA_PLATFORM");
  }
  std::optional<std::vector<std::string>> available;  // read once, where needed
  std::string unreached;
  std::vector<std::string> missing;
  bool passed_over = false;
  std::string_view rest = platforms;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::string platform(entry.substr(0, entry.find(':')));  // without its options
    std::transform(platform.begin(), platform.end(), platform.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (platform.empty()) continue;
    std::string display;
    if (platform == "xcb") {
      const char* named = last_option_value(argc, argv, "display");
      if (named == nullptr) named = variable("DISPLAY");
      const std::string name = is_set(named) ? named : "";
      if (!probe.x11_answers(name)) {
        display = name.empty() ? "X11 display (DISPLAY is not set)" : "X11 display '" + name + "'";
      }
    } else if (platform.starts_with("wayland")) {
      // A connection handed over in WAYLAND_SOCKET is for Qt alone to take.
      if (!is_set(variable("WAYLAND_SOCKET")) && !probe.wayland_answers()) {
        const char* named = variable("WAYLAND_DISPLAY");
        display = "Wayland display '" + std::string(is_set(named) ? named : "wayland-0") + "'";
      }
    } else if (probe.platforms) {
      if (!available) {
        const char* folder = last_option_value(argc, argv, "platformpluginpath");
        if (folder == nullptr) folder = variable("QT_QPA_PLATFORM_PLUGIN_PATH");
        available = probe.platforms(is_set(folder) ? folder : "");
      }
      if (std::find(available->begin(), available->end(), platform) == available->end()) {
        if (std::find(missing.begin(), missing.end(), platform) == missing.end()) missing.push_back(platform);
        passed_over = true;
        continue;
      }
    }
    if (display.empty()) return {{}, passed_over ? std::string(entry) : std::string()};
    passed_over = true;
    if (unreached.find(display) == std::string::npos) unreached += (unreached.empty() ? "" : ", ") + display;
  }
  const std::string program = program_name(argc > 0 ? argv[0] : nullptr);
  if (!unreached.empty()) {
    return {program + ": cannot reach the " + unreached +
                "; choose another with --platform NAME, DISPLAY or WAYLAND_DISPLAY",
            {}};
  }
  if (missing.empty()) return {};  // an empty list: Qt's to judge
  std::string names;
  for (const std::string& name : missing) names += (names.empty() ? "'" : " or '") + name + "'";
  std::string there;
  for (const std::string& name : available.value_or(std::vector<std::string>{})) {
    there += (there.empty() ? "" : ", ") + name;
  }
  return {program + ": there is no platform " + names + "; the platforms installed are " +
              (there.empty() ? std::string("none") : there) + "; choose one with --platform NAME",
          {}};
}

void process_command_line(bool text_only) {
  // The version is the project's. The application name stays the program
  // file's name, which the message boxes carry as their caption.
  QCoreApplication::setApplicationVersion(QStringLiteral(BRACKWOOD_VERSION));
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Brackwood, a calculator for judging the purchase of a rental property.\n"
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
