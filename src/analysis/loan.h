// The loan: its payment and its schedule (analysis.h: the payment, and
// Schedule). Not for use outside src/analysis and its tests.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/money.h"

namespace analysis {

// The yearly rate j % read as a Rate: i = j / 1200 = millionths / 1.2e9.
inline constexpr exact::i128 kMonthlyRateDenominator = 1'200'000'000;

// A = ceil(L i / (1 - (1 + i)^-n)) in cents, decided exactly; at a zero
// rate ceil(L / n). -100 < j < 1000, 1 <= n <= 1200, 0 < L within the
// bound. Throws Beyond for a payment beyond it.
Cents annuity_payment(Cents loan, Rate yearly, int months);

// The payments of loans at one rate and term, for many loans: what does
// not depend on the loan is worked out once. payment(L) is
// annuity_payment(L, yearly, months), decided the same way.
class Payment {
 public:
  Payment(Rate yearly, int months);
  Cents payment(Cents loan) const;
  // Bounds of the payment, below <= payment(L) <= above, found without
  // deciding it (from the floating-point factor, with room for its error).
  // L within the bound (64 bits hold it).
  double below(Cents loan) const;
  double above(Cents loan) const;

 private:
  Rate yearly_;
  int months_;
  double factor_;  // i / (1 - (1 + i)^-n) in floating point; 0 at a zero rate
};

struct Schedule {
  bool covers = true;  // false: the loan never shrinks
  int payoff = 0;      // the payoff month
  Cents total_interest;
  Cents total_paid;  // every payment run, kept or not
  // Month k at index k - 1, to the payoff (when kept). Each lies within the
  // bound, so 64 bits hold it (WebAssembly has no 128-bit arithmetic of
  // its own).
  std::vector<std::int64_t> payment, interest, balance;
};

// The schedule of `loan` at `payment` plus `extra` a month, to the payoff
// or to month `last` (when above 0) if that comes first; `keep` keeps every
// month. Throws Beyond for a figure beyond the bound.
Schedule run_schedule(Cents loan, Cents payment, Cents extra, Rate yearly, int months, bool keep, int last = 0);

}  // namespace analysis
