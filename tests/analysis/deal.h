// A deal for the analysis' tests: the cells it reads, its inputs, the
// separator.
#pragma once

#include <map>
#include <string>

#include "analysis/analysis.h"

namespace analysis_test {

struct Deal {
  std::map<int, std::string> cells;  // 39 for Edit39; the others are empty
  analysis::Inputs inputs;
  std::string separator = ".";

  analysis::Result run(bool schedule = false) const {
    analysis::Options options;
    options.schedule = schedule;
    return analysis::analyse(
        [this](int cell) -> std::string_view {
          const auto it = cells.find(cell);
          return it == cells.end() ? std::string_view() : std::string_view(it->second);
        },
        inputs, separator, options);
  }
};

}  // namespace analysis_test
