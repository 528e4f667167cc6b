// The loan's payment and schedule (analysis.h's rules).
#include "analysis/loan.h"

#include <cmath>
#include <numeric>

#include "analysis/big.h"
#include "analysis/search.h"

namespace analysis {

using exact::i128;

Cents annuity_payment(Cents loan, Rate yearly, int n) { return Payment(yearly, n).payment(loan); }

Payment::Payment(Rate yearly, int months) : yearly_(yearly), months_(months), factor_(0) {
  if (yearly.millionths == 0) return;
  const double i = static_cast<double>(yearly.millionths) / 1.2e9;
  factor_ = i / -std::expm1(-static_cast<double>(months) * std::log1p(i));
}

double Payment::below(Cents loan) const {
  const double exact = yearly_.millionths == 0 ? 1.0 / months_ : factor_;
  // The factor's error (below) and the product's are far inside 10^-11.
  return std::floor(static_cast<double>(static_cast<std::int64_t>(loan.value)) * exact * (1 - 1e-11));
}

double Payment::above(Cents loan) const {
  const double exact = yearly_.millionths == 0 ? 1.0 / months_ : factor_;
  return std::ceil(static_cast<double>(static_cast<std::int64_t>(loan.value)) * exact * (1 + 1e-11));
}

Cents Payment::payment(Cents loan_cents) const {
  const i128 loan = loan_cents.value, j6 = yearly_.millionths;
  const int n = months_;
  if (j6 == 0) return Cents{checked(exact::div_ceil(loan, n), "the payment")};
  // A first guess in floating point. Its relative error is below 3000
  // units of the last place (n log1p(i) has |n log1p(i)| < 730, and each
  // step is within an ulp or two); where even 10^-10 of it either way
  // keeps the same ceiling, that ceiling is A. Otherwise the exact test
  // decides, starting from the guess.
  const double guess = static_cast<double>(loan) * factor_;
  // A guess below 1 is no exception: L and the factor are positive, so
  // where the window lies inside (0, 1) the payment is 1 cent.
  if (std::isfinite(guess) && guess > 0 && guess < 0x1p52) {
    const double low = std::ceil(guess * (1 - 1e-10)), high = std::ceil(guess * (1 + 1e-10));
    if (low == high) return Cents{checked(static_cast<std::int64_t>(low), "the payment")};
  }
  // 1 + i = a / b in lowest terms; A is the smallest integer with
  // A b |a^n - b^n| >= L |a - b| a^n.
  auto a = static_cast<std::int64_t>(kMonthlyRateDenominator + j6);
  auto b = static_cast<std::int64_t>(kMonthlyRateDenominator);
  const std::int64_t g = std::gcd(a, b);
  a /= g;
  b /= g;
  const big::Nat an = big::power(static_cast<std::uint64_t>(a), n);
  const big::Nat bn = big::power(static_cast<std::uint64_t>(b), n);
  const big::Nat diff = compare(an, bn) >= 0 ? an - bn : bn - an;
  const big::Nat den = diff.times(static_cast<std::uint64_t>(b));
  const std::int64_t step = a > b ? a - b : b - a;
  const big::Nat num = (an * big::Nat(static_cast<unsigned __int128>(loan))).times(static_cast<std::uint64_t>(step));
  constexpr std::int64_t kCap = std::int64_t{1} << 62;
  std::int64_t start = 1;
  if (std::isfinite(guess) && guess > 1 && guess < 1e18) start = static_cast<std::int64_t>(std::ceil(guess));
  const std::int64_t payment = smallest_true(start, [&](std::int64_t x) {
    if (x <= 0) return false;
    if (x >= kCap) return true;
    return compare(den.times(static_cast<std::uint64_t>(x)), num) >= 0;
  });
  return Cents{checked(payment, "the payment")};
}

Schedule run_schedule(Cents loan, Cents payment, Cents extra, Rate yearly, int n, bool keep, int last) {
  Schedule s;
  // Within the bound every balance, interest and payment below is under
  // 2 x 10^17 in magnitude; the bound is checked as each is made.
  constexpr std::int64_t kBound = static_cast<std::int64_t>(exact::kMoneyBound);
  auto bounded = [](std::int64_t v, const char* figure) {
    if (v > kBound || v < -kBound) throw Beyond{figure};
    return v;
  };
  auto b = static_cast<std::int64_t>(checked(loan.value, "the loan"));
  const auto full = static_cast<std::int64_t>(checked(payment.value, "the payment")) +
                    static_cast<std::int64_t>(checked(extra.value, "the extra principal"));
  const Ratio rate = lowest(yearly.millionths, kMonthlyRateDenominator);
  if (keep) {
    const auto months = static_cast<std::size_t>(last > 0 && last < n ? last : n);
    s.payment.reserve(months);
    s.interest.reserve(months);
    s.balance.reserve(months);
  }
  // Interest within 64 bits where the product fits (nearly always).
  const bool small_rate = rate.num < INT64_MAX && rate.num > INT64_MIN && rate.den < INT64_MAX;
  const auto num = small_rate ? static_cast<std::int64_t>(rate.num) : 0;
  const auto den = small_rate ? static_cast<std::int64_t>(rate.den) : 1;
  const auto interest_on = [&](std::int64_t balance) {
    std::int64_t product;
    if (small_rate && balance >= 0 && !__builtin_mul_overflow(balance, num, &product) && product != INT64_MIN) {
      const std::int64_t mag = product < 0 ? -product : product;
      std::int64_t q = mag / den;
      if (mag - q * den >= den - (mag - q * den)) ++q;
      return bounded(product < 0 ? -q : q, "the interest of a month");
    }
    return static_cast<std::int64_t>(money_times(balance, rate.num, rate.den, "the interest of a month"));
  };
  i128 total_interest = 0, total_paid = 0;
  for (int k = 1;; ++k) {
    const std::int64_t interest = interest_on(b);
    std::int64_t paid;
    if (b + interest <= full || k == n) {
      paid = bounded(b + interest, "the payment of a month");
      b = 0;
    } else {
      if (k == 1 && full <= interest) {
        s.covers = false;
        return s;
      }
      paid = bounded(full, "the payment of a month");
      b = bounded(b - (full - interest), "the balance of a month");
    }
    total_interest = checked(total_interest + interest, "the total interest");
    total_paid += paid;  // 1200 payments within the bound: within 128 bits
    if (keep) {
      s.payment.push_back(paid);
      s.interest.push_back(interest);
      s.balance.push_back(b);
    }
    if (b == 0 || k == last) {
      s.payoff = k;
      s.total_interest = Cents{total_interest};
      s.total_paid = Cents{total_paid};
      return s;
    }
  }
}

}  // namespace analysis
