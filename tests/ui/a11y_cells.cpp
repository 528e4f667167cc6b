// Prints what assistive technology should be told of each of the 71 cells,
// from the cell catalogue, one cell a line:
//   Edit3<TAB>input|result<TAB>name<TAB>description
// The AT-SPI check (tests/ui/a11y.sh) compares the tree it reads with this.
#include <cstdio>

#include "catalogue/cells.h"
#include "engine/cells.h"

int main() {
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
    const catalogue::Cell& facts = catalogue::cell(cell);
    std::printf("%s\t%s\t%s\t%s\n", facts.name.c_str(), facts.read_only ? "result" : "input",
                facts.accessible_name.c_str(), facts.accessible_description.c_str());
  }
  return 0;
}
