// The logarithm and the exponential on the arguments the worksheet meets,
// each call uncached (every call takes another argument than the one
// before): ln of 1 + a monthly rate for rates from -100 % to 100 % a year
// and of arguments anywhere in [1, 2) (the reduction's widest range), and
// exp of the loan step's products n ln q and of arguments whose reduced
// fraction spans [-1/2, 1/2]. "per_op" is the time of one call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/xfloat.h"

namespace {

using engine::ext;

constexpr std::size_t kCount = 256;

struct Arguments {
  std::vector<ext> rates, negative_rates, one_to_two, loan_powers, any_fraction;
};

const Arguments& arguments() {
  static const Arguments all = [] {
    Arguments a;
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> rate(0.1, 100);
    std::uniform_int_distribution<int> months(12, 480);
    std::uniform_real_distribution<double> fraction(-0.5, 0.5);
    for (std::size_t i = 0; i < kCount; ++i) {
      const ext q = engine::add(1, engine::div(engine::div(rate(random), 100), 12));
      a.rates.push_back(q);
      a.negative_rates.push_back(engine::sub(1, engine::div(engine::div(rate(random), 100), 12)));
      a.one_to_two.push_back(ext::from_fields(false, 16383, random() | (std::uint64_t{1} << 63)));
      a.loan_powers.push_back(engine::mul(engine::ln(q), months(random)));
      a.any_fraction.push_back(
          engine::mul(engine::add(static_cast<int>(random() % 40), fraction(random)), engine::kLn2));
    }
    return a;
  }();
  return all;
}

template <ext (*F)(ext)>
void run(benchmark::State& state, const std::vector<ext>& values) {
  for (auto _ : state) {
    for (const ext v : values) benchmark::DoNotOptimize(F(v));
  }
  state.counters["per_op"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(values.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Ln_Rates(benchmark::State& state) { run<engine::ln>(state, arguments().rates); }
void BM_Ln_NegativeRates(benchmark::State& state) { run<engine::ln>(state, arguments().negative_rates); }
void BM_Ln_OneToTwo(benchmark::State& state) { run<engine::ln>(state, arguments().one_to_two); }
void BM_Exp_LoanPowers(benchmark::State& state) { run<engine::exp>(state, arguments().loan_powers); }
void BM_Exp_AnyFraction(benchmark::State& state) { run<engine::exp>(state, arguments().any_fraction); }
BENCHMARK(BM_Ln_Rates);
BENCHMARK(BM_Ln_NegativeRates);
BENCHMARK(BM_Ln_OneToTwo);
BENCHMARK(BM_Exp_LoanPowers);
BENCHMARK(BM_Exp_AnyFraction);

}  // namespace

BENCHMARK_MAIN();
