// Keystroke durations, reported as the median and the 90th and 99th
// percentiles in microseconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

class KeystrokeTimings {
 public:
  // Runs one keystroke and returns its duration in seconds.
  template <class Keystroke>
  double time(Keystroke&& keystroke) {
    const auto start = std::chrono::steady_clock::now();
    keystroke();
    const auto stop = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(stop - start).count();
    seconds_.push_back(seconds);
    return seconds;
  }

  void report(benchmark::State& state) {
    if (seconds_.empty()) return;
    std::sort(seconds_.begin(), seconds_.end());
    auto at = [this](double fraction) {
      return seconds_[static_cast<std::size_t>(fraction * static_cast<double>(seconds_.size() - 1))] * 1e6;
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["p99_us"] = at(0.99);
  }

 private:
  std::vector<double> seconds_;
};

}  // namespace bench
