// The program's command line, run as the program itself: help and the
// version answer without a display and open no window, Qt's own options are
// taken beside them, and anything else ends the program with status 1.
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ui/command_line.h"

namespace {

const QString kProgram = QStringLiteral(BRACKWOOD_PROGRAM);
const QString kVersionLine = QStringLiteral("brackwood " BRACKWOOD_VERSION "\n");

// No display of any kind: a program that tried to open a window here would
// abort, unable to load a platform. A runtime folder of its own, as a
// desktop session has, keeps Qt from warning of a missing one on standard
// error.
QProcessEnvironment without_display() {
  static const QTemporaryDir runtime;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // QtTest's mark, which the program would inherit, keeps Qt's messages
  // of a failing platform plug-in to itself.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_QTESTLIB_RUNNING"}) {
    environment.remove(QString::fromLatin1(name));
  }
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  return environment;
}

QProcessEnvironment offscreen() {
  QProcessEnvironment environment = without_display();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return environment;
}

struct Run {
  int status = -1;
  QString out;
  QString err;
};

Run run(const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(kProgram, arguments);
  Run result;
  if (!process.waitForFinished(20000)) {
    process.kill();
    process.waitForFinished();
    result.err = QStringLiteral("<still running: a window was opened>");
    return result;
  }
  if (process.exitStatus() == QProcess::NormalExit) {
    result.status = process.exitCode();
  }
  result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  result.err = QString::fromLocal8Bit(process.readAllStandardError());
  return result;
}

}  // namespace

class CommandLineTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Answers print to standard output, end with status 0, and need no display.
  void answers_without_a_display_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");  // the whole output, or a line it holds
    QTest::newRow("--version") << QStringList{"--version"} << kVersionLine;
    QTest::newRow("-v") << QStringList{"-v"} << kVersionLine;
    QTest::newRow("Qt's options beside it")
        << QStringList{"-platform", "xcb", "-style", "Fusion", "--version"} << kVersionLine;
    QTest::newRow("--help") << QStringList{"--help"} << QStringLiteral("  -v, --version ");
    QTest::newRow("-h") << QStringList{"-h"} << QStringLiteral("  -h, --help ");
    QTest::newRow("--help-all lists Qt's options") << QStringList{"--help-all"} << QStringLiteral("  --platform ");
  }
  void answers_without_a_display() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const Run result = run(arguments, without_display());
    QCOMPARE(result.status, 0);
    if (expected.startsWith(QStringLiteral("brackwood "))) {
      QCOMPARE(result.out, expected);
    } else {
      QVERIFY2(result.out.contains(expected), qPrintable(result.out));
      QVERIFY2(result.out.startsWith(QStringLiteral("Usage: ")), qPrintable(result.out));
    }
  }

  // Errors end the program before the window, with one clear line on
  // standard error and nothing on standard output.
  void errors_end_with_status_1_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown long option") << QStringList{"--bogus"}
                                         << QStringLiteral("brackwood: Unknown option 'bogus'.\n");
    QTest::newRow("unknown short option") << QStringList{"-x"} << QStringLiteral("brackwood: Unknown option 'x'.\n");
    QTest::newRow("unknown option beside --version")
        << QStringList{"--version", "--bogus"} << QStringLiteral("brackwood: Unknown option 'bogus'.\n");
    QTest::newRow("an argument") << QStringList{"property.csv"}
                                 << QStringLiteral("brackwood: unexpected argument 'property.csv'; see --help\n");
    QTest::newRow("--help as the value of Qt's option")
        << QStringList{"-qwindowtitle", "--help"}
        << QStringLiteral("brackwood: a help or version option was taken as the value of a Qt option\n");
  }
  void errors_end_with_status_1() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run result = run(arguments, offscreen());
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err, message);
    QCOMPARE(result.out, QString());
  }

  // Without a display a start that would open the window ends at once with
  // one line that names the variables to set, whatever else the arguments
  // hold; a platform chosen by the environment or the arguments is Qt's to
  // open.
  void no_display_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain start") << QStringList{};
    QTest::newRow("unknown option") << QStringList{"--bogus"};
    QTest::newRow("an argument") << QStringList{"property.csv"};
    QTest::newRow("after --, --help is an argument") << QStringList{"--", "--help"};
  }
  void no_display() {
    QFETCH(QStringList, arguments);
    const Run result = run(arguments, without_display());
    QCOMPARE(result.status, 1);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.startsWith(QStringLiteral("brackwood: cannot open a display: ")), qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("DISPLAY")) && result.err.contains(QStringLiteral("WAYLAND_DISPLAY")),
             qPrintable(result.err));
    QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
    QVERIFY(result.err.endsWith(QLatin1Char('\n')));
  }

  // A display that doesn't answer (a stale DISPLAY from ssh, a mistyped
  // name, no compositor behind the name) ends the program with status 1 and
  // one line that names it and how to choose another, instead of Qt's abort.
  void unreachable_display_data() {
    QTest::addColumn<QStringList>("variables");  // NAME=VALUE
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");
    QTest::newRow("DISPLAY=:77") << QStringList{"DISPLAY=:77"} << QStringList{} << QStringLiteral("X11 display ':77'");
    QTest::newRow("DISPLAY=nonsense") << QStringList{"DISPLAY=nonsense"} << QStringList{}
                                      << QStringLiteral("X11 display 'nonsense'");
    QTest::newRow("WAYLAND_DISPLAY=bogus")
        << QStringList{"WAYLAND_DISPLAY=bogus"} << QStringList{} << QStringLiteral("Wayland display 'bogus'");
    QTest::newRow("QT_QPA_PLATFORM=wayland")
        << QStringList{"QT_QPA_PLATFORM=wayland"} << QStringList{} << QStringLiteral("Wayland display 'wayland-0'");
    QTest::newRow("-platform xcb") << QStringList{"DISPLAY=:77"} << QStringList{"-platform", "xcb"}
                                   << QStringLiteral("X11 display ':77'");
  }
  void unreachable_display() {
    QFETCH(QStringList, variables);
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    QProcessEnvironment environment = without_display();
    for (const QString& variable : variables) {
      environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    }
    const Run result = run(arguments, environment);
    QCOMPARE(result.status, 1);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.startsWith(QStringLiteral("brackwood: cannot reach the ")), qPrintable(result.err));
    QVERIFY2(result.err.contains(named), qPrintable(result.err));
    for (const char* way : {"--platform", "DISPLAY", "WAYLAND_DISPLAY"}) {
      QVERIFY2(result.err.contains(QLatin1String(way)), qPrintable(result.err));
    }
    QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
    QVERIFY(result.err.endsWith(QLatin1Char('\n')));
  }

  // The line appears only when no platform that Qt would try can be had:
  // the platforms are tried as Qt tries them, one that answers (or, other
  // than X11 and Wayland, is installed) is enough, and where one was passed
  // over, Qt is handed the one that is left.
  void a_platform_that_can_be_had_is_enough_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM
    QTest::addColumn<bool>("x11");          // whether each answers
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<QString>("error");   // the line after "brackwood: ", empty for none
    QTest::addColumn<QString>("handed");  // the platform handed to Qt
    const QString reach = QStringLiteral(
        "cannot reach the %1; choose another with --platform NAME, DISPLAY or "
        "WAYLAND_DISPLAY");
    const QString none = QStringLiteral(
        "there is no platform %1; the platforms installed are offscreen, wayland, "
        "xcb; choose one with --platform NAME");
    QTest::newRow("Qt's choice, Wayland answers") << QStringList{} << "" << false << true << ""
                                                  << "";
    QTest::newRow("Qt's choice, only X11 answers") << QStringList{} << "" << true << false << ""
                                                   << "xcb";
    QTest::newRow("Qt's choice, neither")
        << QStringList{} << "" << false << false << reach.arg("Wayland display 'w', X11 display ':9'") << "";
    QTest::newRow("QT_QPA_PLATFORM=xcb, only Wayland answers")
        << QStringList{} << "xcb" << false << true << reach.arg("X11 display ':9'") << "";
    QTest::newRow("a list, its second answers") << QStringList{} << "wayland;xcb:option=1" << true << false << ""
                                                << "xcb:option=1";
    QTest::newRow("-platform over QT_QPA_PLATFORM")
        << QStringList{"-platform", "wayland"} << "xcb" << true << false << reach.arg("Wayland display 'w'") << "";
    QTest::newRow("-display names the X11 display")
        << QStringList{"-display", ":5"} << "xcb" << false << false << reach.arg("X11 display ':5'") << "";
    QTest::newRow("another platform, installed") << QStringList{} << "offscreen" << false << false << ""
                                                 << "";
    QTest::newRow("a platform not installed") << QStringList{} << "bogus" << true << true << none.arg("'bogus'") << "";
    QTest::newRow("-platform x11, no such platform")
        << QStringList{"-platform", "x11"} << "" << true << true << none.arg("'x11'") << "";
    QTest::newRow("two not installed") << QStringList{} << "Bogus:a=1;also;bogus" << true << true
                                       << none.arg("'bogus' or 'also'") << "";
    QTest::newRow("one not installed, then one") << QStringList{} << "bogus;Offscreen" << false << false << ""
                                                 << "Offscreen";
    QTest::newRow("Wayland unreached, then one") << QStringList{} << "wayland;offscreen" << true << false << ""
                                                 << "offscreen";
    QTest::newRow("--help needs none") << QStringList{"--help"} << "bogus" << false << false << ""
                                       << "";
  }
  void a_platform_that_can_be_had_is_enough() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(bool, x11);
    QFETCH(bool, wayland);
    QFETCH(QString, error);
    QFETCH(QString, handed);
    static std::map<std::string, std::string> variables;
    variables = {{"DISPLAY", ":9"}, {"WAYLAND_DISPLAY", "w"}, {"QT_QPA_PLATFORM", platform.toStdString()}};
    const auto variable = [](const char* name) -> const char* {
      const auto found = variables.find(name);
      return found == variables.end() ? nullptr : found->second.c_str();
    };
    std::vector<std::string> texts{"brackwood"};
    for (const QString& argument : arguments) texts.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    ui::DisplayProbe probe;
    probe.x11_answers = [&](const std::string&) { return x11; };
    probe.wayland_answers = [&] { return wayland; };
    probe.platforms = [](const std::string&) { return std::vector<std::string>{"offscreen", "wayland", "xcb"}; };
    const ui::StartPlatform start = ui::start_platform(static_cast<int>(argv.size()), argv.data(), variable, probe);
    QCOMPARE(QString::fromStdString(start.error), error.isEmpty() ? QString() : "brackwood: " + error);
    QCOMPARE(QString::fromStdString(start.platform), handed);
    // The platform handed over comes last, where Qt takes it.
    const ui::ApplicationArguments built =
        ui::application_arguments(static_cast<int>(argv.size()), argv.data(), start.platform);
    if (!handed.isEmpty()) {
      QCOMPARE(built.argc, static_cast<int>(argv.size()) + 2);
      QCOMPARE(QString::fromLatin1(built.argv[static_cast<std::size_t>(built.argc) - 1]), handed);
      QCOMPARE(QString::fromLatin1(built.argv[static_cast<std::size_t>(built.argc) - 2]), QStringLiteral("-platform"));
    } else if (!arguments.contains(QStringLiteral("--help"))) {
      QCOMPARE(built.argc, static_cast<int>(argv.size()));
    }
  }

  // The folder that -platformpluginpath or QT_QPA_PLATFORM_PLUGIN_PATH names
  // is looked in; and the program's own look at the plug-ins finds Qt's.
  void platforms_are_looked_for_where_qt_looks() {
    static std::map<std::string, std::string> variables;
    variables = {{"QT_QPA_PLATFORM", "mine"}, {"QT_QPA_PLATFORM_PLUGIN_PATH", "/from/the/environment"}};
    const auto variable = [](const char* name) -> const char* {
      const auto found = variables.find(name);
      return found == variables.end() ? nullptr : found->second.c_str();
    };
    std::string asked;
    ui::DisplayProbe probe;
    probe.platforms = [&](const std::string& folder) {
      asked = folder;
      return std::vector<std::string>{"mine"};
    };
    std::vector<std::string> texts{"brackwood"};
    const auto start = [&] {
      std::vector<char*> argv;
      for (std::string& text : texts) argv.push_back(text.data());
      return ui::start_platform(static_cast<int>(argv.size()), argv.data(), variable, probe);
    };
    QCOMPARE(start().error, std::string());
    QCOMPARE(asked, std::string("/from/the/environment"));
    texts = {"brackwood", "-platformpluginpath", "/from/the/arguments"};
    QCOMPARE(start().error, std::string());
    QCOMPARE(asked, std::string("/from/the/arguments"));

    const std::vector<std::string> installed = ui::DisplayProbe::connecting().platforms("");
    for (const char* platform : {"offscreen", "minimal", "xcb"}) {
      QVERIFY2(std::find(installed.begin(), installed.end(), platform) != installed.end(), platform);
    }
  }

  // A platform that isn't installed (mistyped, or x11 for xcb), chosen by
  // the arguments or the environment, ends the program with status 1 and
  // one line that names the platforms there are, instead of Qt's abort.
  void platform_not_installed_data() {
    QTest::addColumn<QStringList>("variables");  // NAME=VALUE
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");
    QTest::newRow("--platform bogus") << QStringList{} << QStringList{"--platform", "bogus"} << "'bogus'";
    QTest::newRow("-platform x11, no display") << QStringList{} << QStringList{"-platform", "x11"} << "'x11'";
    QTest::newRow("QT_QPA_PLATFORM=bogus") << QStringList{"QT_QPA_PLATFORM=bogus"} << QStringList{} << "'bogus'";
  }
  void platform_not_installed() {
    QFETCH(QStringList, variables);
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    QProcessEnvironment environment = without_display();
    for (const QString& variable : variables) {
      environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    }
    const Run result = run(arguments, environment);
    QCOMPARE(result.status, 1);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.startsWith("brackwood: there is no platform " + named + "; the platforms installed are "),
             qPrintable(result.err));
    for (const char* platform : {"offscreen", "xcb"}) {
      QVERIFY2(result.err.contains(QLatin1String(platform)), qPrintable(result.err));
    }
    QVERIFY2(result.err.endsWith(QStringLiteral("; choose one with --platform NAME\n")), qPrintable(result.err));
    QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
  }

  // Without XDG_RUNTIME_DIR (sudo, su, cron) the look for a Wayland display
  // is quiet too: an unreachable display gives the program's one line, and
  // nothing of libwayland-client's.
  void unreachable_without_a_runtime_folder() {
    QProcessEnvironment environment = without_display();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":77"));
    const Run result = run({}, environment);
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.startsWith(QStringLiteral("brackwood: cannot reach the Wayland display 'wayland-0', X11 "
                                                  "display ':77'; ")),
             qPrintable(result.err));
    QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
  }

  // A stale WAYLAND_DISPLAY beside a working DISPLAY (a real X server, which
  // the test starts): the window opens on X11, and Qt never tries the
  // Wayland display, so nothing of its failure is printed.
  void stale_wayland_beside_x11_is_quiet() {
    if (BRACKWOOD_SANITIZED) {
      QSKIP("the sanitizer build runs no window on a real X server (libxkbcommon-x11's own findings)");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) QSKIP("Xvfb is not installed");
    const QTemporaryDir folder;
    QProcess server;
    server.start(QStringLiteral("sh"), {"-c",
                                        "exec Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>\"$0\" "
                                        ">/dev/null 2>&1",
                                        folder.filePath(QStringLiteral("display"))});
    QVERIFY(server.waitForStarted());
    const auto stop_server = qScopeGuard([&] {
      server.terminate();
      server.waitForFinished();
    });
    QString display;
    for (int i = 0; i < 100 && display.isEmpty(); ++i) {
      QTest::qWait(50);
      QFile file(folder.filePath(QStringLiteral("display")));
      if (file.open(QIODevice::ReadOnly)) display = QString::fromLatin1(file.readAll()).trimmed();
    }
    if (display.isEmpty()) QSKIP("the virtual X server did not start");

    QProcessEnvironment environment = without_display();
    environment.insert(QStringLiteral("DISPLAY"), ":" + display);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("stale"));
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kProgram, QStringList{});
    QVERIFY(process.waitForStarted());
    const bool ended = process.waitForFinished(2000);
    process.kill();
    process.waitForFinished();
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(!ended, qPrintable(err));
    QCOMPARE(err, QString());
  }

  // Qt's own options still start the window: the program is running, not
  // ended by an error, when it is stopped.
  void qt_options_start_the_window() {
    QProcess process;
    process.setProcessEnvironment(without_display());
    process.start(kProgram, {"-platform", "offscreen", "-style", "Fusion", "-reverse"});
    QVERIFY(process.waitForStarted());
    QVERIFY2(!process.waitForFinished(1500), qPrintable(process.readAllStandardError()));
    process.kill();
    process.waitForFinished();
  }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
