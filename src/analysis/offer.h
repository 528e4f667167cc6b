// What to offer: the highest price paid that still meets each of the
// buyer's targets, and the highest interest rate at which the deal still
// carries itself, exact to the cent and to the millionth of a point. Read
// beside analysis.h, whose reading rules, roundings, loan and schedule these
// figures use unchanged; like the analysis, no binary floating point
// decides any figure.
//
// Targets, each optional (an empty text: not asked):
// - target_cash_flow T: money a year, read as the analysis reads money, to
//   the cent; beyond +-10^15 it gets the message "The cash-flow target lies
//   beyond 10^15.".
// - target_cash_on_cash c, target_debt_cover d, target_cap_rate k: read to
//   six decimals as the analysis reads percentages. A debt cover or cap
//   rate target of 0 or less has no price at which it starts to fail: it
//   gets the message "The debt cover target is a number above 0." (or "The
//   cap rate target is a number above 0.").
// A target that doesn't read gets the worksheet's conversion failure as its
// message. A target's message is given in target_messages and in the notes
// as "NAME: MESSAGE"; only the figures that need that target are null.
//
// The deal at a trial price paid P (cents, P > 0). Everything is as typed
// except the price paid: I1 = R(Edit56) + R(Edit57), E1 = R(Edit58),
// NOI_1 = I1 - E1; D = R(Edit64) (empty: 0); K = D + C, C the purchase costs
// input; X the extra principal input; the loan is L = P - D.
// - L <= 0: there is no loan, DS_1 = 0.
// - L > 0: the loan's rate j (Edit65, above -100 and below 1000) and months
//   n (Edit66, 1 to 1200) as the analysis reads them; the payment A and the
//   schedule's months 1 to 12 (or to an earlier payoff) by the analysis'
//   rules; DS_1 = their payments.
// - CF_1 = NOI_1 - DS_1.
// - The trial fails where the year-1 cash flow is not defined there (the
//   loan never shrinks), or where L, A, an interest, payment or balance of
//   months 1 to 12, DS_1 or CF_1 lies beyond 10^15.
// Each target is judged exactly at P, never on a rounded figure:
// - cash flow:     CF_1 >= T;
// - cash on cash:  CF_1 / K x 100 >= c (K <= 0: the figure is null with the
//                  note "Cash on cash is not defined: invested cash
//                  (deposit and purchase costs) is 0 or less.");
// - debt cover:    NOI_1 / DS_1 >= d; a price that needs no loan meets it;
// - cap rate:      NOI_1 / P x 100 >= k.
// Without the loan's rate or months (empty, or not read), the cash-flow,
// cash-on-cash and debt-cover prices are null with the note "The highest
// prices for cash flow, cash on cash and debt cover need the loan's
// interest rate and months."; the cap-rate price needs neither. Where the
// year-1 nett income cannot be read, every figure is null.
//
// The highest price for a target: bisection over whole cents, a = 0.01
// (the target must hold there) and b = 10^15 (it must fail there);
// m = floor((a + b) / 2); a := m where the target holds at m, else b := m;
// until b = a + 0.01. The figure is a: the target holds at a and fails a
// cent higher. Where it fails at 0.01 the figure is null with the note
// "NAME: not met at any price from 0.01." and where it still holds at
// 10^15, "NAME: met at every price up to 10^15." (NAME as in kTargets'
// labels). For nearly every deal a is the highest price of all, since the
// payment grows with the loan. It need not be where a figure doesn't fall
// steadily as the price rises:
// - a loan small for its rate and months never shrinks (just above the
//   deposit on most financed deals: 5.00 at 6 % over 360 months pays 0.03 a
//   month against 0.03 of interest), so the target fails there and may hold
//   again above it;
// - a loan paid off inside the first year, where a cent more of loan can
//   pay off a month sooner and cost less in that year.
// There a higher price may meet the target too.
//
// The highest interest rate: the same bisection over millionths of a
// point, from a = -99.999999 (must hold) to b = 999.999999 (must fail), of
// the rate j at which CF_1 >= T (T = 0 when the cash-flow target is not
// given) with the analysis' own loan (the price paid less D, or else the
// Loan Amount less D), its months and the extra principal as typed. It is
// null with a note where there is no loan, where the months are missing or
// out of range, where the cash-flow target is given but has a message, and
// at either end ("The highest interest rate: the cash flow is below the
// target at every rate from -99.999999 %." / "... at every rate up to
// 999.999999 %.").
//
// The room at today's price: each highest price less today's price (the
// price paid, or else R(Edit62); null without either), and the highest
// interest rate less today's (Edit65 read to six decimals), in points.
//
// Prices and headrooms are money ("-1234.50"); the interest rate and its
// headroom are written with six decimals ("7.250000"). Input reading
// follows the analysis: an input that leaves the analysis empty leaves the
// offer empty too, its message in the notes; a worksheet figure beyond the
// bound leaves it empty with the analysis' note.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/analysis.h"
#include "analysis/exact.h"

namespace analysis {

// The four targets, as typed; empty: not asked.
struct Targets {
  std::array<std::string, 4> texts;
};

struct TargetInfo {
  std::string_view key;     // the input's column name
  std::string_view price;   // the key of its highest price
  std::string_view room;    // the key of its headroom
  std::string_view label;   // its name in the notes
  std::string_view prompt;  // the page's label of its input
};
inline constexpr std::array<TargetInfo, 4> kTargets = {{
    {"target_cash_flow", "max_price_cash_flow", "headroom_cash_flow", "Cash flow target",
     "Cash flow in year 1 at least (a year)"},
    {"target_cash_on_cash", "max_price_cash_on_cash", "headroom_cash_on_cash", "Cash on cash target",
     "Cash on cash in year 1 at least, %"},
    {"target_debt_cover", "max_price_debt_cover", "headroom_debt_cover", "Debt cover target",
     "Debt cover in year 1 at least"},
    {"target_cap_rate", "max_price_cap_rate", "headroom_cap_rate", "Cap rate target", "Cap rate at least, %"},
}};

// The offer of a deal whose analysis is `analysis` (an empty analysis, one
// without hold_years, leaves the offer empty with the analysis' notes).
Offer offer(const CellTexts& cells, const Inputs& inputs, const Targets& targets, std::string_view separator,
            const Result& analysis);

// The lowest of the offer's highest prices given, the most that meets
// every target asked (where each holds below its own), or nothing.
std::optional<std::string> lowest_price(const Offer& offer);

// Whether the deal as it stands (at today's price: the price paid, or else
// the Purchase Price) meets every target given, judged as above; nothing
// where no target reads, or there is no price.
std::optional<bool> meets_targets(const CellTexts& cells, const Inputs& inputs, const Targets& targets,
                                  std::string_view separator);

// Target k's own figure at the price paid P (cents), exactly as judged,
// written for reading: the year-1 cash flow (money), the cash on cash (%),
// the debt cover or the cap rate (%), each to six decimals where it is not
// money; "not defined" where the trial fails there. For the working of a
// highest price: the figure at it and a cent above.
std::string target_figure_at(const CellTexts& cells, const Inputs& inputs, const Targets& targets,
                             std::string_view separator, std::size_t target, exact::i128 price);

}  // namespace analysis
