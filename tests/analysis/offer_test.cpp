// What to offer (analysis/offer.h): highest prices worked out by hand on
// deals simple enough to do so, the boundary a cent above each, and the
// messages and notes. The generated deals are offer_compare.py's.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "analysis/offer.h"
#include "tests/analysis/deal.h"

namespace {

using analysis::Figure;
using analysis_test::Deal;

Figure text(const char* s) { return std::string(s); }

analysis::Offer offer_of(const Deal& d, const analysis::Targets& targets) {
  const analysis::Result r = d.run();
  return analysis::offer(
      [&d](int cell) -> std::string_view {
        const auto it = d.cells.find(cell);
        return it == d.cells.end() ? std::string_view() : std::string_view(it->second);
      },
      d.inputs, targets, d.separator, r);
}

// NOI_1 = 12000 - 2000 = 10000.00; a deposit of 20000 and a loan at 0 %
// over 120 months: the payment is ceil(L / 120), twelve of them a year.
Deal zero_rate_deal(const char* price) {
  Deal d;
  d.cells = {{39, "12000"}, {56, "12000"}, {58, "2000"}, {62, price},
             {63, price},   {64, "20000"}, {65, "0"},    {66, "120"}};
  return d;
}

struct Case {
  const char* name;
  analysis::Targets targets;
  std::size_t target;
  Figure price;  // the highest price
};

TEST(Offer, HighestPricesWorkedByHand) {
  const Case cases[] = {
      // 12 ceil(L / 120) <= 6000 while L <= 60000.00: P = 80000.00; a cent
      // more makes the payment 500.01 and the cash flow 3999.88.
      {"cash flow 4000", {{"4000", "", "", ""}}, 0, text("80000.00")},
      // CF / 20000 x 100 >= 10: the same cash flow of 2000 as ...
      {"cash on cash 10", {{"", "10", "", ""}}, 1, text("99999.20")},
      // ... NOI / DS >= 1.25: DS <= 8000, A <= 666.66, L <= 79999.20.
      {"debt cover 1.25", {{"", "", "1.25", ""}}, 2, text("99999.20")},
      // NOI / P x 100 >= 8: P <= 125000.00 exactly.
      {"cap rate 8", {{"", "", "", "8"}}, 3, text("125000.00")},
      // A decimal comma, and six decimals: 8.0000004 reads as 8.000000.
      {"cap rate 8,0000004", {{"", "", "", "8,0000004"}}, 3, text("125000.00")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deal d = zero_rate_deal("100000");
    if (std::string(c.name).find(',') != std::string::npos) d.separator = ",";
    const analysis::Offer o = offer_of(d, c.targets);
    EXPECT_EQ(o.max_price[c.target], c.price);
    // Today's price is the Purchase Price: the room is the difference.
    EXPECT_TRUE(o.headroom[c.target].has_value());
    for (std::size_t k = 0; k < 4; ++k) {
      if (k == c.target) continue;
      EXPECT_EQ(o.max_price[k], std::nullopt);
    }
  }
}

// A loan of 12 months at 426.33 %: its last payment takes what is left,
// which the months' rounding leaves above the payment, so twelve payments
// are no ceiling of the year's debt service. The price the tests' oracle
// finds in its fractions (offer_oracle.py), where a ceiling of twelve
// payments had put the search 11 cents higher.
TEST(Offer, ShortLoanEndsWithWhatIsLeft) {
  Deal d;
  d.separator = ",";
  d.cells = {{39, "174436"},      {56, "151656"},    {58, "44333,249"}, {62, "2252974,136"},
             {63, "2252974,136"}, {64, "91609,741"}, {65, "426,33"},    {66, "12"}};
  d.inputs.expense_growth = "6,4820945";
  d.inputs.value_growth = "-0,00";
  d.inputs.hold_years = "14";
  d.inputs.selling_costs = "0,8618904";
  const analysis::Offer o = offer_of(d, {{"-12717", "", "0,0000001", ""}});
  EXPECT_EQ(o.max_price[0], text("119032.98"));
}

TEST(Offer, LowestPriceMeetsEveryTarget) {
  const analysis::Offer o = offer_of(zero_rate_deal("100000"), {{"4000", "", "1.25", "8"}});
  EXPECT_EQ(analysis::lowest_price(o), text("80000.00"));
  EXPECT_EQ(analysis::lowest_price(offer_of(zero_rate_deal("100000"), {})), std::nullopt);
}

TEST(Offer, HighestInterestRateAndItsRoom) {
  // NOI 10000.00 a year against a loan of 80000.00 over 120 months: the
  // cash flow is 0 or more while DS_1 <= 10000.00, at a rate of about
  // 4.6 % (the rate to the millionth worked out in the tests' oracle's
  // fractions); the room is that rate less today's 0 %. With a cash-flow
  // target of 4000 even 0 % is too dear: the rate must be negative.
  analysis::Offer o = offer_of(zero_rate_deal("100000"), {});
  EXPECT_EQ(o.max_interest, text("4.609333"));
  EXPECT_EQ(o.interest_headroom, text("4.609333"));
  o = offer_of(zero_rate_deal("100000"), {{"4000", "", "", ""}});
  EXPECT_EQ(o.max_interest, text("-5.447909"));
}

TEST(Offer, MessagesAndNotes) {
  Deal d = zero_rate_deal("100000");
  analysis::Offer o = offer_of(d, {{"x", "", "0", "-1"}});
  EXPECT_EQ(o.target_messages[0], "'x' is not a valid floating point value.");
  EXPECT_EQ(o.target_messages[1], "");
  EXPECT_EQ(o.target_messages[2], "The debt cover target is a number above 0.");
  EXPECT_EQ(o.target_messages[3], "The cap rate target is a number above 0.");
  EXPECT_EQ(o.notes.at(0), "target_cash_flow: 'x' is not a valid floating point value.");
  // A bad cash-flow target leaves the rate without a target to meet.
  EXPECT_EQ(o.max_interest, std::nullopt);

  d.cells[66] = "";  // no months: the loan's prices can't be found
  o = offer_of(d, {{"4000", "", "", "8"}});
  EXPECT_EQ(o.max_price[0], std::nullopt);
  EXPECT_EQ(o.max_price[3], text("125000.00"));  // the cap rate needs no loan
  EXPECT_NE(std::find(o.notes.begin(), o.notes.end(),
                      "The highest prices for cash flow, cash on cash and debt cover need the loan's interest rate "
                      "and months."),
            o.notes.end());

  d = zero_rate_deal("100000");
  d.cells[64] = "0";  // nothing invested
  o = offer_of(d, {{"", "10", "", ""}});
  EXPECT_EQ(o.max_price[1], std::nullopt);
  EXPECT_EQ(o.notes.at(0), "Cash on cash is not defined: invested cash (deposit and purchase costs) is 0 or less.");

  // Met nowhere (the NOI alone is 10000), and everywhere (a deposit of
  // 10^15 leaves every price without a loan).
  d = zero_rate_deal("100000");
  o = offer_of(d, {{"20000", "", "", ""}});
  EXPECT_EQ(o.notes.at(0), "Cash flow target: not met at any price from 0.01.");
  d.cells[64] = "1E15";
  o = offer_of(d, {{"4000", "", "", ""}});
  EXPECT_EQ(o.notes.at(0), "Cash flow target: met at every price up to 10^15.");
  EXPECT_EQ(o.notes.at(1), "The highest interest rate: there is no loan.");

  // An input that leaves the analysis empty leaves the offer empty.
  d.inputs.hold_years = "41";
  o = offer_of(d, {{"4000", "", "", ""}});
  EXPECT_EQ(o.max_price[0], std::nullopt);
  EXPECT_EQ(o.max_interest, std::nullopt);
  EXPECT_EQ(o.notes.at(0), "hold_years: The hold is a whole number of years from 1 to 40.");
}

}  // namespace
