// The traced keystroke, timed: 4 typed into the empty Edit1 of a worksheet
// that holds the rest of row 1, the repairs, the rate and the loan inputs.
// Built natively and as WebAssembly (run under node) from this one file, so
// that both are timed the same way in one run (web/bench.mjs).
//
//   brackwood-keystroke-bench [ROUNDS]   prints: median_us p90_us rounds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/application.h"
#include "engine/failure.h"

namespace {

struct Silent : engine::Reporter {
  int count = 0;
  void report(const std::string&) override { ++count; }
};

void type(engine::Sheet& sheet, int cell, const std::string& text) {
  for (char c : text) sheet.user_edit(cell, sheet.text(cell) + c);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
  Silent silent;
  calc::Application application(silent);
  engine::Sheet& sheet = application.sheet();
  const std::pair<int, const char*> inputs[] = {{3, "50"},     {5, "1000"},   {2, "5"},  {10, "100"},
                                                {61, "8"},     {64, "100000"}, {65, "10"}, {66, "240"}};
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(rounds));
  for (int i = 0; i < rounds; ++i) {
    application.reset();
    for (const auto& [cell, text] : inputs) type(sheet, cell, text);
    const auto start = std::chrono::steady_clock::now();
    sheet.user_edit(1, "4");
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  if (sheet.text(67) != "4487" || silent.count != 0) {
    std::fprintf(stderr, "the trace went wrong\n");
    return 1;
  }
  std::sort(times.begin(), times.end());
  std::printf("%.2f %.2f %d\n", times[times.size() / 2], times[times.size() * 9 / 10], rounds);
  return 0;
}
