// The six steps of the worksheet: the change handlers and recalculation
// routines that compute property income, expenses, nett income, purchase
// price, loan, profit and cash on cash from the cell texts.
//
// Calc layer: standard library and the engine only, no Qt. It reads and
// writes cell texts through engine::Sheet and keeps no state of its own.
#pragma once

#include <span>
#include <string_view>

#include "engine/sheet.h"

namespace calc {

// One row of the binding table: the cell and what its change handler,
// EditNChange for cell N, runs.
struct Binding {
  int cell;
  void (*run)(engine::Sheet&);
};

// Every cell that carries a change handler, in ascending cell order. The 15
// cells missing here carry none; a write into them ends a ripple.
std::span<const Binding> bindings();

// Binds the change handler of every cell that carries one, as the binding
// table lists them.
void bind_worksheet(engine::Sheet& sheet);

}  // namespace calc
