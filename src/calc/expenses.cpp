// Step 2, expenses: the expenses per unit and the expenses per year of the
// whole property. Also the running sum that Steps 1 and 2 add up with.
#include "calc/routines.h"
#include "engine/xfloat.h"

namespace calc {

engine::Double running_sum(const engine::Sheet& sheet, std::span<const int> cells) {
  engine::Double sum = 0;
  for (const int cell : cells) {
    if (sheet.empty(cell)) continue;
    sum = engine::as_double(engine::add(sheet.number(cell), sum));
  }
  return sum;
}

// The eight expenses per unit, then the expenses per year for the units
// total of Step 1. Without a units total Edit55 keeps its text.
void RecalcExpenses(engine::Sheet& sheet) {
  const engine::Double sum = running_sum(sheet, kExpenseCells);
  sheet.set_number(kExpensesPerUnit, sum);
  if (sheet.empty(kTotalUnits)) return;
  sheet.set_number(kExpensesPerYear, engine::mul(sheet.number(kTotalUnits), sum));  // unrounded
}

// A new units total recomputes the expenses by a plain call of the expense
// cells' routine.
void Edit15Change(engine::Sheet& sheet) { RecalcExpenses(sheet); }

}  // namespace calc
