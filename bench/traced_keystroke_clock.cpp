// The traced keystroke (ripple_bench's BM_TracedKeystroke) timed with the
// standard clock alone, so that the same program builds wherever the
// worksheet does: natively and as WebAssembly under node, where Google
// Benchmark is not at hand. scripts/bench-wasm runs both builds in turn;
// web/bench.mjs runs it built natively and as the page's module is built
// (web/CMakeLists.txt's brackwood-keystroke-bench).
//
//   usage: traced_keystroke_clock [KEYSTROKES]     default 20000
//
// Each round resets the worksheet and enters row 1 without its units, the
// repairs, the rate and the loan (not timed), then types 4 into Edit1 (timed
// on its own). Prints the median, 90th and 99th percentile in microseconds.
//
// Side by side, a second worksheet that keeps the working of every figure
// (engine/working.h) takes the same keystroke, its rounds taking turns with
// the first one's so that the machine's noise falls on both alike; the
// second line gives its times and its median over the first one's.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "tools/replay.h"
#include "tests/fixtures/sample_property.h"

int main(int argc, char** argv) {
  long keystrokes = 20000;
  if (argc > 2 || (argc == 2 && (keystrokes = std::strtol(argv[1], nullptr, 10)) <= 0)) {
    std::fprintf(stderr, "usage: traced_keystroke_clock [KEYSTROKES]\n");
    return 2;
  }
  std::ostringstream out;
  replay::Player player(out);
  replay::Player kept(out);
  kept.sheet().keep_working();
  std::vector<double> micros, kept_micros;
  micros.reserve(static_cast<std::size_t>(keystrokes));
  kept_micros.reserve(static_cast<std::size_t>(keystrokes));
  const auto round = [](replay::Player& p, std::vector<double>& times) {
    p.reset();
    for (const sample::Input& input : sample::kTraceInputs) p.type(input.cell, input.text);
    const auto start = std::chrono::steady_clock::now();
    p.type(1, "4");
    const auto stop = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  };
  for (long i = 0; i < keystrokes; ++i) {
    round(player, micros);
    round(kept, kept_micros);
  }
  // The figure the keystroke must give, and no failure on the way.
  if (player.sheet().text(67) != "4487" || kept.sheet().text(67) != "4487" || !out.str().empty() ||
      kept.sheet().working()->of(67).steps.empty()) {
    std::fprintf(stderr, "traced_keystroke_clock: the trace went wrong\n");
    return 1;
  }
  const auto at = [](std::vector<double>& times, double fraction) {
    std::sort(times.begin(), times.end());
    return times[static_cast<std::size_t>(fraction * static_cast<double>(times.size() - 1))];
  };
  std::printf("traced keystroke: median %.2f us, p90 %.2f us, p99 %.2f us (%ld keystrokes)\n", at(micros, 0.5),
              at(micros, 0.9), at(micros, 0.99), keystrokes);
  std::printf("traced keystroke, working kept: median %.2f us, p90 %.2f us, p99 %.2f us; median %.3f times the first\n",
              at(kept_micros, 0.5), at(kept_micros, 0.9), at(kept_micros, 0.99),
              at(kept_micros, 0.5) / at(micros, 0.5));
  return 0;
}
