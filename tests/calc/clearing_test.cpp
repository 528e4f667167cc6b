// Clearing the sheet: one pass of ClearAllCells lets later handlers refill a
// few earlier cells with "0"; two passes, as start-up and reset run it,
// leave all 71 cells empty from any state.
#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/application.h"
#include "engine/cells.h"
#include "engine/sheet.h"
#include "tests/calc/worksheet_fixture.h"

namespace {

using calc_test::kWholeProperty;

class Clearing : public calc_test::Worksheet {};

TEST_F(Clearing, OnePassLeavesZeroInUnitsTotalAndRowOnePotentialAndYearlyRent) {
  type_all(kWholeProperty);
  ASSERT_EQ(take_reports(), "");
  ASSERT_FALSE(text(70).empty());
  player_.sheet().ClearAllCells();
  const std::map<int, std::string> zeros = {{7, "0"}, {8, "0"}, {15, "0"}};
  EXPECT_EQ(filled(), zeros);
  player_.sheet().ClearAllCells();
  EXPECT_EQ(filled(), (std::map<int, std::string>{}));
  EXPECT_EQ(take_reports(), "");
}

// Start-up clears the layout's texts (each cell its own number) before the
// window is shown, where a failure would not be contained.
TEST(ClearingAtStartUp, TwoPassesOverTheLayoutTextsFailNowhere) {
  calc::Application application;
  const engine::Sheet& sheet = application.sheet();
  ASSERT_EQ(sheet.text(66), "66");
  ASSERT_NO_THROW(application.start());
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
    EXPECT_EQ(sheet.text(cell), "") << "Edit" << cell;
  }
}

// Texts that pass guards, fail to read, overflow or divide by zero.
constexpr std::array<const char*, 18> kTexts = {
    "",      "0",    "0.0", "00",    "4",      "50",  "-",     "abc", "1E600",
    "1E-20", "12.5", " 3",  "-1200", "100000", "2.5", "1E300", "-0",  "360",
};

class ClearingFromAnyState : public calc_test::Worksheet, public testing::WithParamInterface<int> {};

// Random edits by the user of every editable cell, reports allowed, then
// the reset command.
TEST_P(ClearingFromAnyState, ResetAfterRandomEditsEmptiesEveryCell) {
  std::mt19937 random(static_cast<unsigned>(GetParam()));
  std::uniform_int_distribution<int> cell(engine::kFirstCell, engine::kLastCell);
  std::uniform_int_distribution<std::size_t> pick(0, kTexts.size() - 1);
  for (int edit = 0; edit < 300; ++edit) player_.set(cell(random), kTexts[pick(random)]);
  ASSERT_FALSE(filled().empty());
  player_.reset();
  EXPECT_EQ(filled(), (std::map<int, std::string>{}));
}

// The same when any cell, also a result, holds any of the texts.
TEST_P(ClearingFromAnyState, ResetAfterRandomTextsInAnyCellEmptiesEveryCell) {
  std::mt19937 random(static_cast<unsigned>(GetParam()) + 1000u);
  std::uniform_int_distribution<int> cell(engine::kFirstCell, engine::kLastCell);
  std::uniform_int_distribution<std::size_t> pick(0, kTexts.size() - 1);
  for (int edit = 0; edit < 300; ++edit) player_.sheet().set_text(cell(random), kTexts[pick(random)]);
  ASSERT_FALSE(filled().empty());
  player_.reset();
  EXPECT_EQ(filled(), (std::map<int, std::string>{}));
}

// Start-up's state copied back is the state that reset reaches, and the
// same edits after either give the same texts and the same reports.
TEST_P(ClearingFromAnyState, RestoredStartStateIsWhatResetReaches) {
  struct Collector : engine::Reporter {
    void report(const std::string& text) override { reports.push_back(text); }
    std::vector<std::string> reports;
  };
  Collector reset_reports, restored_reports;
  calc::Application reset_one(reset_reports), restored_one(restored_reports);
  std::mt19937 random(static_cast<unsigned>(GetParam()) + 2000u);
  std::uniform_int_distribution<int> cell(engine::kFirstCell, engine::kLastCell);
  std::uniform_int_distribution<std::size_t> pick(0, kTexts.size() - 1);
  for (int round = 0; round < 3; ++round) {
    for (int edit = 0; edit < 100; ++edit) {
      const int c = cell(random);
      const char* text = kTexts[pick(random)];
      reset_one.sheet().user_edit(c, text);
      restored_one.sheet().user_edit(c, text);
    }
    ASSERT_EQ(reset_one.sheet().texts(), restored_one.sheet().texts());
    ASSERT_EQ(reset_reports.reports, restored_reports.reports);
    reset_one.reset();
    restored_one.restore_start_state();
    reset_reports.reports.clear();
    restored_reports.reports.clear();
    EXPECT_EQ(reset_one.sheet().texts(), restored_one.sheet().texts());
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ClearingFromAnyState, testing::Range(1, 41));

}  // namespace
