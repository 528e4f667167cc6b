// The binding table: which routine each cell's change handler runs.
#include "calc/worksheet.h"

#include <array>
#include <cstddef>
#include <utility>

#include "calc/routines.h"

namespace calc {

namespace {

// The handlers of every row of Step 1: which of the row's cells runs which
// row routine. The row's yearly unit rent and rent per area carry none.
struct RowHandler {
  int Row::*cell;
  void (*routine)(engine::Sheet&, const Row&);
};

constexpr std::array kRowHandlers = {
    RowHandler{&Row::units, UnitsChange},
    RowHandler{&Row::unit_size, UnitsChange},
    RowHandler{&Row::unit_rent, UnitRentChange},
    RowHandler{&Row::floor_area, FloorAreaChange},
    RowHandler{&Row::monthly_rent, MonthlyRentChange},
    RowHandler{&Row::potential_rent, PotentialRentChange},
    RowHandler{&Row::vacancy, VacancyChange},
    RowHandler{&Row::yearly_rent, YearlyRentChange},
};

// The handlers of the other cells: the TOTAL row of Step 1 and Steps 2 to 6.
constexpr std::array kStepBindings = {
    Binding{10, RecalcExpenses},   Binding{15, Edit15Change},     Binding{19, RecalcExpenses},
    Binding{27, RecalcExpenses},   Binding{31, RecalcExpenses},   Binding{35, Edit35Change},
    Binding{43, RecalcExpenses},   Binding{47, Edit47Change},     Binding{51, RecalcExpenses},
    Binding{52, RecalcExpenses},   Binding{53, RecalcExpenses},   Binding{55, Edit55Change},
    Binding{56, RecalcNettIncome}, Binding{57, RecalcNettIncome}, Binding{58, RecalcNettIncome},
    Binding{59, Edit59Change},     Binding{60, Edit60Change},     Binding{61, RecalcPurchasePrice},
    Binding{62, Edit62Change},     Binding{63, RecalcLoan},       Binding{64, RecalcLoan},
    Binding{65, RecalcLoan},       Binding{66, RecalcLoan},       Binding{68, RecalcProfit},
};

// Handler H of kRowHandlers for row R of kRows, as a cell's handler.
template <std::size_t H, std::size_t R>
void row_handler(engine::Sheet& sheet) {
  kRowHandlers[H].routine(sheet, kRows[R]);
}

template <std::size_t... I>
constexpr auto make_row_bindings(std::index_sequence<I...>) {
  constexpr std::size_t rows = kRows.size();
  return std::array{Binding{kRows[I % rows].*kRowHandlers[I / rows].cell, row_handler<I / rows, I % rows>}...};
}

// The whole table in ascending cell order; a cell bound twice stops the
// build.
constexpr auto make_bindings() {
  const auto rows = make_row_bindings(std::make_index_sequence<kRowHandlers.size() * kRows.size()>{});
  std::array<Binding, rows.size() + kStepBindings.size()> all{};
  std::size_t n = 0;
  for (const Binding& binding : rows) all[n++] = binding;
  for (const Binding& binding : kStepBindings) all[n++] = binding;
  for (std::size_t i = 1; i < all.size(); ++i) {
    for (std::size_t j = i; j > 0 && all[j].cell < all[j - 1].cell; --j) std::swap(all[j], all[j - 1]);
  }
  for (std::size_t i = 1; i < all.size(); ++i) {
    if (all[i].cell == all[i - 1].cell) throw "a cell is bound twice";
  }
  return all;
}

constexpr auto kBindings = make_bindings();

}  // namespace

std::span<const Binding> bindings() { return kBindings; }

void bind_worksheet(engine::Sheet& sheet) {
  for (const Binding& binding : kBindings) sheet.bind(binding.cell, binding.run);
}

}  // namespace calc
