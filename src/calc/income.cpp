// Step 1, property income: the row handlers and the four summing operations.
//
// The four rows are alike; each routine receives the cells of its row.
// Operands are read into named values one statement at a time, so the cell
// read first is the one whose text a conversion failure names.
#include "calc/routines.h"
#include "engine/xfloat.h"

namespace calc {

using engine::as_double;
using engine::Double;
using engine::ext;

Double SumUnits(const engine::Sheet& sheet) { return running_sum(sheet, kUnitsSumOrder); }

void SumFloorArea(engine::Sheet& sheet) {
  const Double sum = running_sum(sheet, kFloorAreaSumOrder);
  sheet.set_number(kTotalFloorArea, sum);
}

Double SumRentPerMonth(const engine::Sheet& sheet) { return running_sum(sheet, kMonthlyRentSumOrder); }

Double SumRentPerYear(const engine::Sheet& sheet) { return running_sum(sheet, kYearlyRentSumOrder); }

// The units or the unit size of the row changed: floor area, units total,
// monthly rent, in this order.
void UnitsChange(engine::Sheet& sheet, const Row& row) {
  Double floor_area = 0;
  if (!sheet.empty(row.units) && !sheet.empty(row.unit_size)) {
    const ext units = sheet.number(row.units);
    const ext unit_size = sheet.number(row.unit_size);
    floor_area = as_double(engine::mul(units, unit_size));
  }
  sheet.set_number(row.floor_area, floor_area);
  sheet.set_number(kTotalUnits, SumUnits(sheet));
  if (!sheet.empty(row.units) && !sheet.empty(row.unit_rent)) {
    const ext units = sheet.number(row.units);
    const ext unit_rent = sheet.number(row.unit_rent);
    sheet.set_number(row.monthly_rent, engine::mul(units, unit_rent));  // unrounded
  } else {
    sheet.set_text(row.monthly_rent, "0");
  }
}

// The floor area of the row changed. The rent per sq m is reset when there
// is no area; the rent-per-area routine then runs by a plain call, whether
// or not anything changed.
void FloorAreaChange(engine::Sheet& sheet, const Row& row) {
  if (sheet.is_zero_text(row.floor_area) || sheet.empty(row.floor_area)) {
    sheet.set_text(row.rent_per_area, "0");
  }
  SumFloorArea(sheet);
  YearlyRentChange(sheet, row);
}

// The unit rent of the row changed: the yearly unit rent, then the monthly
// rent.
void UnitRentChange(engine::Sheet& sheet, const Row& row) {
  if (sheet.empty(row.unit_rent)) {
    sheet.set_text(row.yearly_unit_rent, "0");
    sheet.set_text(row.monthly_rent, "0");
    return;
  }
  const ext unit_rent = sheet.number(row.unit_rent);
  sheet.set_number(row.yearly_unit_rent, engine::mul(unit_rent, 12));  // unrounded
  if (sheet.empty(row.units)) {
    sheet.set_text(row.monthly_rent, "0");
    return;
  }
  const ext units = sheet.number(row.units);
  const ext rent = sheet.number(row.unit_rent);
  sheet.set_number(row.monthly_rent, engine::mul(units, rent));  // unrounded
}

// The monthly rent of the row changed: the TOTAL monthly rent, then the
// row's potential yearly rent.
void MonthlyRentChange(engine::Sheet& sheet, const Row& row) {
  sheet.set_number(kTotalMonthlyRent, SumRentPerMonth(sheet));
  Double potential_rent = 0;
  if (!sheet.empty(row.monthly_rent)) {
    potential_rent = as_double(engine::mul(sheet.number(row.monthly_rent), 12));
  }
  sheet.set_number(row.potential_rent, potential_rent);
}

// The TOTAL potential rent is twelve times the TOTAL monthly rent, not a sum
// of the rows' potential rents. An empty TOTAL leaves Edit39 as it is.
void Edit35Change(engine::Sheet& sheet) {
  if (sheet.empty(kTotalMonthlyRent)) return;
  sheet.set_number(kTotalPotentialRent, engine::mul(sheet.number(kTotalMonthlyRent), 12));
}

// The potential rent of the row changed: the vacancy routine runs by a plain
// call.
void PotentialRentChange(engine::Sheet& sheet, const Row& row) { VacancyChange(sheet, row); }

// The vacancy of the row changed (or its potential rent): the yearly rent
// after vacancy, then the TOTAL yearly rent. The vacancy is not bounded.
void VacancyChange(engine::Sheet& sheet, const Row& row) {
  const bool no_vacancy = sheet.empty(row.vacancy);
  Double potential_rent = 0;
  if (!sheet.empty(row.potential_rent)) potential_rent = as_double(sheet.number(row.potential_rent));
  Double vacancy = 0;
  if (!no_vacancy) vacancy = as_double(sheet.number(row.vacancy));
  const Double occupancy = as_double(engine::div(engine::sub(100, vacancy), 100));
  const Double yearly_rent = as_double(engine::mul(potential_rent, occupancy));
  sheet.set_number(row.yearly_rent, yearly_rent);
  sheet.set_number(kTotalYearlyRent, SumRentPerYear(sheet));
}

// The yearly rent of the row changed (or its floor area): the rent per
// sq m, or the empty text when the area or the rent is "0" or empty. The
// guards compare texts, not values.
void YearlyRentChange(engine::Sheet& sheet, const Row& row) {
  if (sheet.is_zero_text(row.floor_area) || sheet.empty(row.floor_area) || sheet.empty(row.yearly_rent) ||
      sheet.is_zero_text(row.yearly_rent)) {
    sheet.set_text(row.rent_per_area, "");
    return;
  }
  const ext yearly_rent = sheet.number(row.yearly_rent);
  const ext floor_area = sheet.number(row.floor_area);
  sheet.set_number(row.rent_per_area, as_double(engine::div(yearly_rent, floor_area)));
}

}  // namespace calc
