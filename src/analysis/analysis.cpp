// The hold-and-sell analysis: the projection, from the figures read
// (read.h), the loan (loan.h) and the IRR (irr.h); the rules are
// analysis.h's, in its order.
#include "analysis/analysis.h"

#include <algorithm>
#include <cstdint>

#include "analysis/irr.h"
#include "analysis/loan.h"
#include "analysis/read.h"
#include "calc/routines.h"

namespace analysis {

// The table follows the order of kInputNames, so a new input must be added at the same place in
// both: index 4 is hold_years in each. The index is not checked and must be below 8.
std::string& input(Inputs& inputs, std::size_t index) {
  std::string* members[] = {&inputs.price_paid, &inputs.income_growth, &inputs.expense_growth, &inputs.value_growth,
                            &inputs.hold_years, &inputs.selling_costs, &inputs.purchase_costs, &inputs.extra_principal};
  return *members[index];
}

// The cast lets both overloads share one table; the result is const again, so nothing is written
// through it.
const std::string& input(const Inputs& inputs, std::size_t index) { return input(const_cast<Inputs&>(inputs), index); }

namespace {

using exact::div_round;
using exact::fixed_text;
using exact::i128;

// Rates count millionths of a percent, so growth of 2.5 % is 2,500,000 and its factor is
// 102,500,000 / 100,000,000 = 1.025.
constexpr i128 kGrowthDenominator = 100'000'000;  // (1 + g/100) = (10^8 + g6) / 10^8

using Money = std::optional<Cents>;  // nothing: not known

// a + b and a - b, each a figure of its own, held to the bound.
Money plus(const Money& a, const Money& b, const char* figure) {
  // An unknown operand makes the result unknown, so one unreadable cell nulls the figures that
  // depend on it and leaves the others standing.
  if (!a || !b) return std::nullopt;
  return Cents{checked(a->value + b->value, figure)};
}
Money minus(const Money& a, const Money& b, const char* figure) {
  if (!a || !b) return std::nullopt;
  return Cents{checked(a->value - b->value, figure)};
}

// R(x (1 + g/100)), a year's growth.
Money grown(const Money& x, const Ratio& factor, const char* figure) {
  if (!x) return std::nullopt;
  return Cents{money_times(x->value, factor.num, factor.den, figure)};
}

Ratio growth_factor(Rate g) { return lowest(kGrowthDenominator + g.millionths, kGrowthDenominator); }

Figure money_figure(const Money& v) {
  if (!v) return std::nullopt;
  return money(v->value);
}

// num / den to 0.01, num scaled by `scale` (100 for a percentage), or
// null with the note when den is 0. No figure of its own: not held to the
// bound.
Figure ratio(const std::optional<i128>& num, const Money& den, i128 scale, std::vector<std::string>& notes,
             const char* note) {
  // An unknown operand gives null without a note here; the note is kept for a known divisor of
  // zero.
  if (!num || !den) return std::nullopt;
  if (den->value == 0) {
    notes.emplace_back(note);
    return std::nullopt;
  }
  // The extra factor of 100 keeps two decimals in an integer: 30,000.00 over 500,000.00 with scale
  // 100 is 3,000,000 * 100 * 100 / 50,000,000 = 600, written "6.00".
  return fixed_text(div_round(*num * scale * 100, den->value), 2);
}

std::optional<i128> value_of(const Money& m) {
  if (!m) return std::nullopt;
  return m->value;
}

// Why a year has no IRR.
const char* no_irr_reason(Irrs::None none) {
  // Asked only when the list of roots is empty; the two cases without a text of their own share
  // the general one below.
  switch (none) {
    case Irrs::None::never_positive:
      return "no IRR: the flows never turn positive.";
    case Irrs::None::never_negative:
      return "no IRR: the flows never turn negative.";
    case Irrs::None::never_zero:
    case Irrs::None::no:
      break;
  }
  return "no IRR: the net present value never reaches zero.";
}

// "-2.85 %, 10.00 % and above 1000 %".
std::string listed(const std::vector<std::int64_t>& roots) {
  std::string out;
  for (std::size_t k = 0; k < roots.size(); ++k) {
    if (k != 0) out += k + 1 == roots.size() ? " and " : ", ";
    // kAbove is a marker and not a rate, so it is tested before a root is formatted.
    out += roots[k] == kAbove ? std::string("above 1000 %") : fixed_text(roots[k], 2) + " %";
  }
  return out;
}

// The loan's terms as read: the rate and the months, or nothing with the
// notes that say why.
struct Terms {
  Rate yearly;
  int months = 0;
};

// Both cells are read before either failure returns, so a bad rate and a bad period are both
// reported in one run.
std::optional<Terms> read_terms(CellReader& a, Cents loan) {
  const std::string why = "a loan of " + money(loan.value) + " needs it; a deposit equal to the price means no loan";
  const auto rate = a.percent_cell(calc::kInterest, why);
  // The limits are -100 % and 1000 % in millionths of a percent, both excluded.
  const bool rate_ok = rate && rate->millionths > -100'000'000 && rate->millionths < 1'000'000'000;
  if (rate && !rate_ok) a.notes.emplace_back("The interest rate lies above -100 % and below 1000 %.");
  const auto months = a.months_cell(calc::kPeriod, why);
  const bool months_ok = months && *months >= 1 && *months <= 1200;
  if (months && !months_ok) a.notes.emplace_back("The loan period is a whole number of months from 1 to 1200.");
  if (!rate_ok || !months_ok) return std::nullopt;
  return Terms{*rate, *months};
}

// The schedule's years: months 12 year - 11 to 12 year.
std::vector<ScheduleYear> schedule_years(const Schedule& schedule) {
  std::vector<ScheduleYear> years;
  // Adding 11 rounds up to whole years: a payoff in month 30 gives 41 / 12 = 3. A payoff of 0
  // gives no years, and the loop does not run.
  years.reserve(static_cast<std::size_t>((schedule.payoff + 11) / 12));
  for (int first = 1; first <= schedule.payoff; first += 12) {
    // Within the bound's 12 payments: no figure of its own is passed.
    i128 paid = 0, interest = 0;
    // The last year may be short: with a payoff in month 30 the third year runs from month 25 to
    // 30, and its balance is the one after month 30.
    const int last = std::min(first + 11, schedule.payoff);
    for (int k = first; k <= last; ++k) {
      paid += schedule.payment[static_cast<std::size_t>(k - 1)];
      interest += schedule.interest[static_cast<std::size_t>(k - 1)];
    }
    years.push_back({(first + 11) / 12, money(paid), money(interest), money(paid - interest),
                     money(schedule.balance[static_cast<std::size_t>(last - 1)])});
  }
  return years;
}

std::vector<Month> schedule_months(const Schedule& schedule) {
  std::vector<Month> months;
  months.reserve(static_cast<std::size_t>(schedule.payoff));
  for (int k = 1; k <= schedule.payoff; ++k) {
    // Months count from 1 and the schedule's vectors from 0.
    const auto idx = static_cast<std::size_t>(k - 1);
    const i128 interest = schedule.interest[idx];
    months.push_back({k, money(schedule.payment[idx]), money(interest), money(schedule.payment[idx] - interest),
                      money(schedule.balance[idx])});
  }
  return months;
}

// Works in dependency order: inputs, worksheet cells, loan, schedule, yearly projection, totals
// for the hold, then the year-1 ratios. Unknown figures travel as empty optionals, while Beyond
// leaves the function and is turned into a note by analyse().
Result analyse_or_throw(const CellTexts& cells, const Inputs& inputs, std::string_view separator,
                        const Options& options) {
  Result result;
  Read in;
  // The early return hands back the result that read_inputs was given to fill, before a worksheet
  // cell is read.
  if (!read_inputs(inputs, separator, in, result)) return result;
  result.hold_years = in.hold;
  const int hold = in.hold;

  // From the worksheet.
  CellReader a(cells, separator);
  const Money rent = a.money_cell(calc::kIncomeRent, true);
  const Money other = a.money_cell(calc::kOtherIncome, true);
  const Money potential = a.money_cell(calc::kTotalPotentialRent, true);
  const Money expenses1 = a.money_cell(calc::kIncomeExpenses, true);
  const Money income1 = plus(rent, other, "the year-1 income");
  const Money gross1 = plus(potential, other, "the gross potential income");
  const Money deposit = a.money_cell(calc::kDeposit, true);
  Money price = in.price;
  // With the price paid given as an input, Edit62 is not read at all, so bad text there causes no
  // note.
  if (!price) {
    if (a.empty(calc::kPurchasePrice)) {
      a.notes.push_back(CellReader::label(calc::kPurchasePrice) + " is empty: there is no price paid.");
    } else {
      price = a.money_cell(calc::kPurchasePrice, false);
    }
  }

  // The loan: the price paid less the deposit where the price paid is
  // given, else the worksheet's Loan Amount less the deposit.
  Money loan = Cents{};
  if (in.price) {
    loan = minus(in.price, deposit, "the loan");
  } else if (!a.empty(calc::kLoanAmount)) {
    loan = minus(a.money_cell(calc::kLoanAmount, false), deposit, "the loan");
  }
  // A deposit above the price means no loan: 400,000 less 450,000 counts as 0. An unknown loan
  // stays unknown.
  if (loan && loan->value < 0) loan = Cents{};
  std::optional<Terms> terms;
  // The terms are read only for a real loan, so empty interest and period cells cause no notes in
  // a purchase without one.
  if (loan && loan->value > 0) terms = read_terms(a, *loan);
  // The schedule: known when there is no loan, or when the loan's terms read.
  std::optional<Schedule> schedule;
  Money payment;
  if (loan && loan->value == 0) {
    // An empty schedule means "no loan", with debt service and balance of 0; an unset one means
    // "not known". The projection depends on that difference.
    schedule = Schedule{};
  } else if (loan && terms) {
    payment = annuity_payment(*loan, terms->yearly, terms->months);
    Schedule s = run_schedule(*loan, *payment, in.extra, terms->yearly, terms->months, true);
    // When the payment does not cover the interest, payment stays set while schedule stays unset.
    // That pair is what switches the projection off below.
    if (s.covers) {
      schedule = std::move(s);
    } else {
      a.notes.emplace_back("The loan never shrinks: the payment does not cover the interest.");
    }
  }
  result.price = money_figure(price);
  result.loan = money_figure(loan);
  result.payment = money_figure(payment);
  if (schedule && loan->value > 0) {
    result.payoff_month = schedule->payoff;
    result.total_interest = money(schedule->total_interest.value);
    if (in.extra.value > 0) {
      // The same loan is run again without the extra principal, only to compare total interest. It
      // can fail to shrink even though the run with the extra principal succeeded.
      const Schedule plain = run_schedule(*loan, *payment, Cents{}, terms->yearly, terms->months, false);
      if (plain.covers) {
        result.interest_saved =
            money(checked(plain.total_interest.value - schedule->total_interest.value, "the interest saved"));
      } else {
        a.notes.emplace_back("Without the extra principal the payment does not cover the interest: no interest saved.");
      }
    }
  }

  // Invested cash.
  const Money invested = plus(deposit, in.purchase_costs, "the invested cash");
  result.invested = money_figure(invested);
  // False both for an unknown and for a non-positive sum; only the second gets the note.
  const bool invested_positive = invested && invested->value > 0;
  if (invested && !invested_positive) {
    a.notes.emplace_back(
        "Invested cash (deposit and purchase costs) is 0 or less: cash on cash, IRR and the equity "
        "multiple are not defined.");
  }

  // The projection.
  Money income = income1, expense = expenses1, value = price;
  i128 sum_cash_flow = 0;  // with every year's cash flow known
  bool cash_flows_known = true;
  Money last_sale, ds1;
  std::vector<Money> cash_flows;
  // The latest single IRR within range, handed to the next year's search.
  std::optional<std::int64_t> irr_guess;
  // The loan that never shrinks leaves no projection.
  const bool projection = schedule.has_value() || !payment;
  const Ratio income_factor = growth_factor(in.income_growth);
  const Ratio expense_factor = growth_factor(in.expense_growth);
  const Ratio value_factor = growth_factor(in.value_growth);
  // Selling costs are a plain share and not a growth factor: 6 % is 6,000,000 / 100,000,000 =
  // 0.06.
  const Ratio selling = lowest(in.selling.millionths, kGrowthDenominator);
  if (!options.hold_only && !options.last_year_only) result.years.reserve(static_cast<std::size_t>(hold));
  cash_flows.reserve(static_cast<std::size_t>(hold));
  // The loop also runs when the loan or its terms could not be read: income, expenses and value
  // are still projected, while debt service and what rests on it stay null. The try block is the
  // loop's body, so the handler can still see t.
  for (int t = 1; projection && t <= hold; ++t) try {
      Year y;
      y.year = t;
      if (t >= 2) {
        income = grown(income, income_factor, "the income");
        expense = grown(expense, expense_factor, "the expenses");
      }
      // Value grows from year 1 on, unlike income and expenses, because it is taken at the year's
      // end: 400,000 at 3 % is 412,000 after year 1 and 424,360 after year 2.
      value = grown(value, value_factor, "the value");
      const Money noi = minus(income, expense, "the net operating income");
      Money debt_service, balance;
      if (schedule) {
        i128 ds = 0;
        // Year 3 covers months 25 to 36 but stops at the payoff: with a payoff in month 30 it adds
        // six payments, and year 4 adds none.
        for (int k = 12 * t - 11; k <= 12 * t && k <= schedule->payoff; ++k) {
          ds = checked(ds + schedule->payment[static_cast<std::size_t>(k - 1)], "the debt service");
        }
        debt_service = Cents{ds};
        // From the payoff on the balance is 0 without a lookup, which also keeps the index inside
        // the schedule.
        balance = Cents{12 * t < schedule->payoff ? schedule->balance[static_cast<std::size_t>(12 * t - 1)] : 0};
      }
      if (t == 1) ds1 = debt_service;
      const Money cash_flow = minus(noi, debt_service, "the cash flow");
      const Money equity = minus(value, balance, "the equity");
      Money sale;
      if (value && balance) {
        const Cents costs{money_times(value->value, selling.num, selling.den, "the selling costs")};
        // The costs come off first, so the price net of them is held to the bound as well: 412,000
        // less 24,720 is 387,280, and less a balance of 300,000 leaves 87,280.
        sale = minus(minus(value, costs, "the sale price less the selling costs"), balance, "the cash to receive");
      }
      // Flows are collected before the skip below, since the hold's IRR needs those of the earlier
      // years too.
      cash_flows.push_back(cash_flow);
      // The sum is no figure of its own (128 bits hold 40 of the bound's).
      cash_flows_known = cash_flows_known && cash_flow;
      if (cash_flow) sum_cash_flow += cash_flow->value;
      last_sale = sale;

      // The hold's figures alone: only its IRR is left to find.
      if (options.hold_only && t < hold) continue;
      // The year's figures as texts, where they are written.
      const bool written = !options.last_year_only || t == hold;
      // With last_year_only the earlier years skip only their texts; they still go through the IRR
      // search, which may add notes.
      if (written) {
        y.income = money_figure(income);
        y.expenses = money_figure(expense);
        y.noi = money_figure(noi);
        y.debt_service = money_figure(debt_service);
        y.cash_flow = money_figure(cash_flow);
        if (cash_flow && invested_positive) {
          // 10000 is 100 for the percentage times 100 for two decimals: 5,000.00 on 100,000.00
          // gives 500, written "5.00".
          y.cash_on_cash = fixed_text(div_round(cash_flow->value * 10000, invested->value), 2);
        }
        y.balance = money_figure(balance);
        y.value = money_figure(value);
        y.equity = money_figure(equity);
        y.cash_to_receive = money_figure(sale);
      }

      bool flows_known = invested && sale;
      // One unknown cash flow leaves the IRR unknown for that year and the later ones.
      for (const Money& cf : cash_flows) flows_known = flows_known && cf.has_value();
      // An empty list says that no IRR is defined; an unset one says that the flows are not known.
      if (flows_known && !invested_positive) y.irr_roots.emplace();  // not defined: none
      if (flows_known && invested_positive) {
        // -K, CF_1, ..., CF_{t-1}, CF_t + S_t: each within 64 bits (twice the
        // bound at most).
        std::vector<std::int64_t> f;
        f.reserve(cash_flows.size() + 1);
        f.push_back(static_cast<std::int64_t>(-invested->value));
        for (const Money& cf : cash_flows) f.push_back(static_cast<std::int64_t>(cf->value));
        // The sale falls in the same year as the last cash flow, so the two make one flow: 100,000
        // invested, 5,000 earned and 105,000 from the sale in year 1 give -100,000 and 110,000, an
        // IRR of 10.00 %.
        f.back() = static_cast<std::int64_t>(cash_flows.back()->value + sale->value);
        const Irrs r = irrs(f, irr_guess);
        y.irr_roots.emplace();
        for (const std::int64_t root : r.roots)
          y.irr_roots->push_back(root == kAbove ? ">1000.00" : fixed_text(root, 2));
        const std::string year = "Year " + std::to_string(t) + ": ";
        // Only a single root within range becomes the year's IRR and the next guess; the other
        // outcomes leave it null and add a note.
        if (r.roots.size() == 1 && r.roots[0] != kAbove) {
          y.irr = fixed_text(r.roots[0], 2);
          irr_guess = r.roots[0];
        } else if (r.roots.size() == 1) {
          a.notes.push_back(year + "the IRR lies above 1000.00 %.");
        } else if (r.roots.empty()) {
          a.notes.push_back(year + no_irr_reason(r.none));
        } else {
          a.notes.push_back(year + "several IRRs: " + listed(r.roots) + ".");
        }
      }
      if (t == hold) {
        // Copied before y is moved into the years below; hold_only relies on this copy, as it
        // stores no years.
        result.irr = y.irr;
        result.irr_roots = y.irr_roots;
      }
      if (!options.hold_only && written) result.years.push_back(std::move(y));
    } catch (Beyond& beyond) {
      // A year already set is kept. The exception is caught by reference, so the bare throw passes
      // on the year added here.
      if (beyond.year == 0) beyond.year = t;
      throw;
    }

  // For the hold.
  if (projection) {
    // sum_cash_flow leaves out unknown years, so it counts only when all of them were known. An
    // unknown last_sale makes the total unknown through plus().
    const Money returned = cash_flows_known
                               ? plus(Cents{sum_cash_flow}, last_sale, "the total of the cash flows and the sale")
                               : std::nullopt;
    result.total_profit = money_figure(minus(returned, invested, "the total profit"));
    if (returned && invested_positive) {
      // A plain multiple to two decimals: 150,000 returned on 100,000 invested is 1.50.
      result.equity_multiple = fixed_text(div_round(returned->value * 100, invested->value), 2);
    }
  }

  // Year-1 figures.
  const Money noi1 = minus(income1, expenses1, "the year-1 net operating income");
  result.cap_rate = ratio(value_of(noi1), price, 100, a.notes, "Cap rate is not defined: the price paid is 0.");
  // Scale 1 gives a ratio and not a percentage: 30,000 over 24,000 is "1.25". ds1 is unset when
  // there was no projection, which gives null without a note.
  result.debt_cover =
      ratio(value_of(noi1), ds1, 1, a.notes, "Debt cover is not defined: the year-1 debt service is 0.");
  result.loan_to_value =
      ratio(value_of(loan), price, 100, a.notes, "Loan to value is not defined: the price paid is 0.");
  // No figure of its own: not held to the bound.
  const std::optional<i128> outgoings1 =
      expenses1 && ds1 ? std::optional<i128>(expenses1->value + ds1->value) : std::nullopt;
  result.break_even_occupancy =
      ratio(outgoings1, gross1, 100, a.notes, "Break-even occupancy is not defined: the gross potential income is 0.");
  result.rent_multiplier =
      ratio(value_of(price), gross1, 1, a.notes, "Rent multiplier is not defined: the gross potential income is 0.");

  if (options.schedule_years && schedule) result.schedule_years = schedule_years(*schedule);
  if (options.schedule && schedule) result.schedule = schedule_months(*schedule);
  // Moved only now, because the ratios above may still add notes.
  result.notes = std::move(a.notes);
  return result;
}

}  // namespace

// The partly filled result is lost when Beyond is thrown, so the caller gets a fresh one holding
// just the note, without even the hold.
Result analyse(const CellTexts& cells, const Inputs& inputs, std::string_view separator, const Options& options) {
  try {
    return analyse_or_throw(cells, inputs, separator, options);
  } catch (const Beyond& beyond) {
    Result empty;
    std::string name = beyond.figure;
    if (beyond.year != 0) name += " of year " + std::to_string(beyond.year);
    // Figure names are written for the middle of a sentence, so "the value" becomes "The value" at
    // the start of the note.
    if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    empty.notes.push_back(name + " lies beyond 10^15: the analysis is left empty.");
    return empty;
  }
}

}  // namespace analysis
