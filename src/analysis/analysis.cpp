// The hold-and-sell analysis; the rules are analysis.h's, in its order.
#include "analysis/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "analysis/big.h"
#include "analysis/exact.h"
#include "engine/failure.h"
#include "engine/number_text.h"

namespace analysis {

std::string& input(Inputs& inputs, std::size_t index) {
  std::string* members[] = {&inputs.price_paid,    &inputs.income_growth,  &inputs.expense_growth,
                            &inputs.value_growth,  &inputs.hold_years,     &inputs.selling_costs,
                            &inputs.purchase_costs, &inputs.extra_principal};
  return *members[index];
}

const std::string& input(const Inputs& inputs, std::size_t index) {
  return input(const_cast<Inputs&>(inputs), index);
}

namespace {

using exact::i128;
using exact::div_round;
using exact::fixed_text;
using exact::kMoneyBound;

// Thrown when a money figure passes the bound; the analysis is then empty.
struct Beyond {};

constexpr i128 kRateDenominator = 1'200'000'000;  // i = j6 / (1200 x 10^6), j6 the rate in millionths of %
constexpr i128 kGrowthDenominator = 100'000'000;  // (1 + g/100) = (10^8 + g6) / 10^8
constexpr int kMidpointDenominator = 20000;       // IRR midpoints (2k + 1) / 20000
constexpr int kIrrLowest = -10000;                // -100.00 %
constexpr int kIrrHighest = 100000;               // 1000.00 %

i128 checked(i128 v) {
  if (v > kMoneyBound || v < -kMoneyBound) throw Beyond{};
  return v;
}

// num / den in lowest terms (den > 0), so that products stay within 64
// bits where they can.
struct Ratio {
  i128 num, den;
};
Ratio lowest(i128 num, i128 den) {
  i128 a = num < 0 ? -num : num, b = den;
  while (b != 0) {
    const i128 t = a % b;
    a = b;
    b = t;
  }
  if (a == 0) return {0, 1};
  return {num / a, den / a};
}

// R(x num / den), a money figure.
i128 money_times(i128 x, i128 num, i128 den) {
  const auto p = exact::mul(x, num);
  if (!p) throw Beyond{};
  return checked(div_round(*p, den));
}

std::string money(i128 cents) { return fixed_text(cents, 2); }

// The failure message of the worksheet's reading of `text`.
std::string number_failure(std::string_view text, std::string_view separator) {
  try {
    engine::read_number(text, separator);
  } catch (const engine::Failure& failure) {
    return engine::report_text(failure.message());
  }
  return {};
}

std::string integer_failure(std::string_view text) {
  try {
    engine::read_integer(text);
  } catch (const engine::Failure& failure) {
    return engine::report_text(failure.message());
  }
  return {};
}

// The smallest x with pred(x), pred false below it and true from it on,
// searched from `guess` outward and then by halving.
template <class Pred>
std::int64_t smallest_true(std::int64_t guess, Pred pred) {
  std::int64_t lo, hi, step = 1;
  if (pred(guess)) {
    hi = guess;
    lo = hi - step;
    while (pred(lo)) {
      hi = lo;
      step *= 2;
      lo = hi - step;
    }
  } else {
    lo = guess;
    hi = lo + step;
    while (!pred(hi)) {
      lo = hi;
      step *= 2;
      hi = lo + step;
    }
  }
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (pred(mid) ? hi : lo) = mid;
  }
  return hi;
}

// The payment A = ceil(L i / (1 - (1 + i)^-n)), i = j6 / 1.2e9, in cents.
i128 annuity_payment(i128 loan, i128 j6, int n) {
  if (j6 == 0) return checked(exact::div_ceil(loan, n));
  // A first guess in floating point. Its relative error is below 3000
  // units of the last place (n log1p(i) has |n log1p(i)| < 730, and each
  // step is within an ulp or two); where even 10^-10 of it either way
  // keeps the same ceiling, that ceiling is A. Otherwise the exact test
  // decides, starting from the guess.
  const double i = static_cast<double>(j6) / 1.2e9;
  const double guess = static_cast<double>(loan) * i / -std::expm1(-static_cast<double>(n) * std::log1p(i));
  if (std::isfinite(guess) && guess > 1 && guess < 0x1p52) {
    const double low = std::ceil(guess * (1 - 1e-10)), high = std::ceil(guess * (1 + 1e-10));
    if (low == high) return checked(static_cast<std::int64_t>(low));
  }
  // 1 + i = a / b in lowest terms; A is the smallest integer with
  // A b |a^n - b^n| >= L |a - b| a^n.
  auto a = static_cast<std::int64_t>(kRateDenominator + j6);
  auto b = static_cast<std::int64_t>(kRateDenominator);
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
  return checked(payment);
}

struct Schedule {
  bool covers = true;              // false: the loan never shrinks
  int payoff = 0;                  // the payoff month
  i128 total_interest = 0;
  // Month k at index k - 1, to the payoff. Each lies within the bound, so
  // 64 bits hold it (WebAssembly has no 128-bit arithmetic of its own).
  std::vector<std::int64_t> payment, interest, balance;
};

// The schedule of a loan, payment and extra principal within the bound.
Schedule run_schedule(i128 loan, i128 payment, i128 extra, i128 j6, int n, bool keep) {
  Schedule s;
  // Within the bound every balance, interest and payment below is under
  // 2 x 10^17 in magnitude; the bound is checked as each is made.
  constexpr std::int64_t kBound = static_cast<std::int64_t>(kMoneyBound);
  auto bounded = [](std::int64_t v) {
    if (v > kBound || v < -kBound) throw Beyond{};
    return v;
  };
  auto b = static_cast<std::int64_t>(checked(loan));
  const auto full = static_cast<std::int64_t>(checked(payment)) + static_cast<std::int64_t>(checked(extra));
  const Ratio rate = lowest(j6, kRateDenominator);
  if (keep) {
    const auto months = static_cast<std::size_t>(n);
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
      return bounded(product < 0 ? -q : q);
    }
    return static_cast<std::int64_t>(money_times(balance, rate.num, rate.den));
  };
  for (int k = 1;; ++k) {
    const std::int64_t interest = interest_on(b);
    std::int64_t paid;
    if (b + interest <= full || k == n) {
      paid = bounded(b + interest);
      b = 0;
    } else {
      if (k == 1 && full <= interest) {
        s.covers = false;
        return s;
      }
      paid = bounded(full);
      b = bounded(b - (full - interest));
    }
    s.total_interest = checked(s.total_interest + interest);
    if (keep) {
      s.payment.push_back(paid);
      s.interest.push_back(interest);
      s.balance.push_back(b);
    }
    if (b == 0) {
      s.payoff = k;
      return s;
    }
  }
}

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

enum class IrrKind { defined, no_single, above };

struct Irr {
  IrrKind kind = IrrKind::defined;
  std::int64_t hundredths = 0;  // the rate in % x 100
};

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

// The IRR of flows f (f[0] = -K < 0), analysis.h's rules.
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

struct CellInfo {
  int cell;
  const char* caption;
};
constexpr CellInfo kPotentialRent{39, "tot pot rent / year"};
constexpr CellInfo kRent{56, "Total rent per year"};
constexpr CellInfo kOtherIncome{57, "Other income"};
constexpr CellInfo kExpenses{58, "- expenses"};
constexpr CellInfo kPrice{62, "Purchase Price"};
constexpr CellInfo kLoanAmount{63, "Loan Amount"};
constexpr CellInfo kDeposit{64, "Deposit"};
constexpr CellInfo kRate{65, "Interest in %"};
constexpr CellInfo kMonths{66, "Loan period months"};

std::string cell_label(const CellInfo& info) {
  return std::string(info.caption) + " (Edit" + std::to_string(info.cell) + ")";
}

// Reads the cells the analysis takes, with a note for each that is missing
// or does not read.
class CellReader {
 public:
  CellReader(const CellTexts& cells, std::string_view separator) : cells_(cells), separator_(separator) {}

  std::vector<std::string> notes;

  // A money cell: an empty text is 0 when `empty_zero`, else missing.
  std::optional<i128> money_cell(const CellInfo& info, bool empty_zero) {
    const std::string_view text = cells_(info.cell);
    if (text.empty()) {
      if (empty_zero) return 0;
      notes.push_back(cell_label(info) + " is empty.");
      return std::nullopt;
    }
    const auto v = exact::read_scaled(text, separator_, 2);
    if (!v) {
      notes.push_back(cell_label(info) + ": " + number_failure(text, separator_));
      return std::nullopt;
    }
    if (v->huge) throw Beyond{};
    return checked(v->v);
  }

  std::optional<i128> percent_cell(const CellInfo& info) {
    const std::string_view text = cells_(info.cell);
    if (text.empty()) {
      notes.push_back(cell_label(info) + " is empty.");
      return std::nullopt;
    }
    const auto v = exact::read_scaled(text, separator_, 6);
    if (!v) {
      notes.push_back(cell_label(info) + ": " + number_failure(text, separator_));
      return std::nullopt;
    }
    return v->v;
  }

  std::optional<int> months_cell(const CellInfo& info) {
    const std::string_view text = cells_(info.cell);
    if (text.empty()) {
      notes.push_back(cell_label(info) + " is empty.");
      return std::nullopt;
    }
    const auto v = engine::parse_integer(text);
    if (!v) {
      notes.push_back(cell_label(info) + ": " + integer_failure(text));
      return std::nullopt;
    }
    return *v;
  }

 private:
  const CellTexts& cells_;
  std::string_view separator_;
};

// The inputs once read.
struct Read {
  std::optional<i128> price;  // nothing: the input is empty
  i128 income_growth = 0, expense_growth = 0, value_growth = 0, selling = 0;  // millionths of %
  int hold = 10;
  i128 purchase_costs = 0, extra = 0;
};

// Reads the inputs; false when any fails, its message in `result`.
bool read_inputs(const Inputs& inputs, std::string_view separator, Read& read, Result& result) {
  bool ok = true;
  auto fail = [&](std::size_t index, std::string message) {
    result.notes.push_back(std::string(kInputNames[index]) + ": " + message);
    result.input_messages[index] = std::move(message);
    ok = false;
  };
  auto money_input = [&](std::size_t index) -> std::optional<i128> {
    const std::string& text = input(inputs, index);
    if (text.empty()) return std::nullopt;
    const auto v = exact::read_scaled(text, separator, 2);
    if (!v) {
      fail(index, number_failure(text, separator));
      return std::nullopt;
    }
    if (v->huge) throw Beyond{};
    return checked(v->v);
  };
  auto percent_input = [&](std::size_t index) -> i128 {
    const std::string& text = input(inputs, index);
    if (text.empty()) return 0;
    const auto v = exact::read_scaled(text, separator, 6);
    if (!v) {
      fail(index, number_failure(text, separator));
      return 0;
    }
    return std::min(std::max(v->v, -exact::kPercentClamp), exact::kPercentClamp);
  };
  read.price = money_input(0);
  read.income_growth = percent_input(1);
  read.expense_growth = percent_input(2);
  read.value_growth = percent_input(3);
  if (!inputs.hold_years.empty()) {
    const auto h = engine::parse_integer(inputs.hold_years);
    if (!h) {
      fail(4, integer_failure(inputs.hold_years));
    } else if (*h < 1 || *h > 40) {
      fail(4, "The hold is a whole number of years from 1 to 40.");
    } else {
      read.hold = *h;
    }
  }
  read.selling = percent_input(5);
  read.purchase_costs = money_input(6).value_or(0);
  read.extra = money_input(7).value_or(0);
  if (read.extra < 0) fail(7, "Extra principal cannot be negative.");
  return ok;
}

template <class T>
std::optional<T> both(const std::optional<T>& a, const std::optional<T>& b, T (*op)(T, T)) {
  if (!a || !b) return std::nullopt;
  return op(*a, *b);
}

i128 add(i128 a, i128 b) { return checked(a + b); }
i128 sub(i128 a, i128 b) { return checked(a - b); }

Figure money_figure(const std::optional<i128>& v) {
  if (!v) return std::nullopt;
  return money(*v);
}

// num / den to 0.01 (num already in hundredths of the unit), or null with
// the note when den is 0.
Figure ratio(const std::optional<i128>& num, const std::optional<i128>& den, std::vector<std::string>& notes,
             const char* note) {
  if (!num || !den) return std::nullopt;
  if (*den == 0) {
    notes.emplace_back(note);
    return std::nullopt;
  }
  return fixed_text(div_round(*num, *den), 2);
}

std::optional<i128> times(const std::optional<i128>& v, i128 k) {
  if (!v) return std::nullopt;
  return *v * k;
}

Result analyse_or_throw(const CellTexts& cells, const Inputs& inputs, std::string_view separator,
                        const Options& options) {
  Result result;
  Read in;
  if (!read_inputs(inputs, separator, in, result)) return result;
  result.hold_years = in.hold;
  const int hold = in.hold;

  // From the worksheet.
  CellReader a(cells, separator);
  const auto rent = a.money_cell(kRent, true);
  const auto other = a.money_cell(kOtherIncome, true);
  const auto potential = a.money_cell(kPotentialRent, true);
  const auto expenses1 = a.money_cell(kExpenses, true);
  const auto income1 = both<i128>(rent, other, add);
  const auto gross1 = both<i128>(potential, other, add);
  const auto deposit = a.money_cell(kDeposit, true);
  std::optional<i128> price = in.price;
  if (!price) {
    if (cells(kPrice.cell).empty()) {
      a.notes.push_back(cell_label(kPrice) + " is empty: there is no price paid.");
    } else {
      price = a.money_cell(kPrice, false);
    }
  }

  // The loan.
  std::optional<i128> loan = 0;  // nothing: not known
  if (!cells(kLoanAmount.cell).empty()) {
    const auto amount = a.money_cell(kLoanAmount, false);
    loan = both<i128>(amount, deposit, sub);
    if (loan && *loan < 0) loan = 0;
  }
  // The rate in millionths of % and the months, when both read.
  bool terms = false;
  i128 j6 = 0;
  int n = 0;
  if (loan && *loan > 0) {
    const auto rate = a.percent_cell(kRate);
    const bool rate_ok = rate && *rate > -100'000'000 && *rate < 1'000'000'000;
    if (rate && !rate_ok) a.notes.emplace_back("The interest rate lies above -100 % and below 1000 %.");
    const auto months = a.months_cell(kMonths);
    const bool months_ok = months && *months >= 1 && *months <= 1200;
    if (months && !months_ok) a.notes.emplace_back("The loan period is a whole number of months from 1 to 1200.");
    terms = rate_ok && months_ok;
    if (terms) {
      j6 = rate.value_or(0);
      n = months.value_or(0);
    }
  }
  // The schedule: known when there is no loan, or when the loan's terms read.
  std::optional<Schedule> schedule;
  std::optional<i128> payment;
  if (loan && *loan == 0) {
    schedule = Schedule{};
  } else if (loan && terms) {
    payment = annuity_payment(*loan, j6, n);
    Schedule s = run_schedule(*loan, *payment, in.extra, j6, n, true);
    if (s.covers) {
      schedule = std::move(s);
    } else {
      a.notes.emplace_back("The loan never shrinks: the payment does not cover the interest.");
    }
  }
  result.payment = money_figure(payment);
  if (schedule && loan && *loan > 0) {
    result.payoff_month = schedule->payoff;
    result.total_interest = money(schedule->total_interest);
    if (in.extra > 0) {
      const Schedule plain = run_schedule(*loan, *payment, 0, j6, n, false);
      if (plain.covers) {
        result.interest_saved = money(checked(plain.total_interest - schedule->total_interest));
      } else {
        a.notes.emplace_back("Without the extra principal the payment does not cover the interest: no interest saved.");
      }
    }
  }

  // Invested cash.
  const auto invested = deposit ? std::optional<i128>(checked(*deposit + in.purchase_costs)) : std::nullopt;
  result.invested = money_figure(invested);
  const bool invested_positive = invested && *invested > 0;
  if (invested && !invested_positive) {
    a.notes.emplace_back(
        "Invested cash (deposit and purchase costs) is 0 or less: cash on cash, IRR and the equity "
        "multiple are not defined.");
  }

  // The projection.
  std::optional<i128> income = income1, expense = expenses1, value = price;
  i128 sum_cash_flow = 0;  // with every year's cash flow known
  bool cash_flows_known = true;
  std::optional<i128> last_sale;
  std::optional<i128> ds1;
  std::vector<std::optional<i128>> cash_flows;
  std::optional<std::int64_t> irr_guess;
  // The loan that never shrinks leaves no projection.
  const bool projection = schedule.has_value() || !payment;
  const Ratio income_factor = lowest(kGrowthDenominator + in.income_growth, kGrowthDenominator);
  const Ratio expense_factor = lowest(kGrowthDenominator + in.expense_growth, kGrowthDenominator);
  const Ratio value_factor = lowest(kGrowthDenominator + in.value_growth, kGrowthDenominator);
  const Ratio selling = lowest(in.selling, kGrowthDenominator);
  if (!options.hold_only) result.years.reserve(static_cast<std::size_t>(hold));
  cash_flows.reserve(static_cast<std::size_t>(hold));
  for (int t = 1; projection && t <= hold; ++t) {
    Year y;
    y.year = t;
    if (t >= 2) {
      if (income) income = money_times(*income, income_factor.num, income_factor.den);
      if (expense) expense = money_times(*expense, expense_factor.num, expense_factor.den);
    }
    if (value) value = money_times(*value, value_factor.num, value_factor.den);
    const auto noi = both<i128>(income, expense, sub);
    std::optional<i128> debt_service, balance;
    if (schedule) {
      i128 ds = 0;
      for (int k = 12 * t - 11; k <= 12 * t && k <= schedule->payoff; ++k) {
        ds = checked(ds + schedule->payment[static_cast<std::size_t>(k - 1)]);
      }
      debt_service = ds;
      balance = 12 * t < schedule->payoff ? schedule->balance[static_cast<std::size_t>(12 * t - 1)] : 0;
    }
    if (t == 1) ds1 = debt_service;
    const auto cash_flow = both<i128>(noi, debt_service, sub);
    const auto equity = both<i128>(value, balance, sub);
    std::optional<i128> sale;
    if (value && balance) {
      const i128 costs = money_times(*value, selling.num, selling.den);
      sale = checked(checked(*value - costs) - *balance);
    }
    cash_flows.push_back(cash_flow);
    // The sum is no figure of its own (128 bits hold 40 of the bound's).
    cash_flows_known = cash_flows_known && cash_flow;
    if (cash_flow) sum_cash_flow += *cash_flow;
    last_sale = sale;

    // The hold's figures alone: only its IRR is left to find.
    if (options.hold_only && t < hold) continue;
    y.income = money_figure(income);
    y.expenses = money_figure(expense);
    y.noi = money_figure(noi);
    y.debt_service = money_figure(debt_service);
    y.cash_flow = money_figure(cash_flow);
    if (cash_flow && invested_positive) y.cash_on_cash = fixed_text(div_round(*cash_flow * 10000, *invested), 2);
    y.balance = money_figure(balance);
    y.value = money_figure(value);
    y.equity = money_figure(equity);
    y.cash_to_receive = money_figure(sale);

    bool flows_known = invested_positive && sale;
    for (const auto& cf : cash_flows) flows_known = flows_known && cf.has_value();
    if (flows_known) {
      std::vector<std::int64_t> f;
      f.reserve(cash_flows.size() + 1);
      f.push_back(static_cast<std::int64_t>(-*invested));
      for (const auto& cf : cash_flows) f.push_back(static_cast<std::int64_t>(*cf));
      f.back() = static_cast<std::int64_t>(*cash_flows.back() + *sale);
      const Irr r = irr(f, irr_guess);
      if (r.kind == IrrKind::defined) {
        y.irr = fixed_text(r.hundredths, 2);
        irr_guess = r.hundredths;
      } else if (r.kind == IrrKind::no_single) {
        a.notes.push_back("Year " + std::to_string(t) + ": no single IRR.");
      } else {
        a.notes.push_back("Year " + std::to_string(t) + ": the IRR lies above 1000.00 %.");
      }
    }
    if (t == hold) result.irr = y.irr;
    if (!options.hold_only) result.years.push_back(std::move(y));
  }

  // For the hold.
  if (projection && hold >= 1) {
    const auto returned = cash_flows_known ? both<i128>(sum_cash_flow, last_sale, add) : std::nullopt;
    result.total_profit = money_figure(both<i128>(returned, invested, sub));
    if (returned && invested_positive) result.equity_multiple = fixed_text(div_round(*returned * 100, *invested), 2);
  }

  // Year-1 figures.
  const auto noi1 = both<i128>(income1, expenses1, sub);
  result.cap_rate = ratio(times(noi1, 10000), price, a.notes, "Cap rate is not defined: the price paid is 0.");
  result.debt_cover = ratio(times(noi1, 100), ds1, a.notes, "Debt cover is not defined: the year-1 debt service is 0.");
  result.loan_to_value = ratio(times(loan, 10000), price, a.notes, "Loan to value is not defined: the price paid is 0.");
  // No figure of its own: not held to the bound.
  const auto outgoings1 = both<i128>(expenses1, ds1, [](i128 x, i128 y) { return x + y; });
  result.break_even_occupancy = ratio(times(outgoings1, 10000), gross1, a.notes,
                                      "Break-even occupancy is not defined: the gross potential income is 0.");
  result.rent_multiplier = ratio(times(price, 100), gross1, a.notes,
                                 "Rent multiplier is not defined: the gross potential income is 0.");

  if (options.schedule_years && schedule) {
    result.schedule_years.reserve(static_cast<std::size_t>((schedule->payoff + 11) / 12));
    for (int first = 1; first <= schedule->payoff; first += 12) {
      // Within the bound's 12 payments: no figure of its own is passed.
      i128 paid = 0, interest = 0;
      const int last = std::min(first + 11, schedule->payoff);
      for (int k = first; k <= last; ++k) {
        paid += schedule->payment[static_cast<std::size_t>(k - 1)];
        interest += schedule->interest[static_cast<std::size_t>(k - 1)];
      }
      result.schedule_years.push_back({(first + 11) / 12, money(paid), money(interest), money(paid - interest),
                                       money(schedule->balance[static_cast<std::size_t>(last - 1)])});
    }
  }
  if (options.schedule && schedule) {
    result.schedule.reserve(static_cast<std::size_t>(schedule->payoff));
    for (int k = 1; k <= schedule->payoff; ++k) {
      const auto idx = static_cast<std::size_t>(k - 1);
      const i128 interest = schedule->interest[idx];
      result.schedule.push_back(
          {k, money(schedule->payment[idx]), money(interest), money(schedule->payment[idx] - interest),
           money(schedule->balance[idx])});
    }
  }
  result.notes = std::move(a.notes);
  return result;
}

}  // namespace

Result analyse(const CellTexts& cells, const Inputs& inputs, std::string_view separator, const Options& options) {
  try {
    return analyse_or_throw(cells, inputs, separator, options);
  } catch (const Beyond&) {
    Result empty;
    empty.notes.emplace_back("A figure lies beyond 10^15: the analysis is left empty.");
    return empty;
  }
}

}  // namespace analysis
