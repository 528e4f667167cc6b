// The extended values next to a given one, for the oracles and the tests
// that draw arguments at the edges.
#pragma once

#include <cstdint>

#include "engine/xfloat.h"

namespace oracle {

// The neighbour of v by `steps` units in the last place, counted along
// the extended values of v's sign (denormals included); v itself where
// that would leave the finite range or cross zero.
inline engine::ext neighbour(engine::ext v, int steps) {
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  const unsigned biased = v.biased_exponent();
  unsigned __int128 ordinal =
      biased == 0 ? v.significand() : (static_cast<unsigned __int128>(biased - 1) << 63) + v.significand();
  if (steps < 0 && ordinal < static_cast<unsigned>(-steps)) return v;
  ordinal = steps < 0 ? ordinal - static_cast<unsigned>(-steps) : ordinal + static_cast<unsigned>(steps);
  const auto new_biased = static_cast<unsigned>(ordinal >> 63);  // 0 for a denormal
  const std::uint64_t m = static_cast<std::uint64_t>(ordinal) & ~kIntegerBit;
  if (new_biased > 0x7FFE) return v;
  if (new_biased == 0) return engine::ext::from_fields(v.negative(), 0, m);
  return engine::ext::from_fields(v.negative(), new_biased, m | kIntegerBit);
}

}  // namespace oracle
