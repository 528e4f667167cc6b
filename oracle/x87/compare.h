// The software arithmetic against the x87 instructions, operation by
// operation, on operands from x87::Operands: x87-compare runs it for a
// count of rounds, the arithmetic fuzz harness once for each input.
#pragma once

#include <cstdint>
#include <string>

#include "oracle/x87/x87_oracle.h"

namespace x87 {

struct Tally {
  std::uint64_t exact = 0;       // comparisons that must agree bit for bit
  std::uint64_t mismatches = 0;  // of those, how many did not
  // The logarithm's y log2 x and the exponential's 2^f - 1, and the whole
  // exponential: how many, how many results the x87 gives differently from
  // the correctly rounded ones, and the largest difference in units in the
  // last place (which the x87's own accuracy keeps below 2).
  std::uint64_t log_steps = 0, log_differ = 0;
  std::uint64_t f2xm1_steps = 0, f2xm1_differ = 0;
  std::uint64_t exps = 0, exps_differ = 0;
  std::uint64_t largest_ulps = 0;
  std::string first_mismatch;
};

// One round of the exact operations: + - x / of two operands and the
// worksheet's failing forms of them, rounding to a double, truncation,
// nearest integer, comparisons and conversions.
void compare_exact(Operands& operands, Tally& tally);

// One round of the transcendental steps.
void compare_transcendental(Operands& operands, Tally& tally);

std::string summary(const Tally& tally);

}  // namespace x87
