// What to offer; the rules are offer.h's, in its order.
#include "analysis/offer.h"

#include <algorithm>
#include <optional>

#include "analysis/exact.h"
#include "analysis/loan.h"
#include "analysis/money.h"
#include "engine/failure.h"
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

std::string failure_of(std::string_view text, std::string_view separator) {
  try {
    engine::read_number(text, separator);
  } catch (const engine::Failure& failure) {
    return engine::report_text(failure.message());
  }
  return {};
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
  i128 extra = 0;
  bool terms() const { return j6 && months; }
};

// DS_1 of a loan L > 0 at the rate j6, or nothing where the trial fails.
std::optional<i128> first_year(i128 loan_amount, i128 j6, int months, i128 extra) {
  try {
    const Cents loan{checked(loan_amount, "the loan")};
    const Cents payment = annuity_payment(loan, Rate{j6}, months);
    const Schedule s = run_schedule(loan, payment, Cents{extra}, Rate{j6}, months, true, 12);
    if (!s.covers) return std::nullopt;
    i128 ds = 0;
    for (const std::int64_t paid : s.payment) ds += paid;
    return checked(ds, "the year-1 debt service");
  } catch (const Beyond&) {
    return std::nullopt;
  }
}

// CF_1 and DS_1 at the price paid P, or nothing where the trial fails.
struct Year1 {
  i128 cash_flow, debt_service;
};
std::optional<Year1> year1(const Deal& d, i128 price) {
  const i128 loan_amount = price - *d.deposit;
  i128 ds = 0;
  if (loan_amount > 0) {
    const auto paid = first_year(loan_amount, *d.j6, *d.months, d.extra);
    if (!paid) return std::nullopt;
    ds = *paid;
  }
  const i128 cf = *d.noi - ds;
  if (cf > exact::kMoneyBound || cf < -exact::kMoneyBound) return std::nullopt;
  return Year1{cf, ds};
}

bool holds(const Deal& d, int target, i128 price) {
  const i128 goal = *d.goal[static_cast<std::size_t>(target)];
  if (target == kCapRate) return at_least(*d.noi * 100'000'000, goal, price);
  const auto y = year1(d, price);
  if (!y) return false;
  switch (target) {
    case kCashFlow:
      return y->cash_flow >= goal;
    case kCashOnCash:
      return at_least(y->cash_flow * 100'000'000, goal, *d.invested);
    default:
      return y->debt_service == 0 || at_least(*d.noi * 1'000'000, goal, y->debt_service);
  }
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

std::string money(i128 cents) { return exact::fixed_text(cents, 2); }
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
      message = failure_of(text, separator);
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
    const i128 a = bisect(kLowPrice, kHighPrice, [&](i128 price) { return holds(d, k, price); });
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
    const auto ds = first_year(loan_amount, rate, *d.months, d.extra);
    if (!ds) return false;
    const i128 cf = *d.noi - *ds;
    return cf <= exact::kMoneyBound && cf >= -exact::kMoneyBound && cf >= target;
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
