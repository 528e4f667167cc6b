// Steps 3 and 4: nett income and purchase price. The copy handlers carry a
// text unchanged from one step into the next; they never read it as a
// number.
#include "calc/routines.h"
#include "engine/xfloat.h"

namespace calc {

using engine::as_double;
using engine::Double;
using engine::ext;

void Edit47Change(engine::Sheet& sheet) { sheet.set_text(kIncomeRent, sheet.text(kTotalYearlyRent)); }

void Edit55Change(engine::Sheet& sheet) { sheet.set_text(kIncomeExpenses, sheet.text(kExpensesPerYear)); }

// Rent plus other income less expenses, an empty cell counting as 0. The
// nett income is not truncated.
void RecalcNettIncome(engine::Sheet& sheet) {
  Double sum = 0;
  if (!sheet.empty(kIncomeRent)) sum = as_double(engine::add(sheet.number(kIncomeRent), sum));
  if (!sheet.empty(kOtherIncome)) sum = as_double(engine::add(sheet.number(kOtherIncome), sum));
  if (!sheet.empty(kIncomeExpenses)) sum = as_double(engine::sub(sum, sheet.number(kIncomeExpenses)));
  sheet.set_number(kNettTotalIncome, sum);
}

void Edit59Change(engine::Sheet& sheet) { sheet.set_text(kNettOperatingIncome, sheet.text(kNettTotalIncome)); }

// The nett operating income over the capitalisation rate, truncated toward
// zero. The quotient is rounded to a double before the truncation, so 70000
// at 7 gives 999999. No rate, or one that is not above 0, gives "0".
void RecalcPurchasePrice(engine::Sheet& sheet) {
  Double income = 0;
  if (!sheet.empty(kNettOperatingIncome)) income = as_double(sheet.number(kNettOperatingIncome));
  Double price = 0;
  if (!sheet.empty(kCapitalisationRate)) {
    const ext rate = sheet.number(kCapitalisationRate);
    if (rate > 0) {
      const Double fraction = as_double(engine::div(rate, 100));
      price = as_double(engine::div(income, fraction));
    }
  }
  sheet.set_number(kPurchasePrice, engine::truncate(price));
}

// A new nett operating income gives a new price, and then a new profit and
// cash on cash by a plain call: Step 6 follows the nett income also when the
// price text stays as it is (no rate set, or a change too small to move the
// truncated price), so it never shows a profit of an earlier income.
void Edit60Change(engine::Sheet& sheet) {
  RecalcPurchasePrice(sheet);
  RecalcProfit(sheet);
}

void Edit62Change(engine::Sheet& sheet) { sheet.set_text(kLoanAmount, sheet.text(kPurchasePrice)); }

}  // namespace calc
