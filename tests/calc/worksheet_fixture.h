// Helpers shared by the calculation tests: a fresh worksheet (the one
// worksheet-replay starts from) and whole properties to type into it.
#pragma once

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cells.h"
#include "replay.h"

namespace calc_test {

struct Input {
  int cell;
  const char* text;
};

// Row 1 of the traced keystroke without its units, Step 2's repairs, and
// Steps 4 and 5: the inputs typed before 4 is typed into Edit1.
inline constexpr std::array<Input, 8> kTraceInputs = {{
    {3, "50"}, {5, "1000"}, {2, "5"}, {10, "100"},
    {61, "8"}, {64, "100000"}, {65, "10"}, {66, "240"},
}};

// A whole property: four rows, eight expenses, other income, rate and loan.
inline constexpr std::array<Input, 25> kWholeProperty = {{
    {1, "4"},   {3, "50"},  {5, "1000"},  {2, "5"},
    {12, "6"},  {16, "65"}, {24, "1250"}, {40, "4"},
    {13, "3"},  {17, "80"}, {25, "1500"}, {41, "3.5"},
    {14, "2"},  {18, "95"}, {26, "1800"}, {42, "6"},
    {10, "100"}, {19, "50.5"}, {27, "220"}, {31, "80"},
    {43, "60"}, {51, "120"}, {52, "35"}, {53, "15"},
    {57, "2400"},
}};
inline constexpr std::array<Input, 4> kLoanInputs = {{
    {61, "7.5"}, {64, "150000"}, {65, "5.25"}, {66, "300"},
}};

// A fresh worksheet whose reports are collected.
class Worksheet : public testing::Test {
 protected:
  template <std::size_t N>
  void type_all(const std::array<Input, N>& inputs) {
    for (const Input& input : inputs) ASSERT_TRUE(player_.type(input.cell, input.text));
  }
  const std::string& text(int cell) { return player_.sheet().text(cell); }
  std::array<std::string, engine::kLastCell + 1> texts() {
    std::array<std::string, engine::kLastCell + 1> all;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) all[cell] = text(cell);
    return all;
  }
  // The cells that are not empty, with their texts.
  std::map<int, std::string> filled() {
    std::map<int, std::string> cells;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      if (!text(cell).empty()) cells[cell] = text(cell);
    }
    return cells;
  }
  // Everything reported so far, and forgets it.
  std::string take_reports() {
    std::string reports = out_.str();
    out_.str({});
    return reports;
  }

  std::ostringstream out_;
  replay::Player player_{out_};
};

}  // namespace calc_test
