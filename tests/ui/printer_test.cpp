// "Printer Setup" on a real print system: a CUPS scheduler of the test's own
// (its configuration, spool and logs in a temporary folder, reached through
// its own socket, nothing of the machine's print system used) with a PDF
// printer as its default. The window's desktop printer check and dialog run
// against it: the dialog is a printer setup, and neither confirming nor
// cancelling it queues a job or writes to the spool.
//
// Skips (exit 77) where the scheduler cannot be started.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

#include "tests/ui/form_fixture.h"
#include "ui/printer_setup.h"
#include "ui/printing.h"

namespace {

constexpr int kSkipped = 77;
const QString kPrinter = QStringLiteral("PDF");
const QString kPrinterDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

QString find_program(const QString& name) {
  const QString found = QStandardPaths::findExecutable(name);
  if (!found.isEmpty()) return found;
  return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin"});
}

bool write_file(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(text.toUtf8()) >= 0;
}

QString read_file(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// A CUPS scheduler that runs in the foreground as a child of the test and
// listens on a socket in its own folder only.
class Scheduler {
 public:
  struct Run {
    int code = -1;
    QString output;
  };

  ~Scheduler() { stop(); }

  // Starts the scheduler and waits until it answers. Returns why it could
  // not be started, or nothing.
  std::optional<QString> start() {
    cupsd_path_ = find_program("cupsd");
    if (cupsd_path_.isEmpty()) return "cupsd is not installed (Debian package cups-daemon)";
    for (const char* client : {"lpadmin", "lpstat", "lp", "cupsdisable"}) {
      if (find_program(client).isEmpty())
        return QString("%1 is not installed (Debian package cups-client)").arg(client);
    }
    if (!dir_.isValid()) return "no temporary folder: " + dir_.errorString();
    const QDir dir(dir_.path());
    for (const char* sub : {"root", "spool", "tmp", "cache", "state", "log"}) {
      if (!dir.mkpath(sub)) return QString("cannot make %1").arg(dir.filePath(sub));
    }
    socket_ = dir.filePath("cups.sock");
    const QString files_conf = dir.filePath("root/cups-files.conf");
    const QString cupsd_conf = dir.filePath("root/cupsd.conf");
    // Every file the scheduler writes goes into the folder; it serves no
    // network port, browses for no printers and shares none.
    const bool written = write_file(files_conf, QString("ServerRoot %1/root\n"
                                                        "RequestRoot %1/spool\n"
                                                        "TempDir %1/tmp\n"
                                                        "CacheDir %1/cache\n"
                                                        "StateDir %1/state\n"
                                                        "ServerKeychain %1/root/ssl\n"
                                                        "FileDevice Yes\n"
                                                        "Printcap %1/state/printcap\n"
                                                        "ErrorLog %1/log/error_log\n"
                                                        "AccessLog %1/log/access_log\n"
                                                        "PageLog %1/log/page_log\n")
                                                    .arg(dir_.path())) &&
                         write_file(cupsd_conf, QString("Listen %1\n"
                                                        "Browsing No\n"
                                                        "DefaultShared No\n"
                                                        "WebInterface No\n"
                                                        "LogLevel warn\n"
                                                        "DefaultAuthType None\n"
                                                        "<Policy default>\n"
                                                        "  JobPrivateAccess default\n"
                                                        "  JobPrivateValues default\n"
                                                        "  SubscriptionPrivateAccess default\n"
                                                        "  SubscriptionPrivateValues default\n"
                                                        "  <Limit All>\n"
                                                        "    Order deny,allow\n"
                                                        "  </Limit>\n"
                                                        "</Policy>\n")
                                                    .arg(socket_));
    if (!written) return "cannot write the scheduler's configuration in " + dir_.path();

    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    cupsd_.start(cupsd_path_, {"-f", "-c", cupsd_conf, "-s", files_conf});
    if (!cupsd_.waitForStarted(5000)) return "cupsd did not start: " + cupsd_.errorString();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
      cupsd_.waitForFinished(50);
      if (cupsd_.state() == QProcess::NotRunning) {
        return "cupsd ended at once: " +
               (QString::fromUtf8(cupsd_.readAll()) + read_file(dir.filePath("log/error_log"))).trimmed();
      }
      if (QFileInfo::exists(socket_) && client("lpstat", {"-r"}).output == "scheduler is running") return std::nullopt;
    }
    return "cupsd did not answer within 10 s: " + read_file(dir.filePath("log/error_log"));
  }

  void stop() {
    if (cupsd_.state() == QProcess::NotRunning) return;
    cupsd_.terminate();
    if (!cupsd_.waitForFinished(5000)) {
      cupsd_.kill();
      cupsd_.waitForFinished(5000);
    }
  }

  // Runs a CUPS client program against this scheduler.
  Run client(const QString& program, const QStringList& arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CUPS_SERVER", socket_);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(find_program(program), arguments);
    if (!process.waitForFinished(10000)) {
      process.kill();
      process.waitForFinished();
      return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll()).trimmed()};
  }

  QString socket() const { return socket_; }
  QString folder() const { return dir_.path(); }
  QString spool() const { return QDir(dir_.path()).filePath("spool"); }

  // Every file and folder of the spool with its size.
  QStringList spool_contents() const {
    QStringList entries;
    QDirIterator it(spool(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      entries << QDir(spool()).relativeFilePath(it.filePath()) + " " + QString::number(it.fileInfo().size());
    }
    entries.sort();
    return entries;
  }

  // The scheduler's jobs of any state, one line each.
  Run jobs() const { return client("lpstat", {"-W", "all", "-o"}); }

 private:
  QTemporaryDir dir_{QDir::tempPath() + "/brackwood-cups-XXXXXX"};
  QString cupsd_path_;
  QString socket_;
  QProcess cupsd_;
};

Scheduler* scheduler = nullptr;

// What the window shows, apart from the dialogs.
struct Visible {
  QString title;
  QStringList cells;
  QString memo;
  bool operator==(const Visible&) const = default;
};

Visible visible(const ui::TForm1& form) {
  Visible shown{form.windowTitle(), {}, form.memo()->toPlainText()};
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) shown.cells << form.cell(cell)->text();
  return shown;
}

QString without_access_key(QString text) { return text.remove(u'&'); }

// A modal dialog as it was seen before the driver pressed one of its buttons.
struct SeenDialog {
  QString title;
  QString confirm;      // the text of the button that accepts
  QString cancel;       // the text of the button that rejects
  QStringList others;   // any further shown button of the button box
  QStringList choices;  // the items of the shown drop-down lists
  QStringList buttons;  // every shown, enabled push button outside the button box
};

SeenDialog look_at(QWidget* dialog) {
  SeenDialog seen{dialog->windowTitle(), {}, {}, {}, {}, {}};
  auto* box = dialog->findChild<QDialogButtonBox*>();
  for (QAbstractButton* button : box != nullptr ? box->buttons() : QList<QAbstractButton*>{}) {
    if (!button->isVisible()) continue;
    const QString text = without_access_key(button->text());
    switch (box->buttonRole(button)) {
      case QDialogButtonBox::AcceptRole:
        seen.confirm = text;
        break;
      case QDialogButtonBox::RejectRole:
        seen.cancel = text;
        break;
      default:
        seen.others << text;
        break;
    }
  }
  for (QComboBox* combo : dialog->findChildren<QComboBox*>()) {
    if (!combo->isVisible()) continue;
    for (int i = 0; i < combo->count(); ++i) seen.choices << combo->itemText(i);
  }
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->isVisible() && button->isEnabled() && (box == nullptr || !box->isAncestorOf(button))) {
      seen.buttons << without_access_key(button->text());
    }
  }
  return seen;
}

// Presses, one modal dialog at a time, the buttons named by the steps: "OK"
// and "Cancel" are the button box's accept and reject buttons, any other name
// a button with that caption. Each press is queued, so the dialog it opens
// runs outside the driver's timer. After 20 s it rejects whatever is open.
class DialogDriver {
 public:
  explicit DialogDriver(QStringList steps) : steps_(std::move(steps)) {
    clock_.start();
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }

  std::vector<SeenDialog> seen;  // each modal dialog, as it first appeared
  bool timed_out = false;

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (clock_.elapsed() > 20000) {
      timed_out = true;
      QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
      return;
    }
    if (modal == pressed_ || next_ >= steps_.size()) return;
    if (std::find(dialogs_.begin(), dialogs_.end(), modal) == dialogs_.end()) {
      dialogs_.emplace_back(modal);
      seen.push_back(look_at(modal));
    }
    QAbstractButton* button = find_button(modal, steps_.at(next_));
    if (button == nullptr) return;  // the run times out and the test fails on what it saw
    ++next_;
    pressed_ = modal;
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
  }

  static QAbstractButton* find_button(QWidget* dialog, const QString& step) {
    if (auto* box = dialog->findChild<QDialogButtonBox*>(); box != nullptr && (step == "OK" || step == "Cancel")) {
      const auto role = step == "OK" ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole;
      for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == role) return button;
      }
      return nullptr;
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
      if (button->isVisible() && without_access_key(button->text()) == step) return button;
    }
    return nullptr;
  }

  QStringList steps_;
  std::vector<QWidget*> dialogs_;  // only compared, never dereferenced
  qsizetype next_ = 0;
  QPointer<QWidget> pressed_;
  QElapsedTimer clock_;
  QTimer timer_;
};

}  // namespace

class PrinterTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(ui::PrintingModule(ui::printing_module_path()).has_default_printer(),
             "the scheduler's default printer is not seen as the default");
  }

  // The dialog that "Printer Setup" opens, and the answers to it: the window
  // shows the same afterwards, and no job reaches the scheduler.
  void printer_setup_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("confirmed") << QStringList{"OK"} << 1;
    QTest::newRow("cancelled") << QStringList{"Cancel"} << 1;
    QTest::newRow("properties confirmed, then the setup") << QStringList{"Properties", "OK", "OK"} << 2;
    QTest::newRow("properties cancelled, then the setup") << QStringList{"Properties", "Cancel", "Cancel"} << 2;
  }
  void printer_setup() {
    QFETCH(QStringList, steps);
    QFETCH(int, dialogs);
    uitest::RecordingReporter reporter;
    ui::Environment environment = ui::Environment::desktop();
    environment.reporter = &reporter;
    ui::TForm1 form(environment);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.cell(3)->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form.cell(3), "50");
    form.memo()->setPlainText("a note");
    const Visible before = visible(form);
    const QStringList spool_before = scheduler->spool_contents();

    DialogDriver driver(steps);
    form.PrinterSetup1Click();

    QVERIFY(!driver.timed_out);
    QCOMPARE(static_cast<int>(driver.seen.size()), dialogs);
    const SeenDialog& setup = driver.seen.front();
    QCOMPARE(setup.title, QStringLiteral("Printer Setup"));
    QCOMPARE(setup.confirm, QStringLiteral("OK"));
    QCOMPARE(setup.cancel, QStringLiteral("Cancel"));
    QCOMPARE(setup.others, QStringList{});
    QVERIFY2(setup.choices.contains(kPrinter), qPrintable(setup.choices.join(", ")));
    QVERIFY2(setup.buttons.contains("Properties"), qPrintable(setup.buttons.join(", ")));
    if (dialogs == 2) {
      // The printer's properties, its page sizes among them.
      QVERIFY2(driver.seen.at(1).choices.contains("A4"), qPrintable(driver.seen.at(1).choices.join(", ")));
    }

    QVERIFY(reporter.texts.empty());
    QVERIFY(visible(form) == before);
    const Scheduler::Run jobs = scheduler->jobs();
    QCOMPARE(jobs.code, 0);
    QCOMPARE(jobs.output, QString());
    QCOMPARE(scheduler->spool_contents(), spool_before);
  }

  // The checks above see a job when there is one: a job sent to the printer
  // is listed and written to the spool. It runs last, since it leaves the
  // job behind.
  void a_queued_job_is_seen() {
    const QStringList spool_before = scheduler->spool_contents();
    const QString document = QDir(scheduler->folder()).filePath("page.txt");
    QVERIFY(write_file(document, "a page\n"));
    const Scheduler::Run queued = scheduler->client("lp", {"-d", kPrinter, document});
    QVERIFY2(queued.code == 0, qPrintable(queued.output));
    const Scheduler::Run jobs = scheduler->jobs();
    QCOMPARE(jobs.code, 0);
    QVERIFY2(jobs.output.startsWith(kPrinter + "-"), qPrintable(jobs.output));
    QVERIFY(scheduler->spool_contents() != spool_before);
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Scheduler own;
  if (const std::optional<QString> why = own.start()) {
    std::printf("SKIP: no CUPS scheduler of the test's own: %s\n", qPrintable(*why));
    return kSkipped;
  }
  scheduler = &own;
  // The cups-pdf backend is root's alone: a scheduler that another user runs
  // cannot see it and sends the same printer to /dev/null instead.
  const QString device = geteuid() == 0 ? "cups-pdf:/" : "file:/dev/null";
  const Scheduler::Run added = own.client("lpadmin", {"-p", kPrinter, "-E", "-v", device, "-P", kPrinterDriver});
  const Scheduler::Run made_default = own.client("lpadmin", {"-d", kPrinter});
  // Stopped, the printer still takes jobs but runs none: a job that reached
  // it would be listed and spooled, and no file would be written.
  const Scheduler::Run stopped = own.client("cupsdisable", {kPrinter});
  if (added.code != 0 || made_default.code != 0 || stopped.code != 0) {
    std::printf("FAIL: the PDF printer could not be set up (Debian package printer-driver-cups-pdf): %s %s %s\n",
                qPrintable(added.output), qPrintable(made_default.output), qPrintable(stopped.output));
    return 1;
  }
  // The print support reaches this scheduler and no other; a printer named
  // in the environment would stand in for its default.
  qputenv("CUPS_SERVER", own.socket().toLocal8Bit());
  qunsetenv("PRINTER");
  qunsetenv("LPDEST");
  PrinterTest test;
  const int result = QTest::qExec(&test, argc, argv);
  own.stop();
  return result;
}

#include "printer_test.moc"
