// The six steps of the worksheet: the change handlers and recalculation
// routines that compute property income, expenses, nett income, purchase
// price, loan, profit and cash on cash from the cell texts.
//
// Calc layer: standard library and the engine only, no Qt.
#pragma once

#include "engine/sheet.h"

namespace calc {

// Binds the change handler of every cell that carries one, as the binding
// table lists them.
void bind_worksheet(engine::Sheet& sheet);

}  // namespace calc
