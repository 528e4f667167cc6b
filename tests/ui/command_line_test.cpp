// The program's command line, run as the program itself: help and the
// version answer without a display and open no window, Qt's own options are
// taken beside them, and anything else ends the program with status 1.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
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
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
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
    QTest::newRow("Qt's options beside it") << QStringList{"-platform", "xcb", "-style", "Fusion", "--version"}
                                            << kVersionLine;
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
    QTest::newRow("unknown long option") << QStringList{"--bogus"} << QStringLiteral("brackwood: Unknown option 'bogus'.\n");
    QTest::newRow("unknown short option") << QStringList{"-x"} << QStringLiteral("brackwood: Unknown option 'x'.\n");
    QTest::newRow("unknown option beside --version") << QStringList{"--version", "--bogus"}
                                                     << QStringLiteral("brackwood: Unknown option 'bogus'.\n");
    QTest::newRow("an argument") << QStringList{"property.csv"}
                                 << QStringLiteral("brackwood: unexpected argument 'property.csv'; see --help\n");
    QTest::newRow("--help as the value of Qt's option") << QStringList{"-qwindowtitle", "--help"}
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
    QTest::newRow("WAYLAND_DISPLAY=bogus") << QStringList{"WAYLAND_DISPLAY=bogus"} << QStringList{}
                                           << QStringLiteral("Wayland display 'bogus'");
    QTest::newRow("QT_QPA_PLATFORM=wayland") << QStringList{"QT_QPA_PLATFORM=wayland"} << QStringList{}
                                             << QStringLiteral("Wayland display 'wayland-0'");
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

  // The line appears only when no display that Qt would try answers: the
  // platforms are tried as Qt tries them, and one that answers is enough.
  void a_display_that_answers_is_enough_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM
    QTest::addColumn<bool>("x11");          // whether each answers
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<QString>("line");      // what the line names, empty for none
    QTest::newRow("Qt's choice, Wayland answers") << QStringList{} << "" << false << true << "";
    QTest::newRow("Qt's choice, X11 answers") << QStringList{} << "" << true << false << "";
    QTest::newRow("Qt's choice, neither") << QStringList{} << "" << false << false
                                          << "Wayland display 'w', X11 display ':9'";
    QTest::newRow("QT_QPA_PLATFORM=xcb, only Wayland answers") << QStringList{} << "xcb" << false << true
                                                               << "X11 display ':9'";
    QTest::newRow("a list, its second answers") << QStringList{} << "wayland;xcb:option=1" << true << false << "";
    QTest::newRow("-platform over QT_QPA_PLATFORM") << QStringList{"-platform", "wayland"} << "xcb" << true << false
                                                    << "Wayland display 'w'";
    QTest::newRow("-display names the X11 display") << QStringList{"-display", ":5"} << "xcb" << false << false
                                                    << "X11 display ':5'";
    QTest::newRow("another platform is Qt's") << QStringList{} << "offscreen" << false << false << "";
    QTest::newRow("--help needs none") << QStringList{"--help"} << "xcb" << false << false << "";
  }
  void a_display_that_answers_is_enough() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(bool, x11);
    QFETCH(bool, wayland);
    QFETCH(QString, line);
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
    const std::string message =
        ui::unreachable_display_message(static_cast<int>(argv.size()), argv.data(), variable, probe);
    if (line.isEmpty()) {
      QCOMPARE(message, std::string());
    } else {
      QCOMPARE(QString::fromStdString(message),
               "brackwood: cannot reach the " + line + "; choose another with --platform NAME, DISPLAY or "
               "WAYLAND_DISPLAY");
    }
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
