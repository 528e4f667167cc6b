// The IRR of a hold's flows (analysis.h: IRR). Not for use outside
// src/analysis and its tests.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace analysis {

enum class IrrKind { defined, no_single, above };

struct Irr {
  IrrKind kind = IrrKind::defined;
  std::int64_t hundredths = 0;  // the rate in % x 100
};

// The IRR of the flows f (f[0] = -K < 0, each within the bound), correctly
// rounded to 0.01 %; `guess` is a place to start the search (the previous
// year's rate).
Irr irr(const std::vector<std::int64_t>& flows, std::optional<std::int64_t> guess);

}  // namespace analysis
