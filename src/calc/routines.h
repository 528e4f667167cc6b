// The routines behind the change handlers of the six steps, and the cells
// they read and write.
//
// Every routine reads the texts it needs at the moment it needs them,
// computes in extended precision (engine/xfloat.h), and writes its results
// as texts in a fixed order. Each write that changes a text runs the written
// cell's handler before the next statement, so the order of the statements
// below is the order in which the user sees figures ripple. Values marked
// "as a double" are rounded with engine::as_double at exactly that point (an
// engine::Double, which remembers its step of the working, engine/working.h);
// everything else stays extended until it is written. No routine keeps a
// number between runs.
#pragma once

#include <array>
#include <span>

#include "engine/sheet.h"

namespace calc {

// --- Step 1: property income, one row per unit size (1 to 4 rooms) ---------

// The cells of one row of Step 1.
struct Row {
  int units;             // "no. of units", input
  int unit_size;         // "sq m./unit", input
  int unit_rent;         // "rent/unit/month", input
  int floor_area;        // "total sq m"
  int yearly_unit_rent;  // "rent/unit/year"
  int monthly_rent;      // "tot rent/month"
  int potential_rent;    // "tot pot rent / year"
  int vacancy;           // "Vacancy % / year", input
  int yearly_rent;       // "Total rent/year"
  int rent_per_area;     // "Total rent/year/sq m", open result
};

inline constexpr std::array<Row, 4> kRows = {{
    // units size rent area yearly monthly potential vacancy yearly  per area
    {1, 3, 5, 4, 6, 11, 7, 2, 8, 9},
    {12, 16, 24, 20, 28, 32, 36, 40, 44, 48},
    {13, 17, 25, 21, 29, 33, 37, 41, 45, 49},
    {14, 18, 26, 22, 30, 34, 38, 42, 46, 50},
}};

// The TOTAL row of Step 1.
inline constexpr int kTotalUnits = 15;          // Edit15
inline constexpr int kTotalFloorArea = 23;      // Edit23
inline constexpr int kTotalMonthlyRent = 35;    // Edit35
inline constexpr int kTotalPotentialRent = 39;  // Edit39
inline constexpr int kTotalYearlyRent = 47;     // Edit47

// The orders in which the TOTAL row adds up the rows. The units are added
// as rows 1, 2, 4, 3.
inline constexpr std::array<int, 4> kUnitsSumOrder = {1, 12, 14, 13};
inline constexpr std::array<int, 4> kFloorAreaSumOrder = {4, 20, 21, 22};
inline constexpr std::array<int, 4> kMonthlyRentSumOrder = {11, 32, 33, 34};
inline constexpr std::array<int, 4> kYearlyRentSumOrder = {8, 44, 45, 46};

// --- Step 2: expenses per unit and year --------------------------------------

// Repairs&Maintenance, Utilities, Property Tax, Insurance, Replacement
// costs, Management/Rental Agency, Levy if charged, Diverse Expenses: the
// order in which they are added.
inline constexpr std::array<int, 8> kExpenseCells = {10, 19, 27, 31, 43, 51, 52, 53};
inline constexpr int kExpensesPerUnit = 54;  // Edit54 "Total Expenses/unit"
inline constexpr int kExpensesPerYear = 55;  // Edit55 "Total expenses/year"

// --- Steps 3 and 4: nett income and purchase price ---------------------------

inline constexpr int kIncomeRent = 56;           // Edit56 "Total rent per year"
inline constexpr int kOtherIncome = 57;          // Edit57 "Other income", input
inline constexpr int kIncomeExpenses = 58;       // Edit58 "- expenses"
inline constexpr int kNettTotalIncome = 59;      // Edit59 "Nett total income"
inline constexpr int kNettOperatingIncome = 60;  // Edit60 "Nett Operating income"
inline constexpr int kCapitalisationRate = 61;   // Edit61 "Capitalization rate in %", input
inline constexpr int kPurchasePrice = 62;        // Edit62 "Purchase Price"

// --- Steps 5 and 6: loan, profit and cash on cash ----------------------------

inline constexpr int kLoanAmount = 63;       // Edit63 "Loan Amount", input, also written
inline constexpr int kDeposit = 64;          // Edit64 "Deposit", input
inline constexpr int kInterest = 65;         // Edit65 "Interest in %", input
inline constexpr int kPeriod = 66;           // Edit66 "Loan period months", input
inline constexpr int kPaybackPerMonth = 67;  // Edit67 "Payback / month", open result
inline constexpr int kTotalPaid = 68;        // Edit68 "Total paid", open result
inline constexpr int kProfit = 69;           // Edit69 "Profit / year", open result
inline constexpr int kCashOnCash = 70;       // Edit70 "Cash on cash in %", open result
inline constexpr int kPaybackPerYear = 71;   // Edit71 "Payback / year", open result

// --- the routines --------------------------------------------------------------

// A running sum of the cells in the given order: it starts at 0, skips empty
// cells, and after each addition (value + sum) is rounded to a double.
engine::Double running_sum(const engine::Sheet& sheet, std::span<const int> cells);

// Step 1. The summing operations start at 0, skip empty cells, and round the
// running sum to a double after each addition.
engine::Double SumUnits(const engine::Sheet& sheet);
void SumFloorArea(engine::Sheet& sheet);
engine::Double SumRentPerMonth(const engine::Sheet& sheet);
engine::Double SumRentPerYear(const engine::Sheet& sheet);

// Step 1, one routine per kind of row handler, for the row's cells.
void UnitsChange(engine::Sheet& sheet, const Row& row);          // units or unit size
void FloorAreaChange(engine::Sheet& sheet, const Row& row);      // floor area
void UnitRentChange(engine::Sheet& sheet, const Row& row);       // unit rent
void MonthlyRentChange(engine::Sheet& sheet, const Row& row);    // monthly rent
void PotentialRentChange(engine::Sheet& sheet, const Row& row);  // potential rent
void VacancyChange(engine::Sheet& sheet, const Row& row);        // vacancy
void YearlyRentChange(engine::Sheet& sheet, const Row& row);     // yearly rent
void Edit35Change(engine::Sheet& sheet);                         // TOTAL monthly rent

// Step 2.
void RecalcExpenses(engine::Sheet& sheet);
void Edit15Change(engine::Sheet& sheet);  // TOTAL units

// Steps 3 and 4.
void Edit47Change(engine::Sheet& sheet);  // Edit47 -> Edit56
void Edit55Change(engine::Sheet& sheet);  // Edit55 -> Edit58
void RecalcNettIncome(engine::Sheet& sheet);
void Edit59Change(engine::Sheet& sheet);  // Edit59 -> Edit60
void RecalcPurchasePrice(engine::Sheet& sheet);
void Edit60Change(engine::Sheet& sheet);  // price, then profit and cash on cash
void Edit62Change(engine::Sheet& sheet);  // Edit62 -> Edit63

// Steps 5 and 6.
void RecalcLoan(engine::Sheet& sheet);
// Profit and cash on cash from Edit60, Edit71 and Edit64; bound as
// Edit68Change and also run by RecalcLoan and Edit60Change.
void RecalcProfit(engine::Sheet& sheet);

}  // namespace calc
