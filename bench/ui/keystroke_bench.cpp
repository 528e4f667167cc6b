// Keystroke to screen: one key typed into Edit1 of a full worksheet in the
// calculator's window, under the offscreen platform unless QT_QPA_PLATFORM
// says otherwise.
//
// The worksheet holds a whole property, typed key by key into the window:
// four rows, eight expenses, other income, the capitalization rate and the
// loan inputs; Edit1 holds "4". The timed keystroke is "0" at the end of
// Edit1 ("4" becomes "40" units), which ripples through every step.
//
//   BM_EngineKeystroke    reference: the same edit on a headless worksheet,
//                         from the user's edit until the last handler ran
//   BM_KeystrokeToFields  the key pressed and released on Edit1 (QTest
//                         events through the application) until the call
//                         returns, when every changed field shows its new
//                         text: the whole ripple and the window's mirror
//   BM_KeystrokeToPaint   the same, then the window's pending repaint is
//                         delivered at once, so the changed fields are
//                         painted and the backing store flushed
//
// Each keystroke is timed on its own (manual time); putting Edit1 back to
// "4" after it is not timed. After every keystroke, untimed, each field is
// checked against the worksheet. Counters: median, 90th and 99th
// percentile keystroke in microseconds; fields whose text the keystroke
// changed; widgets painted by the repaint.
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "calc/application.h"
#include "engine/cells.h"
#include "engine/failure.h"
#include "ui/form.h"
#include "bench/keystroke_timings.h"
#include "tests/fixtures/sample_property.h"

namespace {

using sample::Input;
using sample::kWholeProperty;

class CountingReporter final : public engine::Reporter {
 public:
  void report(const std::string&) override { ++reports; }
  int reports = 0;
};

// The calculator's window with the whole property typed in, shown and
// active, the focus at the end of Edit1.
class Worksheet {
 public:
  Worksheet() : form_(environment()) {
    form_.show();
    QApplication::setActiveWindow(&form_);
    (void)QTest::qWaitForWindowExposed(&form_);
    for (const Input& input : kWholeProperty) {
      QLineEdit* edit = form_.cell(input.cell);
      edit->setFocus(Qt::TabFocusReason);
      QTest::keyClicks(edit, QString::fromUtf8(input.text.data(), static_cast<qsizetype>(input.text.size())));
    }
    edit1()->setFocus(Qt::TabFocusReason);
    edit1()->end(false);
    QCoreApplication::processEvents();
  }

  ui::TForm1& form() { return form_; }
  QLineEdit* edit1() { return form_.cell(1); }
  int reports() const { return reporter_.reports; }

  std::array<QString, engine::kLastCell + 1> shown_texts() const {
    std::array<QString, engine::kLastCell + 1> texts;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell)
      texts[static_cast<std::size_t>(cell)] = form_.cell(cell)->text();
    return texts;
  }

  // Every field shows its worksheet text, and Edit1 the expected one.
  bool mirrored(std::string_view edit1_text) const {
    if (form_.sheet().text(1) != edit1_text) return false;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      if (form_.cell(cell)->text().toStdString() != form_.sheet().text(cell)) return false;
    }
    return true;
  }

 private:
  ui::Environment environment() {
    ui::Environment environment;
    environment.regional_settings = [] { return engine::RegionalSettings{}; };
    environment.today = [] { return QDate(2007, 3, 5); };
    environment.has_default_printer = [] { return false; };
    environment.run_printer_setup_dialog = [](QWidget*) {};
    environment.reporter = &reporter_;
    return environment;
  }

  CountingReporter reporter_;
  ui::TForm1 form_;
};

// Built on first use; main ends it while the application still exists.
std::unique_ptr<Worksheet> the_worksheet;

Worksheet& worksheet() {
  if (!the_worksheet) the_worksheet = std::make_unique<Worksheet>();
  return *the_worksheet;
}

// Delivers the window's pending repaint now: the widgets marked dirty are
// painted and the backing store is flushed.
void repaint_now(QWidget& window) { QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest); }

// The timed part: one key "0" into Edit1, and the repaint if asked. Kept out
// of line, so that a profiler can collect this alone
// (valgrind --tool=callgrind --toggle-collect='*press_zero*').
[[gnu::noinline]] void press_zero(QLineEdit* edit1, QWidget& window, bool paint) {
  QTest::keyClick(edit1, Qt::Key_0);
  if (paint) repaint_now(window);
}

// Counts paint events while it lives.
class PaintCounter : public QObject {
 public:
  PaintCounter() { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

void BM_EngineKeystroke(benchmark::State& state) {
  CountingReporter reporter;
  calc::Application application(reporter);
  engine::Sheet& sheet = application.sheet();
  for (const Input& input : kWholeProperty) {
    for (std::size_t n = 1; n <= input.text.size(); ++n) sheet.user_edit(input.cell, input.text.substr(0, n));
  }
  // The headless worksheet must hold what the window holds.
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
    if (sheet.text(cell) != worksheet().form().sheet().text(cell)) {
      state.SkipWithError(("the headless worksheet differs in " + engine::cell_name(cell)).c_str());
      return;
    }
  }
  bench::KeystrokeTimings timings;
  for (auto _ : state) {
    state.SetIterationTime(timings.time([&] { sheet.user_edit(1, "40"); }));
    sheet.user_edit(1, "4");
  }
  if (reporter.reports != 0) state.SkipWithError("a failure was reported");
  timings.report(state);
}
BENCHMARK(BM_EngineKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

void keystroke_bench(benchmark::State& state, bool paint) {
  Worksheet& sheet = worksheet();
  QLineEdit* edit1 = sheet.edit1();
  if (!sheet.mirrored("4")) {
    state.SkipWithError("the worksheet is not as typed");
    return;
  }
  repaint_now(sheet.form());

  // One keystroke untimed first: what it changes and what it paints.
  const auto before = sheet.shown_texts();
  int paints = 0;
  {
    PaintCounter counter;
    press_zero(edit1, sheet.form(), paint);
    paints = counter.paints;
  }
  const auto after = sheet.shown_texts();
  int changed = 0;
  for (std::size_t cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) changed += before[cell] != after[cell];
  QTest::keyClick(edit1, Qt::Key_Backspace);
  repaint_now(sheet.form());
  if (changed < 2 || (paint && paints == 0)) {
    state.SkipWithError("the keystroke did not ripple or paint");
    return;
  }

  bench::KeystrokeTimings timings;
  bool ok = true;
  for (auto _ : state) {
    state.SetIterationTime(timings.time([&] { press_zero(edit1, sheet.form(), paint); }));
    ok = ok && sheet.mirrored("40");
    QTest::keyClick(edit1, Qt::Key_Backspace);
    if (paint) repaint_now(sheet.form());
    ok = ok && sheet.mirrored("4");
  }
  if (!ok) state.SkipWithError("a field did not show its worksheet text");
  if (sheet.reports() != 0) state.SkipWithError("a failure was reported");
  timings.report(state);
  state.counters["fields_changed"] = changed;
  if (paint) state.counters["widgets_painted"] = paints;
}

void BM_KeystrokeToFields(benchmark::State& state) { keystroke_bench(state, false); }
BENCHMARK(BM_KeystrokeToFields)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_KeystrokeToPaint(benchmark::State& state) { keystroke_bench(state, true); }
BENCHMARK(BM_KeystrokeToPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  the_worksheet.reset();
  return 0;
}
