// The cell catalogue without the window: each cell's facts as the window
// presents them, the Tab order, and the menu tree.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/cells.h"
#include "catalogue/layout.h"
#include "catalogue/menu.h"
#include "engine/cells.h"

namespace {

// Checks the catalogue's tables against expected facts and against the engine, without a window.
// Sample cells are looked up by number and compared field by field, then the whole range of cell
// numbers is walked for unique names and agreement with the engine. The Tab order is held against
// the full cycle of names. The menu is a flat list in which depth gives the nesting, and one walk
// over it gathers the bar, the commands and the disabled items.
struct CellCase {
  int number;
  int step;
  const char* label;
  // Empty for a cell outside Step 1; the accessible name is then the label alone, otherwise the
  // label followed by ", row " and this text.
  const char* row;
  bool read_only;
  const char* accessible_name;
  const char* accessible_description;
};

// Cells of every kind of place: in the grid of box 1, on the window over the
// grid (Edit1, Edit13), on the window under box 2 (Edit55), and in boxes 2
// to 6; inputs, results, and open results the user may overwrite (Edit63).
constexpr CellCase kCellCases[] = {
    {3, 1, "sq m./unit", "1", false, "sq m./unit, row 1", "Step 1: Property income"},
    {4, 1, "total sq m", "1", true, "total sq m, row 1", "Step 1: Property income"},
    {1, 1, "no. of units", "1", false, "no. of units, row 1", "Step 1: Property income"},
    {13, 1, "no. of units", "3", false, "no. of units, row 3", "Step 1: Property income"},
    {15, 1, "no. of units", "TOTAL", true, "no. of units, row TOTAL", "Step 1: Property income"},
    {47, 1, "Total rent/year", "TOTAL", true, "Total rent/year, row TOTAL", "Step 1: Property income"},
    {10, 2, "Repairs&Maintenance", "", false, "Repairs&Maintenance", "Step 2: Average Expenses per unit / year"},
    {54, 2, "Total Expenses/unit", "", true, "Total Expenses/unit", "Step 2: Average Expenses per unit / year"},
    {55, 2, "Total expenses/year", "", true, "Total expenses/year", "Step 2: Average Expenses per unit / year"},
    {58, 3, "- expenses", "", true, "- expenses", "Step 3: Nett Income / year"},
    {62, 4, "Purchase Price", "", true, "Purchase Price", "Step 4: Purchase Price"},
    {63, 5, "Loan Amount", "", false, "Loan Amount", "Step 5: Loan Payment"},
    {71, 5, "Payback / year", "", false, "Payback / year", "Step 5: Loan Payment"},
    {70, 6, "Cash on cash in %", "", false, "Cash on cash in %", "Step 6: Profit and cash on cash return"},
};

TEST(Catalogue, CellFactsAsTheWindowPresentsThem) {
  for (const CellCase& c : kCellCases) {
    SCOPED_TRACE(c.number);
    const catalogue::Cell& cell = catalogue::cell(c.number);
    EXPECT_EQ(cell.number, c.number);
    EXPECT_EQ(cell.name, "Edit" + std::to_string(c.number));
    EXPECT_EQ(cell.step, c.step);
    EXPECT_EQ(cell.label, c.label);
    EXPECT_EQ(cell.row, c.row);
    EXPECT_EQ(cell.read_only, c.read_only);
    EXPECT_EQ(cell.accessible_name, c.accessible_name);
    EXPECT_EQ(cell.accessible_description, c.accessible_description);
  }
}

TEST(Catalogue, EveryCellOnceWithItsOwnName) {
  std::set<std::string> names;
  int read_only = 0;
  for (int number = engine::kFirstCell; number <= engine::kLastCell; ++number) {
    const catalogue::Cell& cell = catalogue::cell(number);
    EXPECT_EQ(cell.number, number);
    // Labels repeat down the grid, as in Edit1 and Edit13, so the row part has to keep the names
    // apart; insert reports false for a name already seen.
    EXPECT_TRUE(names.insert(cell.accessible_name).second) << cell.accessible_name;
    // Rows are the grid's, and the grid is Step 1's.
    EXPECT_EQ(cell.row.empty(), cell.step != 1) << cell.name;
    // The catalogue and the engine each answer whether a cell is read-only, and a change to one
    // must be matched in the other.
    EXPECT_EQ(cell.read_only, engine::cell_read_only(number)) << cell.name;
    read_only += cell.read_only ? 1 : 0;
  }
  EXPECT_EQ(read_only, 32);
  // The valid numbers run from 1 to 71; the values just outside both ends and a negative one must
  // throw rather than index the table.
  for (int number : {0, 72, -1}) EXPECT_THROW(catalogue::cell(number), std::out_of_range) << number;
}

TEST(Catalogue, TabOrderIsTheTabCycleLessMemoAndButton) {
  const std::vector<int>& order = catalogue::tab_order_cells();
  std::vector<std::string> from_cycle;
  for (std::string_view name : catalogue::tab_cycle()) {
    // The cycle also stops at the button and the memo, which are not cells and have no catalogue
    // entry.
    if (name != "Button1" && name != "Memo1") from_cycle.emplace_back(name);
  }
  // Equal sizes must be settled first, because the loop indexes from_cycle with positions of
  // order.
  ASSERT_EQ(order.size(), from_cycle.size());
  ASSERT_EQ(order.size(), static_cast<std::size_t>(engine::kCellCount));
  for (std::size_t i = 0; i < order.size(); ++i) {
    const catalogue::Cell& cell = catalogue::cell(order[i]);
    EXPECT_EQ(cell.name, from_cycle[i]);
    // Positions count from zero over the cells alone. A cell listed twice would need two
    // positions, so together with the size check this shows that each cell comes exactly once.
    EXPECT_EQ(cell.tab_position, static_cast<int>(i));
  }
  EXPECT_EQ(order.front(), 3);
  EXPECT_EQ(order.back(), 70);
}

TEST(Catalogue, MenuTreeWithItsCommandsAndAdvice) {
  const auto items = catalogue::menu_items();
  ASSERT_EQ(items.size(), 97u);
  std::vector<std::string_view> bar, commands, disabled;
  int submenus = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const catalogue::MenuItem& item = items[i];
    if (i > 0) {
      // Going down the list, an item may be at most one level deeper than the one before it, since
      // a child directly follows its parent or a sibling's subtree; it may drop back by several
      // levels at once.
      EXPECT_LE(item.depth, items[i - 1].depth + 1) << item.name;
    }
    // The bar is gathered by caption, but commands and disabled items by name, so the expected
    // lists below mix the two kinds of text.
    if (item.depth == 0) bar.push_back(item.caption);
    if (item.command != catalogue::Command::None) commands.push_back(item.name);
    if (!item.enabled) disabled.push_back(item.name);
    submenus += catalogue::has_children(i) ? 1 : 0;
    // A submenu is never a command.
    if (catalogue::has_children(i)) {
      EXPECT_EQ(item.command, catalogue::Command::None) << item.name;
    }
  }
  EXPECT_EQ(bar,
            (std::vector<std::string_view>{"Main", "Advice", "Expenses", "Profit", "Due Diligence", "about", "Print"}));
  EXPECT_EQ(submenus, 7 + 12);
  EXPECT_EQ(commands, (std::vector<std::string_view>{"reset1", "exit1", "PrinterSetup1"}));
  EXPECT_EQ(disabled, (std::vector<std::string_view>{"Print2"}));
  // The last item has nothing after it and so no children, and the position one past the end must
  // answer false as well.
  EXPECT_FALSE(catalogue::has_children(items.size() - 1));
  EXPECT_FALSE(catalogue::has_children(items.size()));
}

}  // namespace
