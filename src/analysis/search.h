// The smallest integer at which a predicate turns true. Not for use
// outside src/analysis.
#pragma once

#include <cstdint>

namespace analysis {

// The smallest x with pred(x), pred false below it and true from it on,
// searched from `guess` outward and then by halving.
template <class Pred>
std::int64_t smallest_true(std::int64_t guess, Pred pred) {
  std::int64_t lo, hi, step = 1;
  if (pred(guess)) {
    hi = guess;
    lo = hi - step;
    while (pred(lo)) {
      hi = lo;
      step *= 2;
      lo = hi - step;
    }
  } else {
    lo = guess;
    hi = lo + step;
    while (!pred(hi)) {
      lo = hi;
      step *= 2;
      hi = lo + step;
    }
  }
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (pred(mid) ? hi : lo) = mid;
  }
  return hi;
}

}  // namespace analysis
