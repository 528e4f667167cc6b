// The hold-and-sell analysis: the loan's schedule, a year-by-year
// projection of a purchase held H years and sold, and its IRR, computed from
// the worksheet's cell texts and eight inputs of its own, exact to the cent.
//
// Analysis layer: the standard library, the engine's number reading, and
// the cells' captions and numbers as the catalogue and the worksheet name
// them; no Qt, no binary floating point in any figure. Its parts: reading
// (read.h), the loan's payment and schedule (loan.h), the IRR (irr.h), the
// projection (analysis.cpp), the fields (fields.h), JSON (json.h). Shared
// by the tools and the page's WebAssembly module. The rules below are the contract; the
// code, the tests and the oracle (tests/analysis/oracle.py) refer to them.
//
// Reading
// - A figure is taken from its text: a cell's, or one of the inputs'. The
//   text must pass the worksheet's own number reading (engine/number_text.h,
//   with the worksheet's separator); when it doesn't, the message is the
//   worksheet's own conversion failure ("'TEXT' is not a valid floating
//   point value.").
// - Its value is the exact decimal the text writes (+-digits x 10^exponent
//   as that reading's grammar takes them apart, not the extended value: so
//   "1.005" is 1.005), rounded half away from zero: money to the cent, R(x)
//   below; percentages to six decimals.
// - Months (Edit66) and the hold are read by the worksheet's integer
//   reading ("'TEXT' is not a valid integer value.").
// - Every later step is exact (integers of cents, exact rationals); only the
//   roundings named here happen, each half away from zero unless stated.
// - Bound: a money figure named here (read after rounding, or computed:
//   L, A, each month's interest, payment and balance, I1, G1, I_t, E_t,
//   NOI_t, DS_t, CF_t, B(t), V_t, equity, the selling costs R(V_t s/100),
//   the sale price less them V_t - R(V_t s/100), S_t, K, the total
//   interest, the interest saved, sum CF_u + S_H and the total profit)
//   beyond +-10^15 empties the whole analysis (every figure null, no years,
//   no schedule) with a note that names it: "The total of the cash flows
//   and the sale lies beyond 10^15: the analysis is left empty.", "The
//   value of year 40 lies beyond 10^15: ...", "Total rent per year
//   (Edit56) lies beyond 10^15: ..." (a cell, by its caption and name).
//   Sums on the way to these (A + X before it is paid, E_1 + DS_1, the
//   running sum of CF_u) are not held to it.
// - A zero is written "0.00", never "-0.00".
//
// From the worksheet. An empty cell counts 0 unless stated; an unreadable
// text is named in a note ("Other income (Edit57): 'x' is not a valid
// floating point value."), and only what needs it is null.
// - I1 = R(Edit56) + R(Edit57); G1 = R(Edit39) + R(Edit57); E1 = R(Edit58).
// - D = R(Edit64). P = the price paid input, or else R(Edit62); an empty
//   Edit62 without that input is missing ("Purchase Price (Edit62) is empty:
//   there is no price paid.").
// - The price paid is what is paid: with the price paid input given, the
//   loan is L = P - D, and the worksheet's Loan Amount (Edit63) is not
//   read. Without it, L = R(Edit63) - D where Edit63 is not empty, and
//   L = 0 where it is empty. A loan exists when L > 0; otherwise L = 0.
//   With a loan: the yearly rate j % from Edit65 with -100 < j < 1000
//   (else "The interest rate lies above -100 % and below 1000 %."), months
//   n from Edit66, 1 to 1200 (else "The loan period is a whole number of
//   months from 1 to 1200."); i = j / 1200. An empty one is missing, its
//   note naming it and the loan: "Interest in % (Edit65) is empty: a loan
//   of 465000.00 needs it; a deposit equal to the price means no loan."
//   (likewise "Loan period months (Edit66) is empty: ...").
// - The payment A = ceil(L i / (1 - (1 + i)^-n)) in cents, decided exactly;
//   at a zero rate A = ceil(L / n).
//
// The inputs (an empty text is the default): price paid P; income growth
// gI, expense growth gE, value growth gV (% a year, 0); hold H, an integer
// 1 to 40 (10); selling costs s (% of the sale price, 0); purchase costs C
// (0); extra principal X a month (0). An input that doesn't read, a hold
// outside 1 to 40 ("The hold is a whole number of years from 1 to 40."),
// or a negative X after rounding ("Extra principal cannot be negative.")
// leaves the whole analysis empty, the message in notes as
// "NAME: MESSAGE" (NAME the input's column name) and in input_messages.
//
// Schedule, month k = 1, 2, ...; B0 = L.
// - interest_k = R(B_{k-1} i).
// - If B_{k-1} + interest_k <= A + X, or k = n: the payment is
//   B_{k-1} + interest_k and B_k = 0 (the payoff month).
// - Otherwise the payment is A + X and B_k = B_{k-1} - (A + X - interest_k).
// - If month 1 doesn't pay the loan off and A + X <= interest_1, the loan
//   never shrinks: the note "The loan never shrinks: the payment does not
//   cover the interest.", and there is no schedule and no projection (the
//   payment and the year-1 figures that need no debt service remain).
// - Totals over the whole schedule: the payoff month, the total interest,
//   and with X > 0 the interest saved against X = 0 (null when X = 0, and
//   when the payment alone never shrinks the loan).
//
// Projection, years t = 1 .. H. Without a loan, and after the payoff, debt
// service and balance are 0.
// - I_t = R(I_{t-1} (1 + gI/100)), E_t = R(E_{t-1} (1 + gE/100)) for t >= 2;
//   NOI_t = I_t - E_t.
// - DS_t = the payments of months 12t-11 .. 12t; CF_t = NOI_t - DS_t.
// - B(t) = the balance after month 12t. V_0 = P, V_t = R(V_{t-1} (1 +
//   gV/100)). Equity V_t - B(t).
// - Cash to receive if sold at the end of year t: S_t = V_t - R(V_t s/100)
//   - B(t).
// - Invested K = D + C. Where K <= 0, cash on cash, IRR and the equity
//   multiple are null, with the note "Invested cash (deposit and purchase
//   costs) is 0 or less: cash on cash, IRR and the equity multiple are not
//   defined.".
// - Cash on cash CF_t / K 100, to 0.01.
// - IRRs if sold at the end of year t: the rates r > -1 with
//   -K + sum_{u<=t} CF_u / (1+r)^u + S_t / (1+r)^t = 0, counted exactly
//   and without multiplicity (a rate where the net present value touches
//   zero counts): the flows (-K, CF_1, ..., CF_{t-1}, CF_t + S_t) are the
//   coefficients of an integer polynomial in x = 1 / (1 + r) > 0, whose
//   distinct positive roots are counted by Descartes' rule of signs (no
//   sign change, zeros skipped: none; one: exactly one), with more by the
//   same rule on halvings of the range, and by Sturm's theorem where those
//   leave it open (a double root). Each root is correctly rounded to 0.01 %: each
//   midpoint's side is decided exactly; a root exactly at a midpoint
//   rounds away from zero; a rate above -100 % that rounds to -100.00 is
//   "-100.00".
//   - One root: the IRR. Rounded above 1000.00 % it is null with the note
//     "Year t: the IRR lies above 1000.00 %.".
//   - None: null, with the note "Year t: no IRR: the flows never turn
//     positive." (or "... never turn negative."), or, where they change
//     sign, "Year t: no IRR: the net present value never reaches zero.".
//   - Several: null, with the note "Year 9: several IRRs: -2.85 % and
//     31.40 %." (ascending; three or more "-2.85 %, 10.00 % and 31.40 %";
//     a root above 1000.00 % is "above 1000 %", last).
//   - irr_roots (the year's, and the hold's for year H): the roots as
//     written above, ascending ("-2.85"; above 1000.00 % ">1000.00"); []
//     where there is none or where K <= 0; null where a flow is not known.
// - The summary shows P (price) and L (loan), 0.00 without a loan.
// - For the hold H: the IRR (year H's), total profit sum CF_u + S_H - K,
//   equity multiple (sum CF_u + S_H) / K to 0.01.
// - Year-1 figures, each to 0.01: cap rate NOI_1 / P 100, debt cover
//   NOI_1 / DS_1, loan to value L / P 100, break-even occupancy
//   (E_1 + DS_1) / G1 100, gross rent multiplier P / G1. A figure whose
//   divisor is 0 is null with the note "NAME is not defined: DIVISOR is
//   0." (e.g. "Debt cover is not defined: the year-1 debt service is 0.").
//
// "To 0.01" is always half away from zero. Money is written with exactly
// two decimals and a "." ("-1234.50"), percentages and ratios likewise
// ("12.34"); worksheet-batch's CSV writes them with its --decimal
// separator, as it writes the cells, while JSON keeps ".". Every figure's
// key, label, kind and definition stand in fields.h. Nothing here throws
// except std::bad_alloc.
//
// The page's what-if (web/module.cpp) runs the analysis with one thing
// changed each way and the price held at the deal's (the price paid, or
// else the worksheet's Purchase Price and Loan Amount as the deal has
// them): rent and every expense +-10 %, vacancy +-5 points, the interest
// and each growth +-1 point, each on the whole worksheet run again; the
// price +-10 % as the price paid.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace analysis {

// The eight inputs, as typed; empty is the default.
struct Inputs {
  std::string price_paid;
  std::string income_growth;
  std::string expense_growth;
  std::string value_growth;
  std::string hold_years;
  std::string selling_costs;
  std::string purchase_costs;
  std::string extra_principal;
};

// The inputs' column names, in the order of Inputs' members.
inline constexpr std::array<std::string_view, 8> kInputNames = {"price_paid",     "income_growth",  "expense_growth",
                                                                "value_growth",   "hold_years",     "selling_costs",
                                                                "purchase_costs", "extra_principal"};

// Access to the inputs by their index in kInputNames.
std::string& input(Inputs& inputs, std::size_t index);
const std::string& input(const Inputs& inputs, std::size_t index);

using Figure = std::optional<std::string>;  // null where not defined
// The IRRs, ascending ("-2.85", ">1000.00"); null where the flows are not known.
using Rates = std::optional<std::vector<std::string>>;

struct Year {
  int year = 0;
  Figure income, expenses, noi, debt_service, cash_flow, cash_on_cash, balance, value, equity, cash_to_receive, irr;
  Rates irr_roots;
};

struct Month {
  int month = 0;
  std::string payment, interest, principal, balance;
};

// A year of the schedule: months 12 year - 11 to 12 year (the last may be
// shorter): the payments, their interest and principal, and the balance
// after its last month.
struct ScheduleYear {
  int year = 0;
  std::string paid, interest, principal, balance;
};

// What to offer (analysis/offer.h): the highest price paid for each of
// the four targets, the highest interest rate, and their room at today's
// price.
struct Offer {
  std::array<Figure, 4> max_price;  // kTargets' order (offer.h)
  std::array<Figure, 4> headroom;
  Figure max_interest, interest_headroom;
  std::vector<std::string> notes;
  std::array<std::string, 4> target_messages;  // empty where the target reads
};

struct Result {
  std::optional<int> hold_years;
  Figure price, loan;  // the price paid as used, and L
  Figure invested, payment, irr, total_profit, equity_multiple;
  Rates irr_roots;
  std::optional<int> payoff_month;
  Figure total_interest, interest_saved, cap_rate, debt_cover, loan_to_value, break_even_occupancy, rent_multiplier;
  std::vector<Year> years;
  std::vector<Month> schedule;               // filled only when asked (Options::schedule)
  std::vector<ScheduleYear> schedule_years;  // likewise (Options::schedule_years)
  std::vector<std::string> notes;
  // Per input (kInputNames' order): its message, empty when it reads.
  std::array<std::string, 8> input_messages;
  // Filled only by analysis::offer (offer.h), where targets are asked.
  std::optional<Offer> offer;
};

struct Options {
  bool schedule = false;        // fill Result::schedule with every month to the payoff
  bool schedule_years = false;  // fill Result::schedule_years, to the payoff
  // The hold's figures alone (the what-if's): Result::years stays empty,
  // and only year H's IRR is sought; every other figure is as above.
  bool hold_only = false;
  // Every year's IRR is sought, so the notes are as without it, but only
  // year H's figures are written: Result::years holds year H alone (an
  // output that writes no year, worksheet-batch's CSV).
  bool last_year_only = false;
};

// The text of cell 1..71 (engine numbering: 39 for Edit39).
using CellTexts = std::function<std::string_view(int cell)>;

Result analyse(const CellTexts& cells, const Inputs& inputs, std::string_view separator, const Options& options = {});

}  // namespace analysis
