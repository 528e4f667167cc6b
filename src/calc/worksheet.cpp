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
    Binding{1, "Edit1Change", for_row<UnitsChange, 0>},
    Binding{2, "Edit2Change", for_row<VacancyChange, 0>},
    Binding{3, "Edit3Change", for_row<UnitsChange, 0>},
    Binding{4, "Edit4Change", for_row<FloorAreaChange, 0>},
    Binding{5, "Edit5Change", for_row<UnitRentChange, 0>},
    Binding{7, "Edit7Change", for_row<PotentialRentChange, 0>},
    Binding{8, "Edit8Change", for_row<RentPerAreaChange, 0>},
    Binding{10, "Edit10Change", RecalcExpenses},
    Binding{11, "Edit11Change", for_row<MonthlyRentChange, 0>},
    Binding{12, "Edit12Change", for_row<UnitsChange, 1>},
    Binding{13, "Edit13Change", for_row<UnitsChange, 2>},
    Binding{14, "Edit14Change", for_row<UnitsChange, 3>},
    Binding{15, "Edit15Change", Edit15Change},
    Binding{16, "Edit16Change", for_row<UnitsChange, 1>},
    Binding{17, "Edit17Change", for_row<UnitsChange, 2>},
    Binding{18, "Edit18Change", for_row<UnitsChange, 3>},
    Binding{19, "Edit19Change", RecalcExpenses},
    Binding{20, "Edit20Change", for_row<FloorAreaChange, 1>},
    Binding{21, "Edit21Change", for_row<FloorAreaChange, 2>},
    Binding{22, "Edit22Change", for_row<FloorAreaChange, 3>},
    Binding{24, "Edit24Change", for_row<UnitRentChange, 1>},
    Binding{25, "Edit25Change", for_row<UnitRentChange, 2>},
    Binding{26, "Edit26Change", for_row<UnitRentChange, 3>},
    Binding{27, "Edit27Change", RecalcExpenses},
    Binding{31, "Edit31Change", RecalcExpenses},
    Binding{32, "Edit32Change", for_row<MonthlyRentChange, 1>},
    Binding{33, "Edit33Change", for_row<MonthlyRentChange, 2>},
    Binding{34, "Edit34Change", for_row<MonthlyRentChange, 3>},
    Binding{35, "Edit35Change", Edit35Change},
    Binding{36, "Edit36Change", for_row<PotentialRentChange, 1>},
    Binding{37, "Edit37Change", for_row<PotentialRentChange, 2>},
    Binding{38, "Edit38Change", for_row<PotentialRentChange, 3>},
    Binding{40, "Edit40Change", for_row<VacancyChange, 1>},
    Binding{41, "Edit41Change", for_row<VacancyChange, 2>},
    Binding{42, "Edit42Change", for_row<VacancyChange, 3>},
    Binding{43, "Edit43Change", RecalcExpenses},
    Binding{44, "Edit44Change", for_row<RentPerAreaChange, 1>},
    Binding{45, "Edit45Change", for_row<RentPerAreaChange, 2>},
    Binding{46, "Edit46Change", for_row<RentPerAreaChange, 3>},
    Binding{47, "Edit47Change", Edit47Change},
    Binding{51, "Edit51Change", RecalcExpenses},
    Binding{52, "Edit52Change", RecalcExpenses},
    Binding{53, "Edit53Change", RecalcExpenses},
    Binding{55, "Edit55Change", Edit55Change},
    Binding{56, "Edit56Change", RecalcNettIncome},
    Binding{57, "Edit57Change", RecalcNettIncome},
    Binding{58, "Edit58Change", RecalcNettIncome},
    Binding{59, "Edit59Change", Edit59Change},
    Binding{60, "Edit60Change", Edit60Change},
    Binding{61, "Edit61Change", RecalcPurchasePrice},
    Binding{62, "Edit62Change", Edit62Change},
    Binding{63, "Edit63Change", RecalcLoan},
    Binding{64, "Edit64Change", RecalcLoan},
    Binding{65, "Edit65Change", RecalcLoan},
    Binding{66, "Edit66Change", RecalcLoan},
    Binding{68, "Edit68Change", RecalcProfit},
};

}  // namespace

std::span<const Binding> bindings() { return kBindings; }

void bind_worksheet(engine::Sheet& sheet) {
  for (const Binding& binding : kBindings) sheet.bind(binding.cell, binding.run);
}

}  // namespace calc
