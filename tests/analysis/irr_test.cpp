// The IRRs on their own: flows built from their roots in x = 1 / (1 + r),
// so that each case's roots are known exactly (p(x) = sum f_u x^u).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/irr.h"

namespace {

using analysis::Irrs;
using analysis::kAbove;

struct Row {
  const char* what;
  std::vector<std::int64_t> flows;
  std::vector<std::int64_t> roots;  // hundredths of %
  Irrs::None none = Irrs::None::no;
};

TEST(AnalysisIrrRoots, EveryRootCountedAndRounded) {
  const Row rows[] = {
      {"one sign change", {-4000, 2000, 4000}, {2808}},
      {"above 1000 %", {-100, 1200}, {kAbove}},
      {"a tie on a midpoint, away from zero", {-20000, 20001}, {1}},
      {"never positive", {-100, -5, 0, -3}, {}, Irrs::None::never_positive},
      {"never negative", {100, 5}, {}, Irrs::None::never_negative},
      // -(11x - 10)^2: a double root at 10 % exactly, touching zero.
      {"a double root", {-10000, 22000, -12100}, {1000}},
      // -(20001x - 20000)^2: a double root on the midpoint 0.005 %.
      {"a double root on a midpoint", {-400000000, 800040000, -400040001}, {1}},
      // Lorie and Savage's pump: 25 % and 400 %.
      {"two roots", {-1600, 10000, -10000}, {2500, 40000}},
      // (x - 2)(x - 1)(2x - 1): -50 %, 0 % and 100 %.
      {"three roots", {-2000, 7000, -7000, 2000}, {-5000, 0, 10000}},
      // (x - 1)(x^2 + 1): three sign changes, one root, at 0 %.
      {"three sign changes, one root", {-1000, 1000, -1000, 1000}, {0}},
      // -100 + 150x - 100x^2 stays below zero.
      {"two sign changes, no root", {-100, 150, -100}, {}, Irrs::None::never_zero},
      // -(20x - 1)(x - 1): 0 % and 1900 %.
      {"a root above 1000 % among several", {-1, 21, -20}, {0, kAbove}},
      // (x - 1)^2 (x - 2) negated... -(x^3 - 4x^2 + 5x - 2): 0 % twice, -50 %.
      {"a double and a single root", {2000, -5000, 4000, -1000}, {-5000, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Irrs r = analysis::irrs(row.flows, std::nullopt);
    EXPECT_EQ(r.roots, row.roots);
    EXPECT_EQ(r.none, row.none);
  }
}

}  // namespace
