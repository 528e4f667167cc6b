// The binding table: the four rows of Step 1 behave alike through their own
// cells, the cells without a handler end the ripple, and typing into an
// open result changes nothing but what its handler computes.
#include <array>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "calc/worksheet.h"
#include "tests/calc/worksheet_fixture.h"

namespace {

// The cells of one row, named by their column labels.
struct RowCells {
  int units, size, rent, vacancy;                                    // inputs
  int area, yearly_unit_rent, monthly, potential, yearly, per_area;  // results
};

// Each line fills the fields in declaration order, inputs first, so the numbers do not ascend: {1,
// 3, 5, 2, ...} puts the units in Edit1, the size in Edit3, the rent in Edit5 and the vacancy in
// Edit2.
constexpr std::array<RowCells, 4> kRowCells = {{
    {1, 3, 5, 2, 4, 6, 11, 7, 8, 9},
    {12, 16, 24, 40, 20, 28, 32, 36, 44, 48},
    {13, 17, 25, 41, 21, 29, 33, 37, 45, 49},
    {14, 18, 26, 42, 22, 30, 34, 38, 46, 50},
}};

class Rows : public calc_test::Worksheet, public testing::WithParamInterface<RowCells> {};

TEST_P(Rows, EachRowComputesItsOwnCellsAndTheTotals) {
  const RowCells row = GetParam();
  player_.type(row.units, "4");
  player_.type(row.size, "50");
  player_.type(row.rent, "1000");
  player_.type(row.vacancy, "5");
  // With these inputs: 4 * 50 = 200 area, 1000 * 12 = 12000 a year per unit, 4 * 1000 = 4000 a
  // month, 48000 a year, less 5% vacancy 45600, and 45600 / 200 = 228 per area.
  EXPECT_EQ(text(row.area), "200");
  EXPECT_EQ(text(row.yearly_unit_rent), "12000");
  EXPECT_EQ(text(row.monthly), "4000");
  EXPECT_EQ(text(row.potential), "48000");
  EXPECT_EQ(text(row.yearly), "45600");
  EXPECT_EQ(text(row.per_area), "228");
  // The other three rows are empty, so each total equals this row's own figure.
  EXPECT_EQ(text(15), "4");
  EXPECT_EQ(text(23), "200");
  EXPECT_EQ(text(35), "4000");
  EXPECT_EQ(text(39), "48000");
  EXPECT_EQ(text(47), "45600");
  // No other row's results were written.
  for (const RowCells& other : kRowCells) {
    // The units cell belongs to one row only, so it serves as the row's identity.
    if (other.units == row.units) continue;
    EXPECT_EQ(text(other.monthly), "") << "Edit" << other.monthly;
    EXPECT_EQ(text(other.yearly), "") << "Edit" << other.yearly;
  }
  EXPECT_EQ(take_reports(), "");
}

INSTANTIATE_TEST_SUITE_P(Step1, Rows, testing::ValuesIn(kRowCells));

TEST(BindingTable, EveryCellButTheFifteenEndsOfRipplesCarriesItsOwnHandler) {
  const std::set<int> without_handler = {6, 9, 23, 28, 29, 30, 39, 48, 49, 50, 54, 67, 69, 70, 71};
  std::set<int> bound;
  // Starting below the first cell number lets the first binding pass the same ascending check as
  // the rest.
  int previous = 0;
  for (const calc::Binding& binding : calc::bindings()) {
    EXPECT_TRUE(bound.insert(binding.cell).second) << "Edit" << binding.cell << " bound twice";
    EXPECT_GT(binding.cell, previous) << "the table is in ascending cell order";
    previous = binding.cell;
  }
  for (int cell = 1; cell <= 71; ++cell) {
    // Comparing the two memberships for inequality demands exactly one of them: a cell that is
    // both bound and listed fails, and so does a cell that is neither.
    EXPECT_NE(bound.contains(cell), without_handler.contains(cell)) << "Edit" << cell;
  }
}

class OpenResults : public calc_test::Worksheet, public testing::WithParamInterface<int> {};

TEST_P(OpenResults, TypingIntoOneWithoutHandlerChangesNothingElse) {
  const int cell = GetParam();
  type_all(calc_test::kWholeProperty);
  auto expected = texts();
  ASSERT_TRUE(player_.type(cell, "7x"));
  // type adds to the text already in the cell, so the expected text is the old one followed by 7x,
  // and the other cells must match the snapshot.
  expected[static_cast<std::size_t>(cell)] += "7x";
  EXPECT_EQ(texts(), expected);
  EXPECT_EQ(take_reports(), "");
}

INSTANTIATE_TEST_SUITE_P(Cells, OpenResults, testing::Values(9, 48, 49, 50, 67, 69, 70, 71));

class TotalPaid : public calc_test::Worksheet {};

TEST_F(TotalPaid, TypingRerunsProfitAndCashOnCashWithoutReadingIt) {
  type_all(calc_test::kWholeProperty);
  const std::string profit = text(69);
  const std::string cash_on_cash = text(70);
  ASSERT_NE(profit, "");
  ASSERT_NE(cash_on_cash, "");
  // Edit69 and Edit70 have no handler, so emptying them starts no run. Their old texts can then
  // return only if the change of Edit68 makes its handler write them again.
  player_.set(69, "");
  player_.set(70, "");
  player_.set(68, "not a number");
  EXPECT_EQ(text(69), profit);
  EXPECT_EQ(text(70), cash_on_cash);
  // A handler that read the unreadable text in Edit68 would have reported it, so an empty report
  // shows that the text was not read.
  EXPECT_EQ(take_reports(), "");
}

}  // namespace
