// The software extended arithmetic side by side with the x87 instructions
// that it replaces, on the same operands, in one run: each operation of the
// worksheet's steps, the logarithm and the exponential (x86-64 only).
//
// The operands are figures of the kind the worksheet computes with: money
// amounts, rates, 1 + a monthly rate, and exponents of the loan step.
// "per_op" is the time of one operation.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/xfloat.h"
#include "oracle/x87/x87_oracle.h"

namespace {

using engine::ext;

// Length of every operand vector and the factor per_op multiplies the iteration count by, so the
// loops and the reported time stay in step when it changes.
constexpr std::size_t kCount = 256;

// The l-prefixed vectors hold the same values at the same index, so a software benchmark and its
// x87 partner work on equal operands.
struct Operands {
  std::vector<ext> a, b, rates, exponents;
  std::vector<long double> la, lb, lrates, lexponents;
};

// Built once, on the first call. The benchmarks call it ahead of their timed loops, so generating
// and converting the operands is not measured. The fixed seed repeats the same draws on each run;
// reordering the draws below would change the operands.
const Operands& operands() {
  static const Operands all = [] {
    Operands o;
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> money(-250000, 250000);
    std::uniform_real_distribution<double> rate(0.001, 0.03);
    std::uniform_real_distribution<double> exponent(-40, 40);
    for (std::size_t i = 0; i < kCount; ++i) {
      // Dividing by 7 here and by 3 below generally gives quotients that fill the 64-bit
      // significand, where a plain double would leave the low bits zero.
      o.a.push_back(engine::div(money(random), 7));
      o.b.push_back(engine::div(money(random), 3));
      // Gives growth factors from 1.001 to 1.03, positive as the logarithm requires.
      o.rates.push_back(engine::add(rate(random), 1));
      o.exponents.push_back(exponent(random));
    }
    for (std::size_t i = 0; i < kCount; ++i) {
      o.la.push_back(x87::to_long_double(o.a[i]));
      o.lb.push_back(x87::to_long_double(o.b[i]));
      o.lrates.push_back(x87::to_long_double(o.rates[i]));
      o.lexponents.push_back(x87::to_long_double(o.exponents[i]));
    }
    return o;
  }();
  return all;
}

void per_op(benchmark::State& state) {
  // kIsRate divides the operation count by the elapsed time and kInvert takes the reciprocal,
  // leaving seconds per operation: 1000 iterations are 256000 operations, and over 2.56 ms that
  // shows as 10 ns. Call it after the loop, when iterations() holds the completed count.
  state.counters["per_op"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename F>
void software_binary(benchmark::State& state, F f) {
  const Operands& o = operands();
  for (auto _ : state) {
    // DoNotOptimize makes the compiler produce each result, which it could otherwise drop as
    // unused.
    for (std::size_t i = 0; i < kCount; ++i) benchmark::DoNotOptimize(f(o.a[i], o.b[i]));
  }
  per_op(state);
}

template <typename F>
void x87_binary(benchmark::State& state, F f) {
  const Operands& o = operands();
  // The control word governs the precision and rounding of x87 arithmetic, so it is loaded before
  // the first operation, and outside the loop to keep its cost out of per_op.
  x87::load_control_word();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCount; ++i) benchmark::DoNotOptimize(f(o.la[i], o.lb[i]));
  }
  per_op(state);
}

void BM_Add_Software(benchmark::State& s) {
  software_binary(s, [](ext a, ext b) { return engine::add(a, b); });
}
void BM_Add_X87(benchmark::State& s) { x87_binary(s, x87::add); }
void BM_Sub_Software(benchmark::State& s) {
  software_binary(s, [](ext a, ext b) { return engine::sub(a, b); });
}
void BM_Sub_X87(benchmark::State& s) { x87_binary(s, x87::sub); }
void BM_Mul_Software(benchmark::State& s) {
  software_binary(s, [](ext a, ext b) { return engine::mul(a, b); });
}
void BM_Mul_X87(benchmark::State& s) { x87_binary(s, x87::mul); }
void BM_Div_Software(benchmark::State& s) {
  software_binary(s, [](ext a, ext b) { return engine::div(a, b); });
}
void BM_Div_X87(benchmark::State& s) { x87_binary(s, x87::div); }
void BM_AsDouble_Software(benchmark::State& s) {
  // One-operand operations share the binary loop and ignore the second argument, on the x87 side
  // too, so both carry the same loop overhead.
  software_binary(s, [](ext a, ext) { return engine::as_double(a); });
}
void BM_AsDouble_X87(benchmark::State& s) {
  x87_binary(s, [](long double a, long double) { return x87::to_double(a); });
}
void BM_Truncate_Software(benchmark::State& s) {
  software_binary(s, [](ext a, ext) { return engine::truncate(a); });
}
void BM_Truncate_X87(benchmark::State& s) {
  x87_binary(s, [](long double a, long double) { return x87::truncate(a); });
}
// Benchmarks run and print in registration order, which puts each software figure directly above
// its x87 counterpart.
BENCHMARK(BM_Add_Software);
BENCHMARK(BM_Add_X87);
BENCHMARK(BM_Sub_Software);
BENCHMARK(BM_Sub_X87);
BENCHMARK(BM_Mul_Software);
BENCHMARK(BM_Mul_X87);
BENCHMARK(BM_Div_Software);
BENCHMARK(BM_Div_X87);
BENCHMARK(BM_AsDouble_Software);
BENCHMARK(BM_AsDouble_X87);
BENCHMARK(BM_Truncate_Software);
BENCHMARK(BM_Truncate_X87);

void BM_Ln_Software(benchmark::State& state) {
  const Operands& o = operands();
  for (auto _ : state) {
    // Reads the rates because a and b can be negative, outside the logarithm's domain.
    for (std::size_t i = 0; i < kCount; ++i) benchmark::DoNotOptimize(engine::ln(o.rates[i]));
  }
  per_op(state);
}
void BM_Ln_X87(benchmark::State& state) {
  const Operands& o = operands();
  x87::load_control_word();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCount; ++i) benchmark::DoNotOptimize(x87::ln(o.lrates[i]));
  }
  per_op(state);
}
void BM_Exp_Software(benchmark::State& state) {
  const Operands& o = operands();
  for (auto _ : state) {
    // Exponents lie between -40 and 40, so results run from about 4e-18 to 2e17, far from overflow
    // and underflow.
    for (std::size_t i = 0; i < kCount; ++i) benchmark::DoNotOptimize(engine::exp(o.exponents[i]));
  }
  per_op(state);
}
void BM_Exp_X87(benchmark::State& state) {
  const Operands& o = operands();
  x87::load_control_word();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCount; ++i) benchmark::DoNotOptimize(x87::exp(o.lexponents[i]));
  }
  per_op(state);
}
BENCHMARK(BM_Ln_Software);
BENCHMARK(BM_Ln_X87);
BENCHMARK(BM_Exp_Software);
BENCHMARK(BM_Exp_X87);

}  // namespace

BENCHMARK_MAIN();
