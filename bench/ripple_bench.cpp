// The keystroke ripple, headless: how long one keystroke takes from the
// user's edit until every handler it set off has run, and how many handler
// runs and text changes it causes.
//
//   BM_TracedKeystroke  4 typed into an empty Edit1 with the rest of row 1,
//                       the repairs, the rate and the loan inputs entered
//   BM_WholeProperty    a whole property typed key by key into a fresh
//                       worksheet: four rows, eight expenses, other income,
//                       rate and loan inputs
//
// Each keystroke is timed on its own (manual time); setting up the sheet
// before it is not timed. Counters: the median, 90th and 99th percentile
// keystroke in microseconds, and per keystroke the handler runs
// that changes of text started and the text changes themselves.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <sstream>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "calc/worksheet.h"
#include "bench/keystroke_timings.h"
#include "tests/fixtures/sample_property.h"
#include "tools/replay.h"

namespace {

using sample::Input;
using sample::kTraceInputs;
using sample::kWholeProperty;

// What one keystroke sets off, counted on a sheet whose handlers are
// wrapped.
struct Counts {
  long keystrokes = 0;
  long handler_runs = 0;
  long text_changes = 0;
  long most_handler_runs = 0;
};

class CountingPlayer {
 public:
  CountingPlayer() {
    for (const calc::Binding& binding : calc::bindings()) {
      player_.sheet().bind(binding.cell, [this, run = binding.run](engine::Sheet& sheet) {
        ++runs_;
        run(sheet);
      });
    }
    player_.sheet().set_observer([this](int, const std::string&) { ++changes_; });
  }
  replay::Player& player() { return player_; }

  // Types `text` into `cell` key by key, counting each keystroke.
  void type(int cell, std::string_view text, Counts& counts) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      runs_ = 0;
      changes_ = 0;
      player_.type(cell, text.substr(i, 1));
      ++counts.keystrokes;
      counts.handler_runs += runs_;
      counts.text_changes += changes_;
      counts.most_handler_runs = std::max(counts.most_handler_runs, runs_);
    }
  }

 private:
  std::ostringstream out_;
  replay::Player player_{out_};
  long runs_ = 0;
  long changes_ = 0;
};

// The figures of what one keystroke sets off, beside its durations.
void report(benchmark::State& state, bench::KeystrokeTimings& timings, const Counts& counts) {
  timings.report(state);
  const double keys = static_cast<double>(counts.keystrokes);
  state.counters["handler_runs_per_key"] = static_cast<double>(counts.handler_runs) / keys;
  state.counters["most_handler_runs"] = static_cast<double>(counts.most_handler_runs);
  state.counters["text_changes_per_key"] = static_cast<double>(counts.text_changes) / keys;
  state.counters["keys"] = keys;
}

template <std::size_t N>
void type_all(replay::Player& player, const std::array<Input, N>& inputs) {
  for (const Input& input : inputs) player.type(input.cell, input.text);
}

void BM_TracedKeystroke(benchmark::State& state) {
  Counts counts;
  {
    CountingPlayer counting;
    type_all(counting.player(), kTraceInputs);
    counting.type(1, "4", counts);
  }
  std::ostringstream out;
  replay::Player player(out);
  bench::KeystrokeTimings timings;
  for (auto _ : state) {
    player.reset();
    type_all(player, kTraceInputs);
    state.SetIterationTime(timings.time([&] { player.type(1, "4"); }));
  }
  if (player.sheet().text(67) != "4487" || !out.str().empty()) state.SkipWithError("the trace went wrong");
  report(state, timings, counts);
}
BENCHMARK(BM_TracedKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_WholeProperty(benchmark::State& state) {
  Counts counts;
  {
    CountingPlayer counting;
    for (const Input& input : kWholeProperty) counting.type(input.cell, input.text, counts);
  }
  std::ostringstream out;
  replay::Player player(out);
  bench::KeystrokeTimings timings;
  for (auto _ : state) {
    player.reset();
    double seconds = 0;
    for (const Input& input : kWholeProperty) {
      for (std::size_t i = 0; i < input.text.size(); ++i) {
        seconds += timings.time([&] { player.type(input.cell, input.text.substr(i, 1)); });
      }
    }
    state.SetIterationTime(seconds);
  }
  if (player.sheet().text(70).empty() || !out.str().empty()) state.SkipWithError("the property went wrong");
  state.SetItemsProcessed(state.iterations() * counts.keystrokes);
  report(state, timings, counts);
}
BENCHMARK(BM_WholeProperty)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
