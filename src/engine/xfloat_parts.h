// The engine's own view of an extended value's parts, shared by the IEEE
// operations (xfloat.cpp) and the logarithm and exponential
// (transcendental.cpp). Not for use outside src/engine.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/xfloat.h"

namespace engine::xfloat_detail {

inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// A finite non-zero value as (-1)^negative m 2^exp2 with bit 63 of m set.
struct Unpacked {
  bool negative;
  int exp2;
  std::uint64_t m;
};

inline Unpacked unpack(ext v) {
  Unpacked p{v.negative(), 0, v.significand()};
  // A denormal's significand stands for multiples of 2^-16445, as that of
  // an extended value with biased exponent 1.
  const int biased = v.biased_exponent() == 0 ? 1 : static_cast<int>(v.biased_exponent());
  p.exp2 = biased - 16383 - 63;
  const int shift = std::countl_zero(p.m);
  p.m <<= shift;
  p.exp2 -= shift;
  return p;
}

// The same extended value to the last bit (NaNs and zeros by their bits).
inline bool same_bits(ext a, ext b) {
  return a.negative() == b.negative() && a.biased_exponent() == b.biased_exponent() &&
         a.significand() == b.significand();
}

}  // namespace engine::xfloat_detail
