// Reading and writing a number, side by side with the C library on the same
// inputs: strtold for reading, snprintf("%.15Lg") for writing. The goal is
// each of ours at most half the C library's time per conversion.
//
// The mix is what a worksheet holds: money figures typed or computed,
// fractions written with 15 digits, whole counts, and a few large and small
// exponents. "per_conversion" is the time of one conversion.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/number_text.h"

namespace {

using engine::ext;

const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = {
      // Money figures, as typed and as the worksheet writes them.
      "1234.5",
      "250000",
      "-45200",
      "1450.75",
      "99.99",
      "0.05",
      "12000",
      "3250.4",
      "187500",
      "2450000",
      "17.5",
      "-1302.17",
      "84213.93",
      "0.3",
      "150",
      "8.25",
      "66042.1666666667",
      "33.3333333333333",
      "2341.66666666667",
      "1402.88461538462",
      // Fractions written with 15 significant digits.
      "0.333333333333333",
      "0.666666666666667",
      "0.0833333333333333",
      "0.142857142857143",
      "0.0725",
      "1.05",
      "0.00416666666666667",
      "0.999999999999999",
      // Whole counts and rates.
      "4",
      "12",
      "360",
      "30",
      "6.5",
      "100",
      "7",
      "0",
      // Large and small exponents.
      "1.5E300",
      "1.23456789012346E15",
      "1E-5",
      "1.2345E-5",
      "3.36210314311209E-4932",
      "1.18973149535723E4932",
      "6.02214076E23",
      "1E600",
      "2.5E-300",
      "9.99999999999999E-5",
  };
  return all;
}

std::vector<ext> values() {
  std::vector<ext> all;
  for (const std::string& text : texts()) all.push_back(*engine::parse_number(text, "."));
  // Results of double arithmetic, as the worksheet's steps round them "as
  // a double".
  for (int i = 1; i <= 16; ++i) all.push_back(static_cast<double>(100000 + 37 * i) / (3 + i));
  return all;
}

// The same values as long doubles for snprintf (exact: the x87 format and
// binary128 hold every extended value).
std::vector<long double> long_doubles() {
  std::vector<long double> all;
  for (ext v : values()) {
    const unsigned biased = v.biased_exponent() == 0 ? 1 : v.biased_exponent();
    const long double magnitude =
        std::ldexp(static_cast<long double>(v.significand()), static_cast<int>(biased) - 16383 - 63);
    all.push_back(v.negative() ? -magnitude : magnitude);
  }
  return all;
}

void per_conversion(benchmark::State& state, std::size_t count) {
  state.counters["per_conversion"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(count),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Read_Brackwood(benchmark::State& state) {
  const auto& in = texts();
  for (auto _ : state) {
    for (const std::string& text : in) {
      std::optional<ext> v = engine::parse_number(text, ".");
      benchmark::DoNotOptimize(v);
    }
  }
  per_conversion(state, in.size());
}
BENCHMARK(BM_Read_Brackwood);

void BM_Read_strtold(benchmark::State& state) {
  const auto& in = texts();
  for (auto _ : state) {
    for (const std::string& text : in) {
      char* end = nullptr;
      long double v = std::strtold(text.c_str(), &end);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(end);
    }
  }
  per_conversion(state, in.size());
}
BENCHMARK(BM_Read_strtold);

void BM_Write_Brackwood_string(benchmark::State& state) {
  const std::vector<ext> in = values();
  for (auto _ : state) {
    for (ext v : in) {
      std::string text = engine::write_number(v, ".");
      benchmark::DoNotOptimize(text.data());
    }
  }
  per_conversion(state, in.size());
}
BENCHMARK(BM_Write_Brackwood_string);

void BM_Write_Brackwood_buffer(benchmark::State& state) {
  const std::vector<ext> in = values();
  char buffer[engine::max_number_text(1)];
  for (auto _ : state) {
    for (ext v : in) {
      std::size_t n = engine::write_number_to(buffer, v, ".");
      benchmark::DoNotOptimize(n);
      benchmark::ClobberMemory();
    }
  }
  per_conversion(state, in.size());
}
BENCHMARK(BM_Write_Brackwood_buffer);

void BM_Write_snprintf(benchmark::State& state) {
  const std::vector<long double> in = long_doubles();
  char buffer[64];
  for (auto _ : state) {
    for (long double v : in) {
      int n = std::snprintf(buffer, sizeof buffer, "%.15Lg", v);
      benchmark::DoNotOptimize(n);
      benchmark::ClobberMemory();
    }
  }
  per_conversion(state, in.size());
}
BENCHMARK(BM_Write_snprintf);

// snprintf into a std::string, the form the cells take.
void BM_Write_snprintf_string(benchmark::State& state) {
  const std::vector<long double> in = long_doubles();
  for (auto _ : state) {
    for (long double v : in) {
      char buffer[64];
      int n = std::snprintf(buffer, sizeof buffer, "%.15Lg", v);
      std::string text(buffer, static_cast<std::size_t>(n));
      benchmark::DoNotOptimize(text.data());
    }
  }
  per_conversion(state, in.size());
}
BENCHMARK(BM_Write_snprintf_string);

}  // namespace

BENCHMARK_MAIN();
