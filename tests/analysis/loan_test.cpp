// The loan's payment on its own: ceil(L i / (1 - (1 + i)^-n)) to the cent,
// decided exactly where a double cannot tell. The expected payments are
// Python's exact fractions of the same formula (math.ceil of a Fraction).
#include <gtest/gtest.h>

#include <string>

#include "analysis/loan.h"

namespace {

using analysis::Cents;
using analysis::Rate;

struct Row {
  long long loan;  // cents
  long long rate;  // millionths of a per cent a year
  int months;
  long long payment;  // cents
};

TEST(AnalysisPayment, RoundedUpToTheCentExactly) {
  const Row rows[] = {
      {25'000'000, 7'000'000, 360, 166'326},   // 250000 at 7 % over 30 years: 1663.26
      {46'500'000, 10'000'000, 360, 408'071},  // the README's page example: 4080.71
      {10'000'000, 0, 360, 27'778},            // zero rate: ceil(L / n)
      {9'000'000, -1'000'000, 120, 71'282},    // negative rate
      {120'000, 12'000'000, 1, 121'200},       // whole cents exactly: not a cent more
      {100'000, -12'000'000, 1, 99'000},
      {10'000'000, 120'000'000, 1200, 1'000'001},  // one cent above the interest
      {1, 5'000'000, 1200, 1},
      {12'345'678, 1, 1200, 10'289},  // the smallest rate
      // At the bound: 10^15 with the highest and the lowest rates, and in one month.
      {100'000'000'000'000'000, 999'999'999, 1200, 83'333'333'250'000'001},
      {100'000'000'000'000'000, -99'999'999, 1200, 1},
      {99'000'000'000'000'000, 1'000'000, 1, 99'082'500'000'000'000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.loan) + " at " + std::to_string(row.rate) + " over " + std::to_string(row.months));
    EXPECT_EQ(static_cast<long long>(analysis::annuity_payment(Cents{row.loan}, Rate{row.rate}, row.months).value),
              row.payment);
  }
  // A payment beyond the bound is no figure.
  EXPECT_THROW(analysis::annuity_payment(Cents{99'999'999'999'999'999}, Rate{3'500'000}, 1), analysis::Beyond);
}

TEST(AnalysisPayment, ScheduleClearsTheRestInItsLastMonthOrNeverShrinks) {
  const analysis::Schedule s = analysis::run_schedule(Cents{10'000'000}, Cents{27'778}, Cents{}, Rate{0}, 360, true);
  EXPECT_TRUE(s.covers);
  EXPECT_EQ(s.payoff, 360);
  EXPECT_EQ(s.payment.back(), 27'698);  // 100000 - 359 x 277.78
  const analysis::Schedule never =
      analysis::run_schedule(Cents{10'000'005}, Cents{1'000'001}, Cents{}, Rate{120'000'000}, 1200, false);
  EXPECT_FALSE(never.covers);
}

}  // namespace
