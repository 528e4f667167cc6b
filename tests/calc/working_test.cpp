// The working that the worksheet keeps of each figure (engine/working.h):
// where operands come from, what a typed, copied or left-behind cell says,
// and that keeping it changes no figure. tests/working/replay_working.py
// replays the steps themselves.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/cells.h"
#include "engine/working.h"
#include "tools/replay.h"

namespace {

using engine::working::Op;
using engine::working::Source;
using engine::working::Working;

struct Sheet {
  std::ostringstream out;
  replay::Player player{out};
  Sheet() { player.sheet().keep_working(); }
  void type(int cell, const char* text) { player.type(cell, text); }
  const Working& of(int cell) { return player.sheet().working()->of(cell); }
};

// A step's operand as the cell it was read from (0: not a read).
int read_cell(const Working& w, const engine::working::Operand& o) {
  if (o.step == 0) return 0;
  const engine::working::Step& s = w.steps[o.step - 1];
  if (s.op == Op::Double) return read_cell(w, s.a);
  return s.op == Op::Number ? s.cell : 0;
}

// A deposit equal to the loan amount: the principal's two equal operands
// still name their own cells.
TEST(Working, OperandsNameTheirCellsWhenTheirValuesAreEqual) {
  Sheet s;
  s.type(63, "565000");
  s.type(64, "565000");
  s.type(65, "10");
  s.type(66, "240");
  const Working& w = s.of(67);
  ASSERT_EQ(w.source, Source::Number);
  EXPECT_EQ(w.text, "0");
  const auto principal =
      std::find_if(w.steps.begin(), w.steps.end(), [](const auto& step) { return step.op == Op::Sub; });
  ASSERT_NE(principal, w.steps.end());
  EXPECT_EQ(read_cell(w, principal->a), 63);
  EXPECT_EQ(read_cell(w, principal->b), 64);
  EXPECT_EQ(w.trigger, 66);
}

TEST(Working, TypedCopiedAndClearedCellsSaySo) {
  Sheet s;
  s.type(61, "8");
  s.type(57, "45200");
  EXPECT_EQ(s.of(61).source, Source::Typed);
  EXPECT_EQ(s.of(60).source, Source::Copy);
  EXPECT_EQ(s.of(60).copied_from, 59);
  EXPECT_EQ(s.of(62).text, "565000");
  EXPECT_EQ(s.of(62).steps.back().op, Op::Truncate);
  EXPECT_EQ(s.of(62).value.step, s.of(62).steps.size());
  s.player.reset();
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell)
    EXPECT_EQ(s.of(cell).source, Source::Cleared) << cell;
}

// A text that does not read stops the run: the price and what follows from
// it keep the earlier run's texts and say which failure stopped it, until
// a run from that cell ends normally.
TEST(Working, CellsLeftByAFailingRunNameTheFailure) {
  Sheet s;
  s.type(57, "45200");
  s.type(61, "8");
  s.type(61, "x");
  for (int cell : {62, 63}) {
    ASSERT_TRUE(s.of(cell).stop.has_value()) << cell;
    EXPECT_EQ(s.of(cell).stop->failure, "'8x' is not a valid floating point value.");
    EXPECT_EQ(s.of(cell).stop->trigger, 61);
  }
  EXPECT_FALSE(s.of(60).stop.has_value());  // it does not read the rate
  std::string text = replay::explained(s.player.sheet(), 62, false);
  EXPECT_NE(text.find("stopped with \"'8x' is not a valid floating point value.\""), std::string::npos) << text;
  s.player.back(61, 1);
  EXPECT_FALSE(s.of(62).stop.has_value());
  EXPECT_FALSE(s.of(63).stop.has_value());
}

// The case tables, played with and without the working kept, print the same
// reports and leave the same texts.
TEST(Working, KeepingItChangesNoFigure) {
  for (const auto& entry : std::filesystem::directory_iterator(BRACKWOOD_TEST_DATA "/calc")) {
    if (entry.path().extension() != ".cases") continue;
    std::ostringstream plain_out, kept_out;
    replay::Player plain(plain_out), kept(kept_out);
    kept.sheet().keep_working();
    std::ifstream file(entry.path());
    std::string line;
    while (std::getline(file, line)) {
      if (line.starts_with("===")) {
        plain.reset();
        kept.reset();
        continue;
      }
      if (line.starts_with("!") || (line.starts_with("Edit") && line.find('=') != std::string::npos)) continue;
      plain.run_line(line);
      kept.run_line(line);
      ASSERT_EQ(plain.sheet().texts(), kept.sheet().texts()) << entry.path() << ": " << line;
    }
    EXPECT_EQ(plain_out.str(), kept_out.str()) << entry.path();
  }
}

}  // namespace
