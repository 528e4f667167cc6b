// The last argument and result of a pure function of one extended value.
// A keystroke recomputes the loan step more than once with the same
// interest and term, and the correctly rounded steps of the logarithm and
// the exponential cost far more than the rest of a handler; one entry per
// thread spares the repeats. Not for use outside src/engine.
#pragma once

#include "engine/xfloat.h"
#include "engine/xfloat_parts.h"

namespace engine::xfloat_detail {

struct LastResult {
  bool valid = false;
  ext argument;
  ext result;
  bool holds(ext v) const { return valid && same_bits(argument, v); }
  ext keep(ext v, ext r) {
    valid = true;
    argument = v;
    result = r;
    return r;
  }
};

}  // namespace engine::xfloat_detail
