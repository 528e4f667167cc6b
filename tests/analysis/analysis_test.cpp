// The analysis against published figures and the edge cases of its rules
// (analysis.h). Figures not derived in a comment come from the independent
// oracle, tests/analysis/oracle.py.
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/fields.h"
#include "analysis/json.h"
#include "tests/analysis/deal.h"

namespace {

using analysis::Figure;
using analysis::Result;
using analysis_test::Deal;

// A loan of `amount` (price and loan amount alike, no deposit).
Deal loan(const char* amount, const char* rate, const char* months, const char* hold = "5") {
  Deal d;
  d.cells = {{62, amount}, {63, amount}, {64, "0"}, {65, rate}, {66, months}};
  d.inputs.hold_years = hold;
  return d;
}

bool has_note(const Result& r, const std::string& note) {
  return std::find(r.notes.begin(), r.notes.end(), note) != r.notes.end();
}

Figure text(const char* s) { return std::string(s); }

// "Appendix A. Amortization Tables" (ebrary.net/6146/business_finance/
// appendix_amortization_tables) compares the first five years of a $250,000
// loan: at 7 % for thirty years you owe $235,328 after five years, $2,693
// more than at 6 %; at 6.5 % for fifteen years, $191,792; the 15-year
// payment is about $514 above the 30-year 7 % one. The payments are the
// annuity's, 1663.26, 1498.88 and 2177.77, rounded up to the cent. Total
// interest sums the schedule, whose last payment clears the rest: 360 full
// payments of 1663.26 would be 348773.60.
TEST(AnalysisPublished, ThirtyYearFixedMortgage) {
  const Result r7 = loan("250000", "7", "360").run();
  EXPECT_EQ(r7.payment, text("1663.26"));
  EXPECT_EQ(r7.payoff_month, 360);
  EXPECT_EQ(r7.total_interest, text("348769.07"));
  ASSERT_EQ(r7.years.size(), 5u);
  EXPECT_EQ(r7.years[4].balance, text("235328.75"));

  const Result r6 = loan("250000", "6", "360").run();
  EXPECT_EQ(r6.payment, text("1498.88"));
  EXPECT_EQ(r6.years[4].balance, text("232635.66"));  // 2693.09 less

  const Result r15 = loan("250000", "6.5", "180").run();
  EXPECT_EQ(r15.payment, text("2177.77"));  // 514.51 above
  EXPECT_EQ(r15.years[4].balance, text("191792.70"));
}

// An investment of 1,000 a year's cash flows through the projection: no
// loan, deposit K, year-1 rent CF_1, a price that is the sale in every year.
Deal flows(const char* invested, const char* rent, const char* price, const char* hold) {
  Deal d;
  d.cells = {{56, rent}, {62, price}, {64, invested}};
  d.inputs.hold_years = hold;
  return d;
}

// Brealey, Myers and Allen, "Principles of Corporate Finance", chapter 5:
// C0 = -4,000, C1 = +2,000, C2 = +4,000 has the IRR 28.08 % (2x^2 + x - 2 = 0
// for x = 1/(1 + r): x = (sqrt(17) - 1) / 4). Lorie and Savage's pump ("Three
// Problems in Rationing Capital", 1955): -1,600, +10,000, -10,000 has two
// IRRs, 25 % and 400 %: no single one, and the note lists both.
TEST(AnalysisPublished, TextbookIrrAndTwoRoots) {
  // CF_1 = CF_2 = 2000, S_2 = 2000.
  const Result r = flows("4000", "2000", "2000", "2").run();
  EXPECT_EQ(r.years[0].irr, text("0.00"));  // -4000, 4000
  EXPECT_EQ(r.irr, text("28.08"));
  // CF_1 = 10000, CF_2 = -10000 (income falls by 200 %), nothing to sell.
  Deal pump = flows("1600", "10000", "0", "2");
  pump.inputs.income_growth = "-200";
  const Result p = pump.run();
  EXPECT_EQ(p.years[1].cash_flow, text("-10000.00"));
  EXPECT_EQ(p.irr, std::nullopt);
  EXPECT_TRUE(has_note(p, "Year 2: several IRRs: 25.00 % and 400.00 %."));
  EXPECT_EQ(p.irr_roots, (std::vector<std::string>{"25.00", "400.00"}));
  EXPECT_EQ(r.irr_roots, std::vector<std::string>{"28.08"});
}

TEST(AnalysisSchedule, ZeroAndNegativeRates) {
  // 100000 / 360 = 277.77..., rounded up; the last payment is the smaller.
  const Result zero = loan("100000", "0", "360", "1").run(true);
  EXPECT_EQ(zero.payment, text("277.78"));
  EXPECT_EQ(zero.total_interest, text("0.00"));
  EXPECT_EQ(zero.payoff_month, 360);
  EXPECT_EQ(zero.schedule.back().payment, "276.98");  // 100000 - 359 x 277.78
  EXPECT_EQ(zero.years[0].balance, text("96666.64"));

  const Result negative = loan("90000", "-1", "120", "1").run();
  EXPECT_EQ(negative.payment, text("712.82"));
  EXPECT_EQ(negative.total_interest, text("-4462.44"));
  EXPECT_EQ(negative.payoff_month, 120);
  EXPECT_EQ(negative.years[0].balance, text("80589.37"));
}

TEST(AnalysisSchedule, PaymentThatJustCoversOrMissesTheInterest) {
  // i = 10 % a month on 100000: interest 10000.00 exactly, and the payment
  // over 1200 months is one cent more, so the loan shrinks by a cent at
  // first and the rest grows from there.
  const Result covers = loan("100000", "120", "1200", "1").run();
  EXPECT_EQ(covers.payment, text("10000.01"));
  EXPECT_EQ(covers.years[0].balance, text("99999.81"));
  EXPECT_EQ(covers.payoff_month, 146);
  // Five cents more: the interest rounds to 10000.01, the payment too.
  const Result misses = loan("100000.05", "120", "1200", "1").run();
  EXPECT_EQ(misses.payment, text("10000.01"));
  EXPECT_TRUE(has_note(misses, "The loan never shrinks: the payment does not cover the interest."));
  EXPECT_TRUE(misses.years.empty());
  EXPECT_EQ(misses.payoff_month, std::nullopt);
  EXPECT_EQ(misses.total_interest, std::nullopt);
  EXPECT_EQ(misses.debt_cover, std::nullopt);
  EXPECT_EQ(misses.cap_rate, text("0.00"));  // needs no debt service
}

TEST(AnalysisSchedule, ShortLoansPayoffBeforeTheHoldAndExtraPrincipal) {
  // A payment of whole cents exactly (1200 x 1.01), where a floating-point
  // quotient may land a hair above: it is not rounded up a cent.
  EXPECT_EQ(loan("1200", "12", "1").run().payment, text("1212.00"));
  EXPECT_EQ(loan("1000", "-12", "1").run().payment, text("990.00"));
  const Result six = loan("100000", "6", "6", "1").run(true);
  EXPECT_EQ(six.payment, text("16959.55"));
  EXPECT_EQ(six.payoff_month, 6);
  EXPECT_EQ(six.schedule.size(), 6u);
  EXPECT_EQ(six.years[0].debt_service, text("101757.27"));
  EXPECT_EQ(six.total_interest, text("1757.27"));

  Deal five_years = loan("100000", "6", "60", "7");
  five_years.cells[56] = "30000";
  five_years.cells[58] = "5000";
  five_years.cells[62] = "200000";
  five_years.inputs.purchase_costs = "10000";
  const Result p = five_years.run();
  EXPECT_EQ(p.payoff_month, 60);
  EXPECT_EQ(p.years[4].debt_service, text("23198.81"));  // the last payment clears the rest
  EXPECT_EQ(p.years[4].balance, text("0.00"));
  EXPECT_EQ(p.years[5].debt_service, text("0.00"));
  EXPECT_EQ(p.years[5].cash_flow, text("25000.00"));
  EXPECT_EQ(p.irr, text("66.54"));

  Deal extra = loan("100000", "6", "360", "1");
  extra.inputs.extra_principal = "100000";
  const Result x = extra.run();
  EXPECT_EQ(x.payoff_month, 1);
  EXPECT_EQ(x.total_interest, text("500.00"));
  EXPECT_EQ(x.years[0].debt_service, text("100500.00"));
  EXPECT_EQ(x.interest_saved, text("115332.17"));
  EXPECT_EQ(loan("100000", "6", "360", "1").run().interest_saved, std::nullopt);
}

TEST(AnalysisIrr, InvestedCashOfZeroOrLess) {
  Deal d = flows("0", "1000", "5000", "3");
  const Result r = d.run();
  EXPECT_TRUE(has_note(r,
                       "Invested cash (deposit and purchase costs) is 0 or less: cash on cash, IRR and "
                       "the equity multiple are not defined."));
  EXPECT_EQ(r.irr, std::nullopt);
  EXPECT_EQ(r.equity_multiple, std::nullopt);
  EXPECT_EQ(r.years[0].cash_on_cash, std::nullopt);
  EXPECT_EQ(r.total_profit, text("8000.00"));  // 3 x 1000 + 5000 - 0
  d.inputs.purchase_costs = "-1";
  EXPECT_EQ(d.run().invested, text("-1.00"));
}

// Flows (-K, F) over one or two years; the roots sit on or beside a
// midpoint, where a double cannot tell the side: 20000^2 (1 + r)^2 =
// 20001^2 puts r at 0.005 % exactly.
TEST(AnalysisIrr, CorrectlyRoundedAtAndBesideMidpoints) {
  struct Row {
    const char* invested;
    const char* price;  // the sale, with no income
    const char* hold;
    const char* irr;
  };
  const Row rows[] = {
      {"20000", "20001", "1", "0.01"},     // 0.005 % exactly: away from zero
      {"20000", "19999", "1", "-0.01"},    // -0.005 % exactly
      {"20000", "20000.99", "1", "0.00"},  // 0.00495 %
      {"20000", "20001.01", "1", "0.01"},      {"4000000", "4000400.01", "2", "0.01"},  // 20001^2 cents: the tie
      {"4000000", "4000400", "2", "0.00"},                                              // a hair below it
      {"4000000", "3999600.01", "2", "-0.01"},  // 19999^2 cents: the negative tie
      {"4000000", "3999600.02", "2", "0.00"},   // a hair above it, never "-0.00"
      {"10000", "0.01", "1", "-100.00"},        // -99.9999 %
      {"100", "1101", "1", "1001.00"},          // above 1000 %: null
      {"100", "1100", "1", "1000.00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.price) + " for " + row.invested);
    const Result r = flows(row.invested, "", row.price, row.hold).run();
    if (std::string(row.irr) == "1001.00") {
      EXPECT_EQ(r.irr, std::nullopt);
      EXPECT_TRUE(has_note(r, "Year 1: the IRR lies above 1000.00 %."));
    } else {
      EXPECT_EQ(r.irr, text(row.irr));
    }
  }
}

TEST(AnalysisReadingCells, RegionalSeparatorEmptyAndFailingCells) {
  Deal de = loan("250000", "7", "360", "5");
  de.separator = ",";
  de.cells[65] = "7,0";
  de.cells[57] = "1234,565";
  de.inputs.selling_costs = "6.5";
  Result r = de.run();
  EXPECT_EQ(r.input_messages[5], "'6.5' is not a valid floating point value.");
  EXPECT_EQ(r.notes, std::vector<std::string>{"selling_costs: '6.5' is not a valid floating point value."});
  EXPECT_EQ(r.payment, std::nullopt);
  de.inputs.selling_costs = "6,5";
  r = de.run();
  EXPECT_EQ(r.payment, text("1663.26"));
  EXPECT_EQ(r.years[0].income, text("1234.57"));  // half a cent, away from zero

  // A worksheet whose expenses cell holds no number: what needs the
  // expenses is null, the loan's figures stay.
  Deal failing = loan("250000", "7", "360", "5");
  failing.cells[58] = "abc";
  r = failing.run();
  EXPECT_TRUE(has_note(r, "- expenses (Edit58): 'abc' is not a valid floating point value."));
  EXPECT_EQ(r.years[0].noi, std::nullopt);
  EXPECT_EQ(r.years[0].cash_flow, std::nullopt);
  EXPECT_EQ(r.irr, std::nullopt);
  EXPECT_EQ(r.years[4].balance, text("235328.75"));
  EXPECT_EQ(r.payment, text("1663.26"));

  // An empty price without the input; an empty loan amount is no loan.
  Deal empty;
  empty.cells = {{56, "12000"}, {64, "50000"}};
  r = empty.run();
  EXPECT_TRUE(has_note(r, "Purchase Price (Edit62) is empty: there is no price paid."));
  EXPECT_EQ(r.payment, std::nullopt);
  EXPECT_EQ(r.years[0].debt_service, text("0.00"));
  EXPECT_EQ(r.years[0].value, std::nullopt);
  EXPECT_EQ(r.cap_rate, std::nullopt);
  EXPECT_EQ(r.years.size(), 10u);
  empty.inputs.price_paid = "200000";
  EXPECT_EQ(empty.run().cap_rate, text("6.00"));

  Deal months = loan("250000", "7", "12.5", "5");
  r = months.run();
  EXPECT_TRUE(has_note(r, "Loan period months (Edit66): '12.5' is not a valid integer value."));
  months.cells[66] = "$168";  // the integer reading takes hexadecimal: 360
  EXPECT_EQ(months.run().payment, text("1663.26"));
}

// The price paid is what is paid: the loan is what the deposit leaves of
// it, whatever the worksheet's Loan Amount says.
TEST(AnalysisReadingCells, PricePaidSetsTheLoan) {
  Deal d = loan("565000", "10", "360", "1");
  d.cells[64] = "100000";
  EXPECT_EQ(d.run().loan_to_value, text("82.30"));  // 465000 / 565000
  d.inputs.price_paid = "620000";
  Result r = d.run();
  EXPECT_EQ(r.loan_to_value, text("83.87"));  // 520000 / 620000, not 465000 of it
  EXPECT_EQ(r.price, text("620000.00"));
  EXPECT_EQ(r.loan, text("520000.00"));
  EXPECT_EQ(r.payment, text("4563.38"));  // the annuity of 520000
  d.inputs.price_paid = "290000";
  EXPECT_EQ(d.run().loan_to_value, text("65.52"));  // 190000 / 290000, not 111.45 %
  // A deposit equal to the price: no loan, so no terms are asked for.
  d.inputs.price_paid = "100000";
  d.cells.erase(65);
  r = d.run();
  EXPECT_EQ(r.payment, std::nullopt);
  EXPECT_EQ(r.years.at(0).debt_service, text("0.00"));
  EXPECT_EQ(r.loan_to_value, text("0.00"));
  EXPECT_TRUE(std::none_of(r.notes.begin(), r.notes.end(),
                           [](const std::string& note) { return note.find("Edit65") != std::string::npos; }));
  // Where the terms are missing, the note names which and the loan.
  d.inputs.price_paid = "150000";
  r = d.run();
  EXPECT_TRUE(has_note(r,
                       "Interest in % (Edit65) is empty: a loan of 50000.00 needs it; a deposit equal to the "
                       "price means no loan."));
  EXPECT_EQ(r.payment, std::nullopt);
  EXPECT_EQ(r.years.at(0).debt_service, std::nullopt);
}

TEST(AnalysisInputs, FailingInputsEmptyTheAnalysis) {
  struct Row {
    std::size_t input;
    const char* text;
    const char* message;
  };
  const Row rows[] = {
      {4, "41", "The hold is a whole number of years from 1 to 40."},
      {4, "0", "The hold is a whole number of years from 1 to 40."},
      {4, "ten", "'ten' is not a valid integer value."},
      {7, "-0.01", "Extra principal cannot be negative."},
      {0, "1.2.3", "'1.2.3' is not a valid floating point value."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Deal d = loan("250000", "7", "360");
    analysis::input(d.inputs, row.input) = row.text;
    const Result r = d.run();
    EXPECT_EQ(r.input_messages[row.input], row.message);
    EXPECT_EQ(r.notes, std::vector<std::string>{std::string(analysis::kInputNames[row.input]) + ": " + row.message});
    EXPECT_EQ(r.payment, std::nullopt);
    EXPECT_TRUE(r.years.empty());
  }
  // "-0.004" rounds to 0.00: no negative extra principal.
  Deal zero = loan("250000", "7", "360");
  zero.inputs.extra_principal = "-0.004";
  EXPECT_EQ(zero.run().payment, text("1663.26"));
}

TEST(AnalysisInputs, FigureBeyondTheBoundEmptiesTheAnalysisAndIsNamed) {
  Deal big = loan("250000", "7", "360");
  big.cells[56] = "1E15";  // exactly the bound, and expenses to match
  big.cells[58] = "1E15";
  big.inputs.hold_years = "1";
  EXPECT_EQ(big.run().years.at(0).income, text("1000000000000000.00"));
  // Beyond it the whole analysis is empty, its note naming the figure.
  struct Row {
    const char* cell56;
    const char* price;
    const char* selling_costs;
    const char* hold;
    const char* value_growth;
    const char* note;
  };
  const Row rows[] = {
      {"1000000000000000.01", "250000", "", "1", "",
       "Total rent per year (Edit56) lies beyond 10^15: the analysis is left empty."},
      // Growth takes the value past the bound in year 21.
      {"0", "250000", "", "40", "200", "The value of year 21 lies beyond 10^15: the analysis is left empty."},
      // Each year's figures within it, their sum with the sale not.
      {"600000000000000", "900000000000000", "", "2", "",
       "The total of the cash flows and the sale lies beyond 10^15: the analysis is left empty."},
      // Selling costs below zero: the sale price less them is the figure.
      {"0", "700000000000000", "-50", "1", "",
       "The sale price less the selling costs of year 1 lies beyond 10^15: the analysis is left empty."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.note);
    Deal d = flows("1000", row.cell56, row.price, row.hold);
    d.inputs.selling_costs = row.selling_costs;
    d.inputs.value_growth = row.value_growth;
    const Result r = d.run();
    EXPECT_EQ(r.notes, std::vector<std::string>{row.note});
    EXPECT_EQ(r.hold_years, std::nullopt);
    EXPECT_TRUE(r.years.empty());
  }
}

TEST(AnalysisYearOne, LenderFiguresAndUndefinedDivisors) {
  Deal d;
  d.cells = {{39, "0"}, {56, "0"}, {58, "1000"}, {62, "0"}, {64, "10"}};
  const Result r = d.run();
  EXPECT_EQ(r.cap_rate, std::nullopt);
  EXPECT_EQ(r.debt_cover, std::nullopt);
  EXPECT_EQ(r.loan_to_value, std::nullopt);
  EXPECT_EQ(r.break_even_occupancy, std::nullopt);
  EXPECT_EQ(r.rent_multiplier, std::nullopt);
  for (const char* note :
       {"Cap rate is not defined: the price paid is 0.", "Debt cover is not defined: the year-1 debt service is 0.",
        "Loan to value is not defined: the price paid is 0.",
        "Break-even occupancy is not defined: the gross potential income is 0.",
        "Rent multiplier is not defined: the gross potential income is 0."}) {
    EXPECT_TRUE(has_note(r, note)) << note;
  }
}

// The README's worked example: the figures it shows.
Deal readme_example() {
  Deal d;
  d.cells = {{39, "48000"},  {56, "45600"}, {57, "1200"}, {58, "9800"}, {62, "400000"},
             {63, "400000"}, {64, "80000"}, {65, "6.5"},  {66, "360"}};
  d.inputs.income_growth = "2";
  d.inputs.expense_growth = "3";
  d.inputs.value_growth = "3";
  d.inputs.selling_costs = "6";
  d.inputs.purchase_costs = "8000";
  return d;
}

TEST(AnalysisReadme, WorkedExample) {
  const Result r = readme_example().run();
  EXPECT_EQ(r.invested, text("88000.00"));
  EXPECT_EQ(r.payment, text("2022.62"));
  EXPECT_EQ(r.cap_rate, text("9.25"));
  EXPECT_EQ(r.debt_cover, text("1.52"));
  EXPECT_EQ(r.loan_to_value, text("80.00"));
  EXPECT_EQ(r.break_even_occupancy, text("69.25"));
  EXPECT_EQ(r.rent_multiplier, text("8.13"));
  EXPECT_EQ(r.total_interest, text("408140.64"));
  EXPECT_EQ(r.irr, text("22.37"));
  EXPECT_EQ(r.total_profit, text("303415.88"));
  EXPECT_EQ(r.equity_multiple, text("4.45"));
  const analysis::Year& y1 = r.years.at(0);
  EXPECT_EQ(y1.noi, text("37000.00"));
  EXPECT_EQ(y1.debt_service, text("24271.44"));
  EXPECT_EQ(y1.cash_flow, text("12728.56"));
  EXPECT_EQ(y1.cash_on_cash, text("14.46"));
  const analysis::Year& y10 = r.years.at(9);
  EXPECT_EQ(y10.balance, text("271283.24"));
  EXPECT_EQ(y10.value, text("537566.56"));
  EXPECT_EQ(y10.cash_to_receive, text("234029.33"));
}

TEST(AnalysisJson, KeysInOrderNullsAndIntegers) {
  Deal d = flows("4000", "2000", "2000", "1");
  d.cells[58] = "x\"";
  std::string out;
  analysis::append_json(out, d.run());
  EXPECT_EQ(out,
            "{\"hold_years\":1,\"price\":\"2000.00\",\"loan\":\"0.00\",\"invested\":\"4000.00\","
            "\"payment\":null,\"irr\":null,\"irr_roots\":null,"
            "\"total_profit\":null,\"equity_multiple\":null,\"payoff_month\":null,\"total_interest\":null,"
            "\"interest_saved\":null,\"cap_rate\":null,\"debt_cover\":null,\"loan_to_value\":\"0.00\","
            "\"break_even_occupancy\":null,\"rent_multiplier\":null,\"years\":[{\"year\":1,"
            "\"income\":\"2000.00\",\"expenses\":null,\"noi\":null,\"debt_service\":\"0.00\","
            "\"cash_flow\":null,\"cash_on_cash\":null,\"balance\":\"0.00\",\"value\":\"2000.00\","
            "\"equity\":\"2000.00\",\"cash_to_receive\":\"2000.00\",\"irr\":null,\"irr_roots\":null}],"
            "\"notes\":[\"- expenses (Edit58): 'x\\\"' is not a valid floating point value.\","
            "\"Rent multiplier is not defined: the gross potential income is 0.\"]}");
}

// The keys of a JSON object's members at its top level, in order.
std::vector<std::string> json_keys(const std::string& object) {
  std::vector<std::string> keys;
  int depth = 0;
  bool in_string = false;
  std::string text;
  for (std::size_t k = 0; k < object.size(); ++k) {
    const char c = object[k];
    if (in_string) {
      if (c == '\\') {
        text += object[++k];
      } else if (c == '"') {
        in_string = false;
        if (depth == 1 && k + 1 < object.size() && object[k + 1] == ':') keys.push_back(text);
      } else {
        text += c;
      }
    } else if (c == '"') {
      in_string = true;
      text.clear();
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return keys;
}

// Every field of the table that JSON writes is there, in the table's
// order, and nothing else is: a figure added to the Result but not to the
// table, or to the table but not to its writer, shows here.
TEST(AnalysisFields, JsonWritesEveryFieldOfTheTableAndNoOther) {
  const Result r = readme_example().run();
  std::string out;
  analysis::append_json(out, r);
  std::vector<std::string> summary, year;
  for (const analysis::Field& f : analysis::kFields) {
    if ((f.outputs & analysis::kInJson) == 0) continue;
    if (f.level == analysis::Level::summary) summary.emplace_back(f.key);
    if (f.level == analysis::Level::year) year.emplace_back(f.key);
  }
  summary.insert(summary.end(), {"years", "notes"});
  EXPECT_EQ(json_keys(out), summary);
  const std::size_t first = out.find("[{") + 1;
  EXPECT_EQ(json_keys(out.substr(first, out.find('}', first) - first + 1)), year);
  // Each figure the table names has a value in the README's example (no
  // accessor points at a figure left null by mistake), and every label
  // and definition is there to show.
  for (const analysis::Field& f : analysis::kFields) {
    SCOPED_TRACE(std::string(f.key));
    EXPECT_FALSE(f.label.empty());
    EXPECT_FALSE(f.definition.empty());
    EXPECT_EQ(f.level == analysis::Level::summary || f.level == analysis::Level::offer, f.of_result != nullptr);
    EXPECT_EQ(f.level == analysis::Level::year, f.of_year != nullptr);
    if (f.level == analysis::Level::schedule || f.level == analysis::Level::offer) continue;
    const analysis::Value v = f.of_result ? f.of_result(r) : f.of_year(r.years.at(0));
    if (f.key == "interest_saved") continue;  // null without extra principal
    EXPECT_TRUE((v.figure && v.figure->has_value()) || (v.number && v.number->has_value()) || v.integer ||
                (v.rates && v.rates->has_value()));
  }
}

}  // namespace
