// Extended arithmetic in software: the IEEE operations, conversions and
// roundings, with the worksheet's failures detected from the values.
//
// A finite non-zero operand is taken apart into its sign, an integer
// significand m (the integer bit at bit 63) and a power of two; each
// operation forms its exact result, or enough of it (a 128-bit significand
// whose lowest bit records whether anything non-zero was dropped), and
// xfloat_detail::round_to_extended rounds that once, to nearest with ties
// to even, giving a denormal or zero below the normal range and an infinity
// above it. The logarithm and the exponential are in transcendental.cpp.
#include "engine/xfloat.h"

#include <bit>
#include <cmath>
#include <utility>

#include "engine/bits.h"
#include "engine/failure.h"
#include "engine/working.h"
#include "engine/xfloat_parts.h"

namespace engine {

namespace {

using xfloat_detail::kIntegerBit;
using xfloat_detail::round_to_extended;
using xfloat_detail::shift_right_sticky;
using xfloat_detail::u128;
using xfloat_detail::unpack;
using xfloat_detail::Unpacked;

// The NaN that an operation without a defined result gives: negative, as
// the x87 format's default.
ext quiet_nan() { return ext::from_fields(true, 0x7FFF, 0xC000000000000000ULL); }
ext infinity(bool negative) { return ext::from_fields(negative, 0x7FFF, kIntegerBit); }

// A NaN operand gives that NaN (made quiet); of two, the one with the
// larger significand, as the x87 does.
ext propagate_nan(ext a, ext b) {
  ext n = a.is_nan() ? a : b;
  if (a.is_nan() && b.is_nan() && (b.significand() | (kIntegerBit >> 1)) > (a.significand() | (kIntegerBit >> 1))) {
    n = b;
  }
  return ext::from_fields(n.negative(), 0x7FFF, n.significand() | (kIntegerBit >> 1));
}

ext add_signed(ext a, ext b, bool b_negative) {
  if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
  if (a.is_infinite() || b.is_infinite()) {
    if (a.is_infinite() && b.is_infinite() && a.negative() != b_negative) return quiet_nan();
    return a.is_infinite() ? a : infinity(b_negative);
  }
  if (b.is_zero()) {
    // x + 0 = x; -0 + -0 = -0, and +0 for zeros of opposite signs.
    if (a.is_zero()) return ext::from_fields(a.negative() && b_negative, 0, 0);
    return a;
  }
  if (a.is_zero()) return ext::from_fields(b_negative, b.biased_exponent(), b.significand());

  Unpacked x = unpack(a);
  Unpacked y = unpack(b);
  y.negative = b_negative;
  if (x.exp2 < y.exp2 || (x.exp2 == y.exp2 && x.m < y.m)) std::swap(x, y);
  // |x| >= |y|. Both significands at bits 125..62, two bits of headroom for
  // a carry; y's bits that fall below bit 0 leave a sticky bit.
  const u128 big = u128{x.m} << 62;
  const u128 small = shift_right_sticky(u128{y.m} << 62, x.exp2 - y.exp2);
  if (x.negative == y.negative) return round_to_extended(x.negative, x.exp2 - 62, big + small);
  const u128 difference = big - small;
  if (difference == 0) return ext{};  // x - x = +0
  return round_to_extended(x.negative, x.exp2 - 62, difference);
}

}  // namespace

ext operator+(ext a, ext b) noexcept { return add_signed(a, b, b.negative()); }

ext operator-(ext a, ext b) noexcept { return add_signed(a, b, !b.negative()); }

ext operator*(ext a, ext b) noexcept {
  const bool negative = a.negative() != b.negative();
  if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
  if (a.is_infinite() || b.is_infinite()) {
    if (a.is_zero() || b.is_zero()) return quiet_nan();
    return infinity(negative);
  }
  if (a.is_zero() || b.is_zero()) return ext::from_fields(negative, 0, 0);
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  return round_to_extended(negative, x.exp2 + y.exp2, u128{x.m} * y.m);
}

ext operator/(ext a, ext b) noexcept {
  const bool negative = a.negative() != b.negative();
  if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
  if (a.is_infinite()) return b.is_infinite() ? quiet_nan() : infinity(negative);
  if (b.is_infinite()) return ext::from_fields(negative, 0, 0);
  if (b.is_zero()) return a.is_zero() ? quiet_nan() : infinity(negative);
  if (a.is_zero()) return ext::from_fields(negative, 0, 0);
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  // x.m 2^64 / y.m in two steps of 64 quotient bits each: q1 (65 bits at
  // most) and q2, then the remainder as a sticky bit.
  const u128 numerator = u128{x.m} << 64;
  const u128 q1 = numerator / y.m;
  const u128 r1 = numerator % y.m;
  const u128 q2 = (r1 << 64) / y.m;
  const u128 r2 = (r1 << 64) % y.m;
  // q1 2^64 + q2 shifted right by 2 so that it fits 128 bits.
  const u128 quotient = (q1 << 62) | (q2 >> 2) | (((q2 & 3) != 0 || r2 != 0) ? 1 : 0);
  return round_to_extended(negative, x.exp2 - y.exp2 - 126, quotient);
}

double nearest_double(ext v) noexcept {
  const std::uint64_t sign = v.negative() ? std::uint64_t{1} << 63 : 0;
  if (v.is_nan()) return engine::bit_cast<double>(sign | 0x7FF8000000000000ULL | ((v.significand() << 2) >> 13));
  if (v.is_infinite()) return engine::bit_cast<double>(sign | 0x7FF0000000000000ULL);
  if (v.is_zero()) return engine::bit_cast<double>(sign);
  const Unpacked p = unpack(v);
  // |v| = m 2^exp2 with 2^63 <= m < 2^64, so 2^e <= |v| < 2^(e+1).
  const int e = p.exp2 + 63;
  if (e > 1023) return engine::bit_cast<double>(sign | 0x7FF0000000000000ULL);
  // Keep 53 bits, fewer for a denormal double (below 2^-1022).
  const int drop = 11 + (e < -1022 ? -1022 - e : 0);
  const u128 shifted = shift_right_sticky(u128{p.m} << 64, drop);
  auto q = static_cast<std::uint64_t>(shifted >> 64);
  const auto rest = static_cast<std::uint64_t>(shifted);
  if (rest > kIntegerBit || (rest == kIntegerBit && (q & 1) != 0)) ++q;
  // q's integer bit lands on the lowest exponent bit, so a carry out of the
  // significand moves into the exponent, up to infinity.
  std::uint64_t bits;
  if (e < -1022) {
    bits = q;  // a denormal double, or the smallest normal after a carry
  } else {
    bits = (static_cast<std::uint64_t>(e + 1022) << 52) + q;
  }
  return engine::bit_cast<double>(sign | bits);
}

// Each of the worksheet's operations numbers its result as a step of the
// working when a handler run is being recorded (engine/working.h).
using working::Op;

ext add(ext a, ext b) {
  ext result = a + b;
  if (!result.is_finite() && a.is_finite() && b.is_finite()) throw_overflow();
  if (working::Recorder* r = working::active()) return r->operation(Op::Add, a, b, result);
  return result;
}

ext sub(ext a, ext b) {
  ext result = a - b;
  if (!result.is_finite() && a.is_finite() && b.is_finite()) throw_overflow();
  if (working::Recorder* r = working::active()) return r->operation(Op::Sub, a, b, result);
  return result;
}

ext mul(ext a, ext b) {
  ext result = a * b;
  if (!result.is_finite() && a.is_finite() && b.is_finite()) throw_overflow();
  if (working::Recorder* r = working::active()) return r->operation(Op::Mul, a, b, result);
  return result;
}

ext div(ext a, ext b) {
  if (b.is_zero()) {
    if (a.is_zero() || a.is_nan()) throw_invalid_operation();
    throw_division_by_zero();
  }
  ext result = a / b;
  if (!result.is_finite() && a.is_finite() && b.is_finite()) throw_overflow();
  if (working::Recorder* r = working::active()) return r->operation(Op::Div, a, b, result);
  return result;
}

Double as_double(ext v) {
  double result = nearest_double(v);
  if (v.is_finite() && std::isinf(result)) throw_overflow();
  if (working::Recorder* r = working::active()) return Double(result, r->rounded(v, result));
  return Double(result, 0);
}

namespace {

ext truncated(ext v) {
  if (!v.is_finite() || v.is_zero()) return v;
  const int e = static_cast<int>(v.biased_exponent()) - 16383;  // 2^e <= |v| for a normal v
  if (v.biased_exponent() == 0 || e < 0) return ext::from_fields(v.negative(), 0, 0);
  if (e >= 63) return v;
  const std::uint64_t fraction_bits = (std::uint64_t{1} << (63 - e)) - 1;
  return ext::from_fields(v.negative(), v.biased_exponent(), v.significand() & ~fraction_bits);
}

}  // namespace

ext truncate(ext v) {
  const ext result = truncated(v).with_origin(0);
  if (working::Recorder* r = working::active()) return r->operation(Op::Truncate, v, result);
  return result;
}

ext nearest_integer(ext v) {
  if (!v.is_finite() || v.is_zero()) return v;
  const int e = static_cast<int>(v.biased_exponent()) - 16383;
  if (e >= 63) return v;
  if (v.biased_exponent() == 0 || e < -1) return ext::from_fields(v.negative(), 0, 0);  // below 1/2
  // m 2^(e-63): the integer part and the rest, then ties to even.
  const int drop = 63 - e;  // 1..64
  const u128 m = v.significand();
  const u128 whole = m >> drop;
  const u128 rest = m & ((u128{1} << drop) - 1);
  const u128 half = u128{1} << (drop - 1);
  const u128 rounded = whole + ((rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0);
  return round_to_extended(v.negative(), 0, rounded);
}

}  // namespace engine
