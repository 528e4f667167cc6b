// Steps 5 and 6: the annuity loan, the profit per year and the cash-on-cash
// return. Money figures are truncated toward zero, never rounded.
#include <array>
#include <cstdint>

#include "calc/routines.h"
#include "engine/xfloat.h"

namespace calc {

using engine::as_double;
using engine::Double;
using engine::ext;

namespace {

// The inputs without which there is no loan to compute, in the order they
// are tested.
constexpr std::array<int, 3> kLoanInputs = {kLoanAmount, kInterest, kPeriod};

// An empty text or exactly "0" (a comparison of texts: "0.0" and "00" pass).
bool empty_or_zero_text(const engine::Sheet& sheet, int cell) { return sheet.empty(cell) || sheet.is_zero_text(cell); }

}  // namespace

// The loan amount less the deposit, repaid monthly over the period at the
// interest rate as an annuity: L x q^n x (q - 1) / (q^n - 1). Writes the
// payback per month, the total paid (whose handler runs before the payback
// per year is written, and so sees the previous one), the payback per year,
// and then the profit and cash on cash.
void RecalcLoan(engine::Sheet& sheet) {
  for (const int cell : kLoanInputs) {
    if (empty_or_zero_text(sheet, cell)) return;
  }
  Double deposit = 0;
  if (!sheet.empty(kDeposit)) deposit = as_double(sheet.number(kDeposit));
  Double principal = as_double(sheet.number(kLoanAmount));
  principal = as_double(engine::sub(principal, deposit));
  Double q = as_double(sheet.number(kInterest));
  q = as_double(engine::div(engine::div(q, 100), 12));
  q = as_double(engine::add(q, 1));
  const ext n = sheet.integer_value(kPeriod);
  const Double log_q = as_double(engine::ln(q));
  const Double exponent = as_double(engine::mul(log_q, n));
  const Double power = as_double(engine::exp(exponent));
  // Without interest (q - 1 is 0, also for a rate that is 0 without being
  // exactly "0", such as "0.0" or "0." while a rate below 1 % is typed, or one
  // too small to move q off 1) the divisor is its limit, the period: the
  // payment is the principal spread evenly over the months.
  const ext q_minus_1 = engine::sub(q, 1);
  const Double divisor = q_minus_1 == 0 ? as_double(n) : as_double(engine::div(engine::sub(power, 1), q_minus_1));
  Double payment = 0;
  if (divisor != 0) payment = as_double(engine::div(engine::mul(principal, power), divisor));
  sheet.set_number(kPaybackPerMonth, engine::truncate(payment));
  sheet.set_number(kTotalPaid, engine::truncate(engine::mul(n, payment)));
  sheet.set_number(kPaybackPerYear, engine::truncate(engine::mul(payment, 12)));
  // The profit and cash on cash from the payback per year just written: the
  // same guards and formulas as when "Total paid" changes, so the percentage
  // is the same however it was reached.
  RecalcProfit(sheet);
}

// The nett operating income less the payback per year as it stands in
// Edit71, and that profit as a percentage of the deposit, cut (not rounded)
// to two decimals. The guards compare texts: an empty or "0" income or
// payback leaves both figures as they are, an empty or "0" deposit leaves
// the cash on cash.
void RecalcProfit(engine::Sheet& sheet) {
  if (empty_or_zero_text(sheet, kNettOperatingIncome) || empty_or_zero_text(sheet, kPaybackPerYear)) {
    return;
  }
  const ext income = sheet.number(kNettOperatingIncome);
  const ext payback = sheet.number(kPaybackPerYear);
  const Double profit = as_double(engine::sub(income, payback));
  sheet.set_number(kProfit, engine::truncate(profit));
  if (empty_or_zero_text(sheet, kDeposit)) return;
  const ext deposit = sheet.number(kDeposit);
  const ext hundredths = engine::truncate(engine::div(engine::mul(10000, profit), deposit));
  sheet.set_number(kCashOnCash, engine::div(hundredths, 100));
}

}  // namespace calc
