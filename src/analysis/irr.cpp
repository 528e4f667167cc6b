// The IRR of a hold's flows (analysis.h's rules).
#include "analysis/irr.h"

#include <algorithm>
#include <cmath>

#include "analysis/big.h"
#include "analysis/search.h"

namespace analysis {

namespace {

constexpr int kMidpointDenominator = 20000;  // IRR midpoints (2k + 1) / 20000
constexpr int kIrrLowest = -10000;           // -100.00 %
constexpr int kIrrHighest = 100000;          // 1000.00 %

// The sign of NPV(r) (1 + r)^t at r = (2j + 1) / 20000 for the flows f:
// sum f_u c^(t-u) d^u with c = 20001 + 2j, d = 20000. A floating-point
// Horner sum decides when it lies beyond its error bound; the integers
// decide otherwise.
int npv_sign(const std::vector<std::int64_t>& f, std::int64_t j) {
  const std::size_t t = f.size() - 1;
  const std::int64_t c = kMidpointDenominator + 1 + 2 * j;
  const double y = static_cast<double>(c) / kMidpointDenominator;
  double sum = static_cast<double>(f[0]);
  double magnitude = std::fabs(sum);
  for (std::size_t u = 1; u <= t; ++u) {
    sum = sum * y + static_cast<double>(f[u]);
    magnitude = magnitude * y + std::fabs(static_cast<double>(f[u]));
  }
  // Horner's rounding (2t), the flows' and y's conversions (t + 2), with
  // room for the bound's own rounding.
  const double bound = static_cast<double>(4 * t + 4) * 0x1p-53 * magnitude;
  if (sum > bound) return 1;
  if (sum < -bound) return -1;
  big::Int acc = big::from(f[0]);
  big::Nat dpow(1u);
  for (std::size_t u = 1; u <= t; ++u) {
    acc = big::times(acc, static_cast<std::uint64_t>(c));
    dpow = dpow.times(kMidpointDenominator);
    acc = acc + big::times(big::from(f[u]), dpow);
  }
  return acc.sign();
}

// A floating-point estimate of the root, as a rate, for the search's start.
double estimate_rate(const std::vector<std::int64_t>& f) {
  const std::size_t t = f.size() - 1;
  double in = 0, out = 0;
  for (std::int64_t v : f) (v < 0 ? out : in) += std::fabs(static_cast<double>(v));
  double r = out > 0 && in > 0 ? std::pow(in / out, 1.0 / static_cast<double>(t)) - 1 : 0;
  for (int step = 0; step < 20; ++step) {
    double p = 0, dp = 0;
    const double y = 1 + r;
    for (std::size_t u = 0; u <= t; ++u) {
      dp = dp * y + p;
      p = p * y + static_cast<double>(f[u]);
    }
    if (dp == 0 || !std::isfinite(p) || !std::isfinite(dp)) break;
    double next = r - p / dp;
    if (!std::isfinite(next)) break;
    next = std::min(std::max(next, -0.99999), 20.0);
    if (std::fabs(next - r) < 1e-10) {
      r = next;
      break;
    }
    r = next;
  }
  return r;
}

}  // namespace

Irr irr(const std::vector<std::int64_t>& f, std::optional<std::int64_t> guess) {
  int changes = 0, last = 0;
  for (std::int64_t v : f) {
    const int s = v > 0 ? 1 : (v < 0 ? -1 : 0);
    if (s == 0) continue;
    if (last != 0 && s != last) ++changes;
    last = s;
  }
  if (changes != 1) return {IrrKind::no_single, 0};
  // above(j): the rate rounds above midpoint j, (2j + 1) / 20000: the root
  // lies above it, or on it with j >= 0 (ties away from zero). With one sign
  // change and f[0] < 0 the value is positive below the root and negative
  // above it.
  auto above = [&](std::int64_t j) {
    if (j < kIrrLowest) return true;
    if (j > kIrrHighest) return false;
    const int s = npv_sign(f, j);
    return s > 0 || (s == 0 && j >= 0);
  };
  std::int64_t start;
  if (guess) {
    start = *guess;
  } else {
    start = static_cast<std::int64_t>(std::llround(estimate_rate(f) * 10000));
  }
  start = std::min<std::int64_t>(std::max<std::int64_t>(start, kIrrLowest), kIrrHighest + 1);
  const std::int64_t k = smallest_true(start, [&](std::int64_t j) { return !above(j); });
  if (k > kIrrHighest) return {IrrKind::above, 0};
  return {IrrKind::defined, k};
}

}  // namespace analysis
