// The binding table: which routine each cell's change handler runs.
#include "calc/worksheet.h"

#include <array>
#include <cstddef>

#include "calc/routines.h"

namespace calc {

namespace {

// A row routine of Step 1 for the row with index R of kRows.
template <void (*Routine)(engine::Sheet&, const Row&), std::size_t R>
void for_row(engine::Sheet& sheet) {
  Routine(sheet, kRows[R]);
}

constexpr std::array kBindings = {
    Binding{1, for_row<UnitsChange, 0>},
    Binding{2, for_row<VacancyChange, 0>},
    Binding{3, for_row<UnitsChange, 0>},
    Binding{4, for_row<FloorAreaChange, 0>},
    Binding{5, for_row<UnitRentChange, 0>},
    Binding{7, for_row<PotentialRentChange, 0>},
    Binding{8, for_row<YearlyRentChange, 0>},
    Binding{10, RecalcExpenses},
    Binding{11, for_row<MonthlyRentChange, 0>},
    Binding{12, for_row<UnitsChange, 1>},
    Binding{13, for_row<UnitsChange, 2>},
    Binding{14, for_row<UnitsChange, 3>},
    Binding{15, Edit15Change},
    Binding{16, for_row<UnitsChange, 1>},
    Binding{17, for_row<UnitsChange, 2>},
    Binding{18, for_row<UnitsChange, 3>},
    Binding{19, RecalcExpenses},
    Binding{20, for_row<FloorAreaChange, 1>},
    Binding{21, for_row<FloorAreaChange, 2>},
    Binding{22, for_row<FloorAreaChange, 3>},
    Binding{24, for_row<UnitRentChange, 1>},
    Binding{25, for_row<UnitRentChange, 2>},
    Binding{26, for_row<UnitRentChange, 3>},
    Binding{27, RecalcExpenses},
    Binding{31, RecalcExpenses},
    Binding{32, for_row<MonthlyRentChange, 1>},
    Binding{33, for_row<MonthlyRentChange, 2>},
    Binding{34, for_row<MonthlyRentChange, 3>},
    Binding{35, Edit35Change},
    Binding{36, for_row<PotentialRentChange, 1>},
    Binding{37, for_row<PotentialRentChange, 2>},
    Binding{38, for_row<PotentialRentChange, 3>},
    Binding{40, for_row<VacancyChange, 1>},
    Binding{41, for_row<VacancyChange, 2>},
    Binding{42, for_row<VacancyChange, 3>},
    Binding{43, RecalcExpenses},
    Binding{44, for_row<YearlyRentChange, 1>},
    Binding{45, for_row<YearlyRentChange, 2>},
    Binding{46, for_row<YearlyRentChange, 3>},
    Binding{47, Edit47Change},
    Binding{51, RecalcExpenses},
    Binding{52, RecalcExpenses},
    Binding{53, RecalcExpenses},
    Binding{55, Edit55Change},
    Binding{56, RecalcNettIncome},
    Binding{57, RecalcNettIncome},
    Binding{58, RecalcNettIncome},
    Binding{59, Edit59Change},
    Binding{60, Edit60Change},
    Binding{61, RecalcPurchasePrice},
    Binding{62, Edit62Change},
    Binding{63, RecalcLoan},
    Binding{64, RecalcLoan},
    Binding{65, RecalcLoan},
    Binding{66, RecalcLoan},
    Binding{68, RecalcProfit},
};

}  // namespace

std::span<const Binding> bindings() { return kBindings; }

void bind_worksheet(engine::Sheet& sheet) {
  for (const Binding& binding : kBindings) sheet.bind(binding.cell, binding.run);
}

}  // namespace calc
