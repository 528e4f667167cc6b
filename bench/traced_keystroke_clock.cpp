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
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(keystrokes));
  for (long i = 0; i < keystrokes; ++i) {
    player.reset();
    for (const sample::Input& input : sample::kTraceInputs) player.type(input.cell, input.text);
    const auto start = std::chrono::steady_clock::now();
    player.type(1, "4");
    const auto stop = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  // The figure the keystroke must give, and no failure on the way.
  if (player.sheet().text(67) != "4487" || !out.str().empty()) {
    std::fprintf(stderr, "traced_keystroke_clock: the trace went wrong\n");
    return 1;
  }
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double fraction) {
    return micros[static_cast<std::size_t>(fraction * static_cast<double>(micros.size() - 1))];
  };
  std::printf("traced keystroke: median %.2f us, p90 %.2f us, p99 %.2f us (%ld keystrokes)\n", at(0.5), at(0.9),
              at(0.99), keystrokes);
  return 0;
}
