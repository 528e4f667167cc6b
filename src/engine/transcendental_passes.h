// The passes of the logarithm's and the exponential's correctly rounded
// steps (transcendental.cpp), apart for the tests, the fuzz harness and the
// oracle comparison: each pass works at one width and gives nothing where
// that width cannot settle the last bit. Not for use by the worksheet.
#pragma once

#include <optional>
#include <span>

#include "engine/xfloat.h"

namespace engine::transcendental_passes {

// The widths of the passes, in 64-bit words: the first pass, then each
// wider one in turn. No argument is expected to get past the last
// (transcendental.cpp says why); one that did would fail as an invalid
// operation.
inline constexpr int kWidths[] = {2, 4, 8, 16, 32};

// One pass at `words` (2, 4, 8, 16 or 32) 64-bit words, for the
// arguments of y_log2_x and two_to_the_f_minus_one whose result is not
// exact (x not a power of two, y not zero; f not 0). Other widths give
// nothing.
std::optional<ext> y_log2_x_pass(int words, ext y, ext x);
std::optional<ext> two_to_the_f_minus_one_pass(int words, ext f);

// The steps with the passes of `widths` in turn; an invalid operation
// failure where none settles the last bit.
ext y_log2_x_within(std::span<const int> widths, ext y, ext x);
ext two_to_the_f_minus_one_within(std::span<const int> widths, ext f);

}  // namespace engine::transcendental_passes
