// One keystroke traced through all six steps: 4 typed into an empty Edit1
// with the rest of row 1, the repairs, the rate and the loan inputs entered.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tools/replay.h"
#include "tests/calc/worksheet_fixture.h"

namespace {

using calc_test::kTraceInputs;

using Write = std::pair<int, std::string>;

// Every text change of the keystroke, in order, starting with the typed
// text itself. Step 2's units total runs
// Steps 3 to 6 on a price of -5000; the monthly rent runs them again on
// 565000, and the nested run of Edit68Change writes interim figures from
// the previous payback per year (-12159) before RecalcLoan writes Edit71
// and overwrites them.
const std::vector<Write> kTracedWrites = {
    {1, "4"},        {4, "200"},    {23, "200"},   {15, "4"},     {55, "400"},     {58, "400"},    {59, "-400"},
    {60, "-400"},    {62, "-5000"}, {63, "-5000"}, {67, "-1013"}, {68, "-243185"}, {71, "-12159"}, {69, "11759"},
    {70, "11.75"},   {11, "4000"},  {35, "4000"},  {39, "48000"}, {7, "48000"},    {8, "45600"},   {9, "228"},
    {47, "45600"},   {56, "45600"}, {59, "45200"}, {60, "45200"}, {62, "565000"},  {63, "565000"}, {67, "4487"},
    {68, "1076964"}, {69, "57359"}, {70, "57.35"}, {71, "53848"}, {69, "-8648"},   {70, "-8.64"},
};

class TracedKeystroke : public calc_test::Worksheet {};

TEST_F(TracedKeystroke, WritesEveryFigureInRippleOrder) {
  type_all(kTraceInputs);
  EXPECT_EQ(take_reports(), "");
  EXPECT_EQ(text(63), "0");
  EXPECT_EQ(text(71), "");
  std::vector<Write> writes;
  player_.sheet().set_observer([&](int cell, const std::string& t) { writes.emplace_back(cell, t); });
  player_.type(1, "4");
  EXPECT_EQ(writes, kTracedWrites);
  EXPECT_EQ(take_reports(), "");
  EXPECT_EQ(text(54), "100");
  EXPECT_EQ(text(6), "12000");
}

// The replay script that the tools use gives the trace's final texts.
TEST(TracedKeystrokeScript, ReplaysToTheTracedFigures) {
  std::ifstream script(std::filesystem::path(BRACKWOOD_TEST_DATA) / "calc" / "traced_keystroke.replay");
  ASSERT_TRUE(script);
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(replay::play(script, out, err), 0) << err.str();
  std::map<std::string, std::string> dump;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    ASSERT_FALSE(line.starts_with("!")) << line;
    const auto equals = line.find('=');
    dump[line.substr(0, equals)] = line.substr(equals + 1);
  }
  ASSERT_EQ(dump.size(), 71u);
  const std::map<std::string, std::string> expected = {
      {"Edit4", "200"},    {"Edit23", "200"},    {"Edit15", "4"},      {"Edit54", "100"},   {"Edit55", "400"},
      {"Edit58", "400"},   {"Edit11", "4000"},   {"Edit35", "4000"},   {"Edit39", "48000"}, {"Edit7", "48000"},
      {"Edit8", "45600"},  {"Edit9", "228"},     {"Edit47", "45600"},  {"Edit56", "45600"}, {"Edit59", "45200"},
      {"Edit60", "45200"}, {"Edit62", "565000"}, {"Edit63", "565000"}, {"Edit67", "4487"},  {"Edit68", "1076964"},
      {"Edit71", "53848"}, {"Edit69", "-8648"},  {"Edit70", "-8.64"},
  };
  for (const auto& [cell, value] : expected) EXPECT_EQ(dump[cell], value) << cell;
}

}  // namespace
