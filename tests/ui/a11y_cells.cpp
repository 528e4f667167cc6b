// Prints what assistive technology should be told of each of the 71 cells,
// from the layout table and the engine's read-only flags, one cell a line:
//   Edit3<TAB>input|result<TAB>name<TAB>description
// The AT-SPI check (tests/ui/a11y.sh) compares the tree it reads with this.
#include <cstdio>

#include "engine/cells.h"
#include "ui/layout.h"

int main() {
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
    std::printf("%s\t%s\t%s\t%s\n", engine::cell_name(cell).c_str(),
                engine::cell_read_only(cell) ? "result" : "input", ui::accessible_cell_name(cell).c_str(),
                ui::accessible_cell_description(cell).c_str());
  }
  return 0;
}
