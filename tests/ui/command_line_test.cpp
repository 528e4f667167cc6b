// The program's command line, run as the program itself: help and the
// version answer without a display and open no window, Qt's own options are
// taken beside them, and anything else ends the program with status 1.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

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
