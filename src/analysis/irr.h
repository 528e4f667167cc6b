// The IRRs of a hold's flows (analysis.h: IRR): every rate r > -1 at which
// the net present value is 0, counted exactly, each correctly rounded to
// 0.01 %. Not for use outside src/analysis and its tests.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace analysis {

// A root above 1000.00 %, in Irrs::roots.
inline constexpr std::int64_t kAbove = std::numeric_limits<std::int64_t>::max();

struct Irrs {
  // Why there is none, where there is none.
  enum class None { no, never_positive, never_negative, never_zero };
  None none = None::no;
  // Each distinct root's rate in % x 100, correctly rounded, ascending;
  // kAbove for a root above 1000.00 %.
  std::vector<std::int64_t> roots;
};

// The IRRs of the flows f_0 .. f_t (f_0 != 0, each within twice the
// bound): the rates r > -1 with sum f_u / (1 + r)^u = 0. `guess` is a
// place to start the search of a single root (the previous year's rate).
Irrs irrs(const std::vector<std::int64_t>& flows, std::optional<std::int64_t> guess);

}  // namespace analysis
