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
#include "tests/fixtures/sample_property.h"
#include "tools/replay.h"

namespace calc_test {

using sample::Input;
using sample::kTraceInputs;
using sample::kWholeProperty;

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
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell)
      all[static_cast<std::size_t>(cell)] = text(cell);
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
