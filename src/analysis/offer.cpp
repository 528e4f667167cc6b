// What to offer; the rules are offer.h's, in its order.
#include "analysis/offer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/exact.h"
#include "analysis/loan.h"
#include "analysis/money.h"
#include "analysis/read.h"
#include "engine/number_text.h"

namespace analysis {

namespace {

using exact::i128;

constexpr i128 kLowPrice = 1;                    // 0.01
constexpr i128 kHighPrice = exact::kMoneyBound;  // 10^15
constexpr i128 kLowRate = -99'999'999;           // -99.999999 %
constexpr i128 kHighRate = 999'999'999;          // 999.999999 %
// A percentage target beyond this many millionths decides every
// comparison as it would exactly (no year-1 cash on cash, debt cover or
// cap rate within the bound reaches 10^20), and keeps the products below
// within 128 bits where they can be.
constexpr i128 kTargetClamp = static_cast<i128>(10'000'000'000'000LL) * 10'000'000'000'000LL;

enum Target { kCashFlow, kCashOnCash, kDebtCover, kCapRate };

constexpr const char* kTermsNote =
    "The highest prices for cash flow, cash on cash and debt cover need the loan's interest rate and months.";
constexpr const char* kInvestedNote =
    "Cash on cash is not defined: invested cash (deposit and purchase costs) is 0 or less.";

// lhs >= a b, exactly, also where a b lies beyond 128 bits (|lhs| doesn't).
bool at_least(i128 lhs, i128 a, i128 b) {
  if (const auto p = exact::mul(a, b)) return lhs >= *p;
  return (a < 0) != (b < 0);
}

// A cell's money (an empty cell is 0), or nothing where it doesn't read.
// The analysis has read these cells already: a figure beyond the bound has
// left it (and so the offer) empty.
std::optional<i128> cell_money(const CellTexts& cells, int cell, std::string_view separator) {
  const std::string_view text = cells(cell);
  if (text.empty()) return 0;
  const auto v = exact::read_scaled(text, separator, 2);
  if (!v) return std::nullopt;
  return v->v;
}

std::optional<i128> input_money(std::string_view text, std::string_view separator) {
  if (text.empty()) return std::nullopt;
  const auto v = exact::read_scaled(text, separator, 2);
  if (!v) return std::nullopt;
  return v->v;
}

// The deal's texts read once.
struct Deal {
  std::array<std::optional<i128>, 4> goal;  // cents for the cash flow, else millionths
  std::optional<i128> noi, deposit, invested, j6, today, own_loan;
  std::optional<int> months;
  std::optional<Payment> payment;  // at the loan's rate and months, when both read
  i128 extra = 0;
  bool terms() const { return payment.has_value(); }
};

// A loan of the year-1 trials: its amount (> 0) and its payment's terms.
struct Loan {
  i128 amount;
  const Payment& payment;
  i128 j6;
  int months;
  i128 extra;
};

// DS_1, or nothing where the trial fails. Month 1 decides whether the loan
// shrinks; where the rate is not negative and L > 12 (A + X), the balance
// (falling by at most A + X a month, its interest no more than month 1's)
// stays above A + X to month 12, so the year is twelve payments of A + X
// and its months need not be run one by one.
std::optional<i128> first_year(const Loan& loan) {
  try {
    const Cents amount{checked(loan.amount, "the loan")};
    const Cents payment = loan.payment.payment(amount);
    const i128 full = payment.value + loan.extra;
    if (loan.j6 >= 0 && loan.months > 12 && loan.amount > 12 * full) {
      const Schedule first = run_schedule(amount, payment, Cents{loan.extra}, Rate{loan.j6}, loan.months, false, 1);
      if (!first.covers) return std::nullopt;
      return checked(12 * full, "the year-1 debt service");
    }
    const Schedule s = run_schedule(amount, payment, Cents{loan.extra}, Rate{loan.j6}, loan.months, false, 12);
    if (!s.covers) return std::nullopt;
    return checked(s.total_paid.value, "the year-1 debt service");
  } catch (const Beyond&) {
    return std::nullopt;
  }
}

// Bounds of DS_1 found without the exact payment, A_lo <= A <= A_hi being
// the payment's bounds (Payment::below and above):
// - a floor wherever the trial doesn't fail: twelve payments of at least
//   A_lo and the extra principal, or a payoff inside the year, which pays
//   the loan and its interest (at least L (1 + 12 i) - 6 at a negative
//   rate, each month's interest being no less than L i - 0.5); nothing
//   where that floor lies beyond the bound, where the trial fails;
// - a ceiling, twelve payments of at most A_hi + X (a payoff before the
//   last month pays less), where the trial is sure not to fail: a loan of
//   more than 12 months that shrinks from month 1 (A_lo + X above
//   L i + 0.5, or a rate of 0 or less), and no figure can pass the bound.
// A trial whose target fails at the floor fails; one whose target holds at
// the ceiling holds; the rest are left to the schedule (nothing). The
// ceiling is found only where the floor leaves the trial open.
template <class Fails>
std::optional<bool> decided_by_bounds(const Loan& loan, i128 noi, Fails fails) {
  constexpr double kBound = 1e17;
  const auto cents = static_cast<std::int64_t>(loan.amount);  // within the bound
  const double amount = static_cast<double>(cents);
  const double i = static_cast<double>(static_cast<std::int64_t>(loan.j6)) / 1.2e9;
  const double low = loan.payment.below(Cents{loan.amount});
  const double extra = static_cast<double>(static_cast<std::int64_t>(loan.extra));
  double floor = loan.j6 < 0 ? amount * (1 + 12 * i) - 6 : amount;
  if (loan.months > 12) floor = std::min(floor, 12 * (low + extra));
  floor = std::floor(std::max(floor * (1 - 1e-12), 0.0));
  if (floor > 2 * kBound) return false;
  const auto ds_floor = static_cast<i128>(static_cast<std::int64_t>(floor));
  if (fails(ds_floor)) return false;
  const bool shrinks = loan.j6 <= 0 || low + extra > amount * i * (1 + 1e-12) + 1;
  // Within months 1 to 12 of a longer loan a payoff pays no more than
  // A + X; a loan of 12 months or fewer ends with whatever is left, which
  // its last payment's rounding can leave above A.
  if (!shrinks || loan.months <= 12) return std::nullopt;
  const double high = loan.payment.above(Cents{loan.amount});
  const double ceiling = std::ceil(12 * (high + extra) * (1 + 1e-12)) + 1;
  const double noi_double = static_cast<double>(static_cast<std::int64_t>(noi));
  if (12 * (high + extra) >= kBound * 0.99 || ceiling - noi_double >= kBound * 0.99) return std::nullopt;
  // The cash flow then lies within NOI - ceiling and NOI - floor.
  if (noi - ds_floor <= exact::kMoneyBound && !fails(static_cast<i128>(static_cast<std::int64_t>(ceiling))))
    return true;
  return std::nullopt;
}

// Whether a target that asks for a debt service no larger than some
// amount holds at a trial: `fails(ds)` says whether it fails at DS_1 = ds,
// and fails at every larger one. The bounds decide most trials (those far
// from the search's answer); the schedule decides the rest.
template <class Fails>
bool judged(const Loan& loan, i128 noi, Fails fails) {
  if (loan.amount > exact::kMoneyBound) return false;
  if (const auto decided = decided_by_bounds(loan, noi, fails)) return *decided;
  const auto ds = first_year(loan);
  if (!ds) return false;
  const i128 cf = noi - *ds;
  return cf <= exact::kMoneyBound && cf >= -exact::kMoneyBound && !fails(*ds);
}

// Whether target k fails at DS_1 = ds, and so at every larger one.
bool fails_at(const Deal& d, int target, i128 ds) {
  const i128 goal = *d.goal[static_cast<std::size_t>(target)];
  const i128 cf = *d.noi - ds;
  switch (target) {
    case kCashFlow:
      return cf < goal;
    case kCashOnCash:
      return !at_least(cf * 100'000'000, goal, *d.invested);
    default:
      return ds > 0 && !at_least(*d.noi * 1'000'000, goal, ds);
  }
}

bool holds(const Deal& d, int target, i128 price) {
  const i128 goal = *d.goal[static_cast<std::size_t>(target)];
  if (target == kCapRate) return at_least(*d.noi * 100'000'000, goal, price);
  const i128 amount = price - *d.deposit;
  if (amount <= 0) return !fails_at(d, target, 0);
  return judged(Loan{amount, *d.payment, *d.j6, *d.months, d.extra}, *d.noi,
                [&](i128 ds) { return fails_at(d, target, ds); });
}

// The stated bisection: a holds, b fails; the last a.
template <class Pred>
i128 bisect(i128 a, i128 b, Pred pred) {
  while (b - a > 1) {
    const i128 m = a + (b - a) / 2;
    (pred(m) ? a : b) = m;
  }
  return a;
}

std::string millionths(i128 v) { return exact::fixed_text(v, 6); }

Deal read(const CellTexts& cells, const Inputs& inputs, const Targets& targets, std::string_view separator,
          Offer& out) {
  Deal d;
  for (std::size_t k = 0; k < kTargets.size(); ++k) {
    const std::string& text = targets.texts[k];
    if (text.empty()) continue;
    std::string& message = out.target_messages[k];
    const auto v = exact::read_scaled(text, separator, k == kCashFlow ? 2 : 6);
    if (!v) {
      message = number_failure(text, separator);
    } else if (k == kCashFlow) {
      if (v->huge || v->v > exact::kMoneyBound || v->v < -exact::kMoneyBound) {
        message = "The cash-flow target lies beyond 10^15.";
      } else {
        d.goal[k] = v->v;
      }
    } else if (k == kDebtCover && v->v <= 0) {
      message = "The debt cover target is a number above 0.";
    } else if (k == kCapRate && v->v <= 0) {
      message = "The cap rate target is a number above 0.";
    } else {
      d.goal[k] = std::clamp(v->v, -kTargetClamp, kTargetClamp);
    }
    if (!message.empty()) out.notes.push_back(std::string(kTargets[k].key) + ": " + message);
  }

  const auto rent = cell_money(cells, 56, separator), other = cell_money(cells, 57, separator),
             expenses = cell_money(cells, 58, separator);
  if (rent && other && expenses) d.noi = *rent + *other - *expenses;
  d.deposit = cell_money(cells, 64, separator);
  const i128 costs = input_money(inputs.purchase_costs, separator).value_or(0);
  d.extra = input_money(inputs.extra_principal, separator).value_or(0);
  if (d.deposit) d.invested = *d.deposit + costs;

  if (const std::string_view rate = cells(65); !rate.empty()) {
    if (const auto v = exact::read_scaled(rate, separator, 6); v && !v->huge) {
      if (v->v > -100'000'000 && v->v < 1'000'000'000) d.j6 = v->v;
    }
  }
  if (const std::string_view months = cells(66); !months.empty()) {
    if (const auto n = engine::parse_integer(months); n && *n >= 1 && *n <= 1200) d.months = *n;
  }
  if (d.j6 && d.months) d.payment.emplace(Rate{*d.j6}, *d.months);

  const auto price_paid = input_money(inputs.price_paid, separator);
  d.today = price_paid;
  if (!d.today && !cells(62).empty()) d.today = cell_money(cells, 62, separator);
  if (d.deposit) {
    if (price_paid) {
      d.own_loan = *price_paid - *d.deposit;
    } else if (!cells(63).empty()) {
      if (const auto amount = cell_money(cells, 63, separator)) d.own_loan = *amount - *d.deposit;
    } else {
      d.own_loan = 0;
    }
  }
  return d;
}

void highest_prices(const Deal& d, Offer& out) {
  bool needs_terms = false;
  for (int k = 0; k < static_cast<int>(kTargets.size()); ++k) {
    const auto index = static_cast<std::size_t>(k);
    if (!d.goal[index] || !d.noi) continue;
    if (k != kCapRate) {
      if (!d.deposit) continue;
      if (!d.terms()) {
        needs_terms = true;
        continue;
      }
    }
    if (k == kCashOnCash && *d.invested <= 0) {
      out.notes.emplace_back(kInvestedNote);
      continue;
    }
    const std::string label(kTargets[index].label);
    if (!holds(d, k, kLowPrice)) {
      out.notes.push_back(label + ": not met at any price from 0.01.");
      continue;
    }
    if (holds(d, k, kHighPrice)) {
      out.notes.push_back(label + ": met at every price up to 10^15.");
      continue;
    }
    // The cap rate's test, t P <= NOI 10^8 (t > 0), holds exactly up to
    // one price and fails above it: there the search can only end at that
    // price, which a division finds at once.
    const i128 a = k == kCapRate ? *d.noi * 100'000'000 / *d.goal[index]
                                 : bisect(kLowPrice, kHighPrice, [&](i128 price) { return holds(d, k, price); });
    out.max_price[index] = money(a);
    if (d.today) out.headroom[index] = money(a - *d.today);
  }
  if (needs_terms) out.notes.emplace_back(kTermsNote);
}

void highest_interest(const Deal& d, Offer& out) {
  if (!out.target_messages[kCashFlow].empty() || !d.noi || !d.own_loan) return;
  const i128 loan_amount = *d.own_loan;
  if (loan_amount <= 0) {
    out.notes.emplace_back("The highest interest rate: there is no loan.");
    return;
  }
  if (!d.months) {
    out.notes.emplace_back("The highest interest rate needs the loan's months.");
    return;
  }
  const i128 target = d.goal[kCashFlow].value_or(0);
  const auto carries = [&](i128 rate) {
    const Payment payment(Rate{rate}, *d.months);
    return judged(Loan{loan_amount, payment, rate, *d.months, d.extra}, *d.noi,
                  [&](i128 ds) { return *d.noi - ds < target; });
  };
  if (!carries(kLowRate)) {
    out.notes.emplace_back(
        "The highest interest rate: the cash flow is below the target at every rate from -99.999999 %.");
    return;
  }
  if (carries(kHighRate)) {
    out.notes.emplace_back(
        "The highest interest rate: the cash flow meets the target at every rate up to 999.999999 %.");
    return;
  }
  const i128 a = bisect(kLowRate, kHighRate, carries);
  out.max_interest = millionths(a);
  if (d.j6) out.interest_headroom = millionths(a - *d.j6);
}

}  // namespace

std::optional<std::string> lowest_price(const Offer& offer) {
  std::optional<std::string> lowest;
  std::optional<i128> cents;
  for (const Figure& price : offer.max_price) {
    if (!price) continue;
    const auto v = exact::read_scaled(*price, ".", 2);
    if (v && (!cents || v->v < *cents)) {
      cents = v->v;
      lowest = price;
    }
  }
  return lowest;
}

std::optional<bool> meets_targets(const CellTexts& cells, const Inputs& inputs, const Targets& targets,
                                  std::string_view separator) {
  Offer scratch;
  const Deal d = read(cells, inputs, targets, separator, scratch);
  if (!d.today || *d.today <= 0 || !d.noi || !d.deposit) return std::nullopt;
  bool any = false;
  for (int k = 0; k < static_cast<int>(kTargets.size()); ++k) {
    if (!d.goal[static_cast<std::size_t>(k)]) continue;
    any = true;
    const bool needs_loan = k != kCapRate && *d.today > *d.deposit;
    if ((needs_loan && !d.terms()) || (k == kCashOnCash && *d.invested <= 0)) return false;
    if (!holds(d, k, *d.today)) return false;
  }
  if (!any) return std::nullopt;
  return true;
}

std::string target_figure_at(const CellTexts& cells, const Inputs& inputs, const Targets& targets,
                             std::string_view separator, std::size_t target, i128 price) {
  Offer scratch;
  const Deal d = read(cells, inputs, targets, separator, scratch);
  constexpr const char* kUndefined = "not defined";
  if (!d.noi || !d.deposit || price <= 0) return kUndefined;
  // Six decimals of num / den, rounded half away from zero.
  const auto six = [](i128 num, i128 den) { return millionths(exact::div_round(num * 1'000'000, den)); };
  if (target == kCapRate) return six(*d.noi * 100, price);
  i128 ds = 0;
  if (price > *d.deposit) {
    if (!d.terms()) return kUndefined;
    const auto paid = first_year(Loan{price - *d.deposit, *d.payment, *d.j6, *d.months, d.extra});
    if (!paid) return kUndefined;
    ds = *paid;
  }
  const i128 cf = *d.noi - ds;
  switch (target) {
    case kCashFlow:
      return money(cf);
    case kCashOnCash:
      return *d.invested > 0 ? six(cf * 100, *d.invested) : kUndefined;
    default:
      return ds > 0 ? six(*d.noi, ds) : "no debt service";
  }
}

Offer offer(const CellTexts& cells, const Inputs& inputs, const Targets& targets, std::string_view separator,
            const Result& analysis) {
  Offer out;
  if (!analysis.hold_years) {
    out.notes = analysis.notes;
    return out;
  }
  const Deal d = read(cells, inputs, targets, separator, out);
  highest_prices(d, out);
  highest_interest(d, out);
  return out;
}

}  // namespace analysis
