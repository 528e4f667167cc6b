// The analysis' figures, each once: its JSON key, the label the page shows,
// what kind of figure it is, a plain definition for the glossary, its level
// (the summary over the hold, a year of the projection, a month of the
// schedule), where it is written, and where in a Result it stands. The JSON
// writer (analysis/json.h), worksheet-batch's CSV columns, the page's
// summary, year table, comparison and list of deals all read this table;
// the page has it as JSON in its script element #analysis-fields.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"

namespace analysis {

// The kind tells how a figure is written and, for most kinds, which pointer of Value its accessor
// sets: money, percent, ratio and rate rows set `figure`, and rates rows set `rates`. A count is
// the exception, as hold_years sets `number` and year sets `integer`, so code that reads a count
// has to look at which pointer is set.
enum class Kind {
  // Two decimals of a whole number of cents: -123450 cents is "-1234.50".
  money,    // cents, written "-1234.50"
  percent,  // to 0.01, written "12.34"
  ratio,    // to 0.01, written "1.52"
  // Both the hold's length, which may be unknown, and a year's own number, which is always there,
  // have this kind.
  count,    // a whole number: years, a year's number
  month,    // a month's number
  // A list of any length, including none, which is why it needs a kind apart from percent: the irr
  // row beside it holds a single rate and is left out where there is none or more than one.
  rates,    // the IRRs: percentages as strings, ascending
  // Six decimals where percent has two. The offer's max_interest and interest_headroom use it, the
  // second being a difference in points rather than a rate of its own.
  rate,     // a yearly rate in %, to the millionth, written "7.250000"
};

// The summary over the hold, a year of the projection, a month of the
// schedule, or what to offer (Result::offer, offer.h).
enum class Level { summary, year, schedule, offer };

// Where a field is written besides JSON (schedule fields: in their own
// arrays, in the order of this table).
inline constexpr unsigned kInJson = 1, kInCsv = 2, kOnPage = 4;

// A field's value in a Result or a Year: one of the two. The schedule's
// fields have none: a month is written as an array in this table's order.
struct Value {
  // Like the other pointers here, this one borrows from the Result or Year given to the accessor.
  // That object must outlive the Value, so an accessor must not be called on a temporary whose
  // Value is kept. A null pointer means that the field is of another type, not that its figure is
  // unknown.
  const Figure* figure = nullptr;  // a figure of a missing offer points at a null
  // Two levels of absence: the pointer is null when the field is not of this type, and the
  // optional it points at is empty when the number is not known.
  const std::optional<int>* number = nullptr;
  const int* integer = nullptr;  // a year's number, always known
  const Rates* rates = nullptr;
};

// One row of the table. Rows are filled by position, so a member added or moved here shifts the
// meaning of every row unless it goes last with a default. The texts are views of string literals
// and the accessors are plain function pointers, which captureless lambdas convert to; this is
// what lets the whole table be a compile-time constant.
struct Field {
  // Unique only within a level: irr, irr_roots and cash_to_receive stand in both the summary and
  // the year, payment in the summary and the schedule, balance in the year and the schedule. A
  // lookup therefore needs the level as well.
  std::string_view key;
  std::string_view label;
  Kind kind;
  Level level;
  // A set of bits, tested with &. The summary's cash_to_receive has kInCsv | kOnPage, 2 + 4 = 6,
  // and so stays out of the summary's JSON, while irr_roots has kInJson alone.
  unsigned outputs;  // kInJson | kInCsv | kOnPage
  std::string_view definition;
  // Null in year and schedule rows, so the level has to be checked before the call. The offer rows
  // take the whole Result too, because only there can they see whether an offer exists.
  Value (*of_result)(const Result&) = nullptr;  // Level::summary and Level::offer
  // Year rows write an explicit nullptr for of_result first, since the initialisers go by
  // position; without it the lambda would land in of_result, whose parameter type differs, and the
  // table would not compile.
  Value (*of_year)(const Year&) = nullptr;      // Level::year
};

namespace fields_detail {
// What accessors point at when the figure has no place to stand: the offer rows without an offer,
// and the sale's cash without any year. It has static storage, so the pointer stays valid after
// the accessor returns, which a local null would not. Being inline, it is one object for the whole
// program.
inline const Figure kNull;
// The offer's figure `member`, or a null where no offer was asked.
template <Figure Offer::*member>
Value offer_figure(const Result& r) {
  // The member is a template argument rather than a captured value, so each instance is an
  // ordinary function that fits Field::of_result. The offer is tested before it is dereferenced,
  // and either branch yields a usable pointer, so a caller need not ask whether there is an offer.
  return Value{.figure = r.offer ? &((*r.offer).*member) : &kNull};
}
// The index k names the target: 0 cash flow, 1 cash on cash, 2 debt cover, 3 cap rate. The rows
// use the same order for max_price and headroom, so a room and its price share an index.
// Reordering either array in Offer would put figures under the wrong labels without a compile
// error.
template <std::array<Figure, 4> Offer::*member, std::size_t k>
Value offer_price(const Result& r) {
  // The indexing is unchecked, so k has to stay within 0 to 3. The array's size is part of the
  // template parameter's type, so an Offer array of another length stops the build here.
  return Value{.figure = r.offer ? &((*r.offer).*member)[k] : &kNull};
}
}  // namespace fields_detail

// The summary in the page's order (JSON's keys in the same order, less
// those not in JSON), then the year table's columns, then the schedule's.
inline constexpr std::array kFields = std::to_array<Field>({
    {"hold_years", "Hold, years", Kind::count, Level::summary, kInJson | kInCsv | kOnPage,
     "How many years the property is held before it is sold.",
     [](const Result& r) { return Value{.number = &r.hold_years}; }},
    {"price", "Price paid, as used", Kind::money, Level::summary, kInJson | kOnPage,
     "The price the analysis takes as paid: the price paid typed in the part, or else the worksheet's Purchase "
     "Price.",
     [](const Result& r) { return Value{.figure = &r.price}; }},
    {"loan", "Amount borrowed", Kind::money, Level::summary, kInJson | kOnPage,
     "The loan: a typed price paid less the deposit, or else the worksheet's Loan Amount less the deposit; 0 "
     "without a loan.",
     [](const Result& r) { return Value{.figure = &r.loan}; }},
    {"invested", "Invested (deposit and purchase costs)", Kind::money, Level::summary, kInJson | kInCsv | kOnPage,
     "The cash put in at the purchase: the deposit and the purchase costs (closing, repairs).",
     [](const Result& r) { return Value{.figure = &r.invested}; }},
    {"payment", "Loan payment / month (schedule, rounded up to the cent)", Kind::money, Level::summary,
     kInJson | kInCsv | kOnPage,
     "The monthly payment of the loan, rounded up to the cent as lenders do, so that the last payment is never "
     "the larger one.",
     [](const Result& r) { return Value{.figure = &r.payment}; }},
    {"irr", "IRR over the hold, %", Kind::percent, Level::summary, kInJson | kInCsv | kOnPage,
     "The internal rate of return: the yearly rate at which the cash invested, each year's cash flow and the "
     "cash received on the sale are worth nothing together. Not given where there is no such rate, or more than "
     "one.",
     [](const Result& r) { return Value{.figure = &r.irr}; }},
    {"irr_roots", "IRRs over the hold, %", Kind::rates, Level::summary, kInJson,
     "Every rate at which the cash invested, the hold's cash flows and the sale are worth nothing together, "
     "lowest first: one where the IRR is defined, none or several where it is not.",
     [](const Result& r) { return Value{.rates = &r.irr_roots}; }},
    {"total_profit", "Total profit", Kind::money, Level::summary, kInJson | kInCsv | kOnPage,
     "Every year's cash flow and the cash received on the sale, less the cash invested.",
     [](const Result& r) { return Value{.figure = &r.total_profit}; }},
    {"equity_multiple", "Equity multiple", Kind::ratio, Level::summary, kInJson | kInCsv | kOnPage,
     "Every year's cash flow and the cash received on the sale, divided by the cash invested: how many times "
     "the cash put in comes back.",
     [](const Result& r) { return Value{.figure = &r.equity_multiple}; }},
    {"cash_to_receive", "Cash to receive at the sale", Kind::money, Level::summary, kInCsv | kOnPage,
     "What the sale at the end of the hold leaves in hand: the value, less the selling costs and the loan's "
     "balance.",
     [](const Result& r) {
       // The hold ends with its last year, so the summary reads that year's figure. The test for
       // an empty list must come first, because back() on an empty container is undefined.
       return Value{.figure = r.years.empty() ? &fields_detail::kNull : &r.years.back().cash_to_receive};
     }},
    {"payoff_month", "Loan paid off in month", Kind::month, Level::summary, kInJson | kInCsv | kOnPage,
     "The month of the loan's last payment.", [](const Result& r) { return Value{.number = &r.payoff_month}; }},
    {"total_interest", "Total interest", Kind::money, Level::summary, kInJson | kInCsv | kOnPage,
     "The interest of every month of the loan's schedule, to the last payment.",
     [](const Result& r) { return Value{.figure = &r.total_interest}; }},
    {"interest_saved", "Interest saved by extra principal", Kind::money, Level::summary, kInJson | kInCsv | kOnPage,
     "The total interest without the extra principal less the total interest with it.",
     [](const Result& r) { return Value{.figure = &r.interest_saved}; }},
    {"cap_rate", "Cap rate at the price paid, %", Kind::percent, Level::summary, kInJson | kInCsv | kOnPage,
     "The capitalisation rate: the first year's net operating income as a percentage of the price paid.",
     [](const Result& r) { return Value{.figure = &r.cap_rate}; }},
    {"debt_cover", "Debt cover (year 1)", Kind::ratio, Level::summary, kInJson | kInCsv | kOnPage,
     "The first year's net operating income divided by its debt service: how many times the income pays the "
     "loan. Lenders look for more than 1.",
     [](const Result& r) { return Value{.figure = &r.debt_cover}; }},
    {"loan_to_value", "Loan to value, %", Kind::percent, Level::summary, kInJson | kInCsv | kOnPage,
     "The loan as a percentage of the price paid.", [](const Result& r) { return Value{.figure = &r.loan_to_value}; }},
    {"break_even_occupancy", "Break-even occupancy, %", Kind::percent, Level::summary, kInJson | kInCsv | kOnPage,
     "The share of the potential income (full occupancy) that pays the first year's expenses and debt service: "
     "below it the property costs money.",
     [](const Result& r) { return Value{.figure = &r.break_even_occupancy}; }},
    {"rent_multiplier", "Gross rent multiplier", Kind::ratio, Level::summary, kInJson | kInCsv | kOnPage,
     "The price paid divided by the potential income of a year: how many years of full rent the price is.",
     [](const Result& r) { return Value{.figure = &r.rent_multiplier}; }},

    {"year", "Year", Kind::count, Level::year, kInJson | kOnPage, "The year of the hold, from the purchase.", nullptr,
     [](const Year& y) { return Value{.integer = &y.year}; }},
    {"income", "Income", Kind::money, Level::year, kInJson | kOnPage,
     "The year's rent after vacancy, and other income, grown by the income growth from the first year's.", nullptr,
     [](const Year& y) { return Value{.figure = &y.income}; }},
    {"expenses", "Expenses", Kind::money, Level::year, kInJson | kOnPage,
     "The year's operating expenses, grown by the expense growth from the first year's.", nullptr,
     [](const Year& y) { return Value{.figure = &y.expenses}; }},
    {"noi", "Net operating income", Kind::money, Level::year, kInJson | kOnPage,
     "NOI: the year's income less its expenses, before the loan.", nullptr,
     [](const Year& y) { return Value{.figure = &y.noi}; }},
    {"debt_service", "Debt service", Kind::money, Level::year, kInJson | kOnPage,
     "The loan's payments in the year: interest and principal.", nullptr,
     [](const Year& y) { return Value{.figure = &y.debt_service}; }},
    {"cash_flow", "Cash flow", Kind::money, Level::year, kInJson | kOnPage,
     "What the year leaves in hand: the net operating income less the debt service.", nullptr,
     [](const Year& y) { return Value{.figure = &y.cash_flow}; }},
    {"cash_on_cash", "Cash on cash % (cash flow / cash invested)", Kind::percent, Level::year, kInJson | kOnPage,
     "The year's cash flow as a percentage of the cash invested. (The worksheet's own cash on cash is its "
     "profit over the deposit.)",
     nullptr, [](const Year& y) { return Value{.figure = &y.cash_on_cash}; }},
    {"balance", "Loan balance", Kind::money, Level::year, kInJson | kOnPage,
     "What is still owed on the loan at the year's end.", nullptr,
     [](const Year& y) { return Value{.figure = &y.balance}; }},
    {"value", "Value", Kind::money, Level::year, kInJson | kOnPage,
     "The property's value at the year's end: the price paid, grown by the value growth each year.", nullptr,
     [](const Year& y) { return Value{.figure = &y.value}; }},
    {"equity", "Equity", Kind::money, Level::year, kInJson | kOnPage,
     "The part of the value that is the owner's: the value less the loan's balance.", nullptr,
     [](const Year& y) { return Value{.figure = &y.equity}; }},
    {"cash_to_receive", "If sold: cash to receive", Kind::money, Level::year, kInJson | kOnPage,
     "What a sale at the year's end would leave in hand: the value, less the selling costs and the loan's "
     "balance.",
     nullptr, [](const Year& y) { return Value{.figure = &y.cash_to_receive}; }},
    {"irr", "If sold: IRR %", Kind::percent, Level::year, kInJson | kOnPage,
     "The internal rate of return of a hold that ends with a sale at the year's end.", nullptr,
     [](const Year& y) { return Value{.figure = &y.irr}; }},
    {"irr_roots", "If sold: IRRs %", Kind::rates, Level::year, kInJson,
     "Every rate at which the flows of a hold ending with a sale at the year's end are worth nothing together, "
     "lowest first.",
     nullptr, [](const Year& y) { return Value{.rates = &y.irr_roots}; }},

    {"max_price_cash_flow", "Highest price for the cash-flow target", Kind::money, Level::offer,
     kInJson | kInCsv | kOnPage,
     "The most you can pay and still have the first year's cash flow reach the target, the loan being the "
     "price less the deposit.",
     fields_detail::offer_price<&Offer::max_price, 0>},
    {"max_price_cash_on_cash", "Highest price for the cash-on-cash target", Kind::money, Level::offer,
     kInJson | kInCsv | kOnPage,
     "The most you can pay and still have the first year's cash flow, as a percentage of the cash invested, "
     "reach the target.",
     fields_detail::offer_price<&Offer::max_price, 1>},
    {"max_price_debt_cover", "Highest price for the debt-cover target", Kind::money, Level::offer,
     kInJson | kInCsv | kOnPage,
     "The most you can pay and still have the first year's net operating income cover its debt service the "
     "target number of times, as a lender asks.",
     fields_detail::offer_price<&Offer::max_price, 2>},
    {"max_price_cap_rate", "Highest price for the cap-rate target", Kind::money, Level::offer,
     kInJson | kInCsv | kOnPage,
     "The most you can pay and still have the first year's net operating income be the target percentage of "
     "the price.",
     fields_detail::offer_price<&Offer::max_price, 3>},
    {"max_interest", "Highest interest rate, %", Kind::rate, Level::offer, kInJson | kInCsv | kOnPage,
     "The highest yearly interest rate at which the first year's cash flow still reaches the cash-flow target "
     "(0 without one), with the loan as it is.",
     fields_detail::offer_figure<&Offer::max_interest>},
    {"headroom_cash_flow", "Room for the cash-flow target", Kind::money, Level::offer, kInJson | kOnPage,
     "The highest price for the cash-flow target less today's price: how much more you could pay.",
     fields_detail::offer_price<&Offer::headroom, 0>},
    {"headroom_cash_on_cash", "Room for the cash-on-cash target", Kind::money, Level::offer, kInJson | kOnPage,
     "The highest price for the cash-on-cash target less today's price.",
     fields_detail::offer_price<&Offer::headroom, 1>},
    {"headroom_debt_cover", "Room for the debt-cover target", Kind::money, Level::offer, kInJson | kOnPage,
     "The highest price for the debt-cover target less today's price.",
     fields_detail::offer_price<&Offer::headroom, 2>},
    {"headroom_cap_rate", "Room for the cap-rate target", Kind::money, Level::offer, kInJson | kOnPage,
     "The highest price for the cap-rate target less today's price.", fields_detail::offer_price<&Offer::headroom, 3>},
    {"interest_headroom", "Room in the interest rate, points", Kind::rate, Level::offer, kInJson | kOnPage,
     "The highest interest rate less today's: how far the rate can rise before the cash flow misses the target.",
     fields_detail::offer_figure<&Offer::interest_headroom>},

    {"month", "Month", Kind::month, Level::schedule, kOnPage, "The month of the loan, from its first payment."},
    {"payment", "Payment", Kind::money, Level::schedule, kOnPage,
     "The month's payment: the loan's payment and any extra principal, or the rest of the loan in its last "
     "month."},
    {"interest", "Interest", Kind::money, Level::schedule, kOnPage,
     "The month's interest: the balance before it times the yearly rate over 12, to the cent."},
    {"principal", "Principal", Kind::money, Level::schedule, kOnPage,
     "The part of the month's payment that pays the loan down: the payment less the interest."},
    {"balance", "Balance", Kind::money, Level::schedule, kOnPage, "What is still owed after the month's payment."},
});

// How many fields of `level` are written to `output` (kInJson, ...).
constexpr std::size_t field_count(Level level, unsigned output) {
  // Usable at compile time, for instance to size an array. For Level::offer it gives 10 with
  // kInJson but 5 with kInCsv, as the five rooms are not CSV columns.
  std::size_t n = 0;
  // The condition is a bool that adds 0 or 1. If `output` holds several bits, a field with at
  // least one of them counts once.
  for (const Field& f : kFields) n += f.level == level && (f.outputs & output) != 0;
  return n;
}

// The field of `key` at `level`, or nullptr.
constexpr const Field* find_field(Level level, std::string_view key) {
  // Iterates by reference because the address of the element is returned: it points into the table
  // itself and stays valid for the whole program, where a copy would be gone on return.
  for (const Field& f : kFields) {
    // Both must match: "balance" at Level::year is the loan at the year's end, at Level::schedule
    // the loan after a month's payment.
    if (f.level == level && f.key == key) return &f;
  }
  // Reached for an unknown key and also for a key that exists only at another level, such as "noi"
  // at Level::summary, so the result needs a test before use.
  return nullptr;
}

}  // namespace analysis
