// Extended-precision arithmetic of the worksheet, with its failures.
//
// Every figure is computed in the 80-bit extended binary format: a sign, a
// 15-bit exponent with bias 16383 and a 64-bit significand with an explicit
// integer bit, denormals and signed zero. `ext` is that format as a value
// type, and every operation is done in software with integer arithmetic, so
// the figures are a property of this code and the same on every processor:
// nothing here reads or depends on a floating-point control word or flags.
//
// Every arithmetic result is rounded to extended, to nearest with ties to
// even (results too small become denormal or zero, like a masked underflow).
// The operators (+ - * / on ext) give IEEE results without failing (an
// infinity where a result overflows): reading and writing a number use
// them. The worksheet's calculations use the functions below, which detect
// their failures from the values (a zero divisor, an overflowing result,
// the sign of a logarithm's argument):
//
//   division by zero   a non-zero value divided by zero; ln of zero
//   invalid operation  zero divided by zero; ln of a negative value
//   overflow           a result beyond the extended range; rounding to a
//                      double beyond the double range; exp beyond extended
//
// Each failure is thrown as engine::Failure (engine/failure.h).
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <limits>

#include "engine/bits.h"

namespace engine {

// Conversions from and to double work on its bits.
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");

class ext {
 public:
  constexpr ext() noexcept = default;  // +0

  // Exact conversions. The worksheet relies on these being implicit.
  constexpr ext(std::int32_t v) noexcept;
  constexpr ext(double v) noexcept;
  // The nearest extended value, ties to even: exact for every extended value
  // wherever long double is the x87 format or binary128 (which hold all of
  // them); for literals in tests and tables.
  constexpr ext(long double v) noexcept;

  // Exact: every 64-bit integer fits the significand.
  static constexpr ext from_integer(std::int64_t v) noexcept;
  static constexpr ext from_unsigned(std::uint64_t v) noexcept;

  // The value with these fields, as the format stores them.
  static constexpr ext from_fields(bool negative, unsigned biased_exponent, std::uint64_t significand) noexcept {
    ext v;
    v.significand_ = significand;
    v.sign_exponent_ = static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | (biased_exponent & 0x7FFFu));
    return v;
  }

  constexpr bool negative() const noexcept { return (sign_exponent_ & 0x8000u) != 0; }
  constexpr unsigned biased_exponent() const noexcept { return sign_exponent_ & 0x7FFFu; }
  constexpr std::uint64_t significand() const noexcept { return significand_; }

  constexpr bool is_zero() const noexcept { return biased_exponent() == 0 && significand_ == 0; }
  constexpr bool is_finite() const noexcept { return biased_exponent() != 0x7FFF; }
  constexpr bool is_nan() const noexcept { return !is_finite() && (significand_ << 1) != 0; }
  constexpr bool is_infinite() const noexcept { return !is_finite() && (significand_ << 1) == 0; }

  constexpr ext operator-() const noexcept { return from_fields(!negative(), biased_exponent(), significand_); }

  // Which step of a working (engine/working.h) gave this value: 0 for a
  // constant, and for every value while nothing records. It is no part of
  // the value: comparisons, the operations and conversions ignore it, and
  // their results carry 0 unless a recorder numbers them.
  constexpr std::uint32_t origin() const noexcept { return origin_; }
  constexpr ext with_origin(std::uint32_t origin) const noexcept {
    ext v = *this;
    v.origin_ = origin;
    return v;
  }

 private:
  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
  std::uint32_t origin_ = 0;  // in what would be padding: ext stays 16 bytes
};

// IEEE operations rounded to extended, without failures.
ext operator+(ext a, ext b) noexcept;
ext operator-(ext a, ext b) noexcept;
ext operator*(ext a, ext b) noexcept;
ext operator/(ext a, ext b) noexcept;

// Numeric comparisons: -0 equals +0; a NaN is unordered.
constexpr bool operator==(ext a, ext b) noexcept;
constexpr std::partial_ordering operator<=>(ext a, ext b) noexcept;

constexpr ext abs(ext v) noexcept { return ext::from_fields(false, v.biased_exponent(), v.significand()); }

// The nearest double, ties to even, without failure (an infinity beyond the
// double range).
double nearest_double(ext v) noexcept;

// The four operations of the worksheet, each result rounded to extended.
ext add(ext a, ext b);
ext sub(ext a, ext b);
ext mul(ext a, ext b);
ext div(ext a, ext b);

// A value of the worksheet rounded to a double ("as a double"): that double,
// and the step of the working that gave it (as ext's origin). Every use of
// it in arithmetic converts it to extended, exactly.
class Double {
 public:
  constexpr Double(std::int32_t v) noexcept : value_(v) {}  // a constant, such as a sum's start
  Double(double) = delete;                                  // only as_double makes one from a double
  constexpr operator double() const noexcept { return value_; }
  constexpr operator ext() const noexcept { return ext(value_).with_origin(origin_); }

 private:
  constexpr Double(double value, std::uint32_t origin) noexcept : value_(value), origin_(origin) {}
  friend Double as_double(ext v);
  double value_;
  std::uint32_t origin_ = 0;
};

// The nearest double, ties to even ("as a double"). A rounded magnitude
// beyond the largest finite double is an overflow failure; a value too small
// becomes a denormal double or zero without failure.
Double as_double(ext v);

// Drops the fraction, toward zero; exact. -0.5 gives a negative zero.
ext truncate(ext v);

// Nearest integer, ties to even, as an extended value; exact. -0.3 gives a
// negative zero.
ext nearest_integer(ext v);

// Natural logarithm: ln 2 x log2 v with ln 2 the extended constant nearest
// to it, the product y log2 v correctly rounded to extended (one rounding).
ext ln(ext v);

// Exponential: 2^(v log2 e) in four steps, with log2 e the extended constant
// nearest to it: t = v log2 e rounded; i = t to the nearest integer (ties to
// even), f = t - i; r = (2^f - 1) + 1, with 2^f - 1 correctly rounded to
// extended; the result r 2^i. Overflow failure beyond the extended range,
// and also when v log2 e itself is beyond it (|v| above about 8.2E4931, of
// either sign: that multiplication overflows); denormal or 0 when too small.
ext exp(ext v);

// The two steps of ln and exp that are not rational operations, each
// correctly rounded to extended (to nearest, ties to even: the extended value
// nearest to the exact result), so that every processor gives the same last
// bit (transcendental.cpp says how): y log2 x for finite y and finite x > 0,
// and 2^f - 1 for |f| <= 1. Outside those domains they give a NaN; ln and
// exp never call them there. A result the widest pass could not settle, which
// no argument is expected to give, is an invalid operation failure.
ext y_log2_x(ext y, ext x);
ext two_to_the_f_minus_one(ext f);

// The extended constants nearest to ln 2 and log2 e.
inline constexpr ext kLn2 = ext::from_fields(false, 0x3FFE, 0xB17217F7D1CF79ACULL);
inline constexpr ext kLog2E = ext::from_fields(false, 0x3FFF, 0xB8AA3B295C17F0BCULL);

// ---------------------------------------------------------------------------
// Implementation of the constexpr members.

namespace xfloat_detail {

using u128 = unsigned __int128;

constexpr int leading_zeros(u128 v) noexcept {
  auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

// v >> n, with a 1 in the lowest bit when any bit shifted out was 1.
constexpr u128 shift_right_sticky(u128 v, int n) noexcept {
  if (n <= 0) return v;
  if (n >= 128) return v != 0 ? 1 : 0;
  u128 lost = v & ((u128{1} << n) - 1);
  return (v >> n) | (lost != 0 ? 1 : 0);
}

// (-1)^negative x sig x 2^exp2 rounded to extended, to nearest with ties to
// even; denormal or zero below the normal range, infinite above it.
constexpr ext round_to_extended(bool negative, int exp2, u128 sig) noexcept {
  if (sig == 0) return ext::from_fields(negative, 0, 0);
  const int shift = leading_zeros(sig);
  sig <<= shift;
  exp2 -= shift;
  // Bit 127 of sig is now the integer bit of a normal result.
  int biased = exp2 + 127 + 16383;
  if (biased >= 0x7FFF) return ext::from_fields(negative, 0x7FFF, std::uint64_t{1} << 63);
  if (biased <= 0) {
    // Denormal: the significand's last bit stands for 2^-16445.
    sig = shift_right_sticky(sig, 1 - biased);
    biased = 0;
  }
  auto m = static_cast<std::uint64_t>(sig >> 64);
  const auto rest = static_cast<std::uint64_t>(sig);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  if (rest > kHalf || (rest == kHalf && (m & 1) != 0)) {
    ++m;
    if (m == 0) {  // carried out of the significand
      m = kHalf;
      ++biased;
      if (biased >= 0x7FFF) return ext::from_fields(negative, 0x7FFF, kHalf);
    } else if (biased == 0 && (m & kHalf) != 0) {
      biased = 1;  // a denormal rounded up to the smallest normal
    }
  }
  return ext::from_fields(negative, static_cast<unsigned>(biased), m);
}

}  // namespace xfloat_detail

constexpr ext::ext(std::int32_t v) noexcept : ext(from_integer(v)) {}

constexpr ext ext::from_integer(std::int64_t v) noexcept {
  const bool neg = v < 0;
  const std::uint64_t magnitude = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  ext r = from_unsigned(magnitude);
  return neg ? -r : r;
}

constexpr ext ext::from_unsigned(std::uint64_t v) noexcept { return xfloat_detail::round_to_extended(false, 0, v); }

constexpr ext::ext(double v) noexcept {
  const auto bits = engine::bit_cast<std::uint64_t>(v);
  const bool neg = (bits >> 63) != 0;
  const auto exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0x7FF) {
    // Infinity, or a NaN with its payload kept and made quiet.
    *this = from_fields(neg, 0x7FFF,
                        (std::uint64_t{1} << 63) | (fraction << 11) | (fraction != 0 ? std::uint64_t{1} << 62 : 0));
    return;
  }
  if (exponent == 0) {
    *this = xfloat_detail::round_to_extended(neg, -1074, fraction);
    return;
  }
  *this = xfloat_detail::round_to_extended(neg, exponent - 1075, fraction | (std::uint64_t{1} << 52));
}

constexpr ext::ext(long double v) noexcept {
  if (v != v) {
    *this = from_fields(false, 0x7FFF, 0xC000000000000000ULL);
    return;
  }
  const bool neg = __builtin_copysignl(1.0L, v) < 0;  // -0 too, in a constant expression in GCC and Clang
  long double a = neg ? -v : v;
  if (a == 0) {
    *this = from_fields(neg, 0, 0);
    return;
  }
  if (a > std::numeric_limits<long double>::max()) {
    *this = from_fields(neg, 0x7FFF, std::uint64_t{1} << 63);
    return;
  }
  // Bring a into [2^63, 2^64) by exact powers of two.
  int exp2 = 0;
  while (a >= 0x1p64L) {
    a *= 0x1p-64L;
    exp2 += 64;
  }
  while (a < 0x1p63L) {
    if (a < 0x1p-1L) {
      a *= 0x1p64L;
      exp2 -= 64;
    } else {
      a *= 2;
      exp2 -= 1;
    }
  }
  while (a >= 0x1p64L) {
    a *= 0.5L;
    exp2 += 1;
  }
  // To an unsigned integer, truncated; through values below 2^63, which
  // every compiler's constant folding converts alike.
  auto to_unsigned = [](long double x) {
    if (x < 0x1p63L) return static_cast<std::uint64_t>(x);
    return static_cast<std::uint64_t>(x - 0x1p63L) | (std::uint64_t{1} << 63);
  };
  const std::uint64_t whole = to_unsigned(a);
  const long double fraction = a - static_cast<long double>(whole);  // exact
  // The fraction's bits below the integer ones, 64 of them and a sticky bit.
  const long double scaled = fraction * 0x1p64L;
  const std::uint64_t below = to_unsigned(scaled);
  const bool sticky = scaled != static_cast<long double>(below);
  // whole + below 2^-64 as a 128-bit significand with its sticky bit.
  const xfloat_detail::u128 sig =
      (xfloat_detail::u128{whole} << 63) | (below >> 1) | ((below & 1) != 0 || sticky ? 1 : 0);
  *this = xfloat_detail::round_to_extended(neg, exp2 - 63, sig);
}

constexpr bool operator==(ext a, ext b) noexcept {
  if (a.is_nan() || b.is_nan()) return false;
  if (a.is_zero() && b.is_zero()) return true;
  return a.negative() == b.negative() && a.biased_exponent() == b.biased_exponent() &&
         a.significand() == b.significand();
}

constexpr std::partial_ordering operator<=>(ext a, ext b) noexcept {
  if (a.is_nan() || b.is_nan()) return std::partial_ordering::unordered;
  if (a.is_zero() && b.is_zero()) return std::partial_ordering::equivalent;
  if (a.negative() != b.negative()) return a.negative() ? std::partial_ordering::less : std::partial_ordering::greater;
  // Same sign: the magnitudes order as (biased exponent, significand).
  std::partial_ordering magnitude = std::partial_ordering::equivalent;
  if (a.biased_exponent() != b.biased_exponent()) {
    magnitude =
        a.biased_exponent() < b.biased_exponent() ? std::partial_ordering::less : std::partial_ordering::greater;
  } else if (a.significand() != b.significand()) {
    magnitude = a.significand() < b.significand() ? std::partial_ordering::less : std::partial_ordering::greater;
  }
  return a.negative() ? 0 <=> magnitude : magnitude;
}

}  // namespace engine

template <>
class std::numeric_limits<engine::ext> {
 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_denorm_loss = false;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
  static constexpr bool is_iec559 = true;
  static constexpr int digits = 64;
  static constexpr int radix = 2;
  static constexpr int min_exponent = -16381;
  static constexpr int max_exponent = 16384;
  static constexpr engine::ext min() noexcept { return engine::ext::from_fields(false, 1, 1ULL << 63); }
  static constexpr engine::ext max() noexcept { return engine::ext::from_fields(false, 0x7FFE, ~0ULL); }
  static constexpr engine::ext lowest() noexcept { return -max(); }
  static constexpr engine::ext denorm_min() noexcept { return engine::ext::from_fields(false, 0, 1); }
  static constexpr engine::ext infinity() noexcept { return engine::ext::from_fields(false, 0x7FFF, 1ULL << 63); }
  static constexpr engine::ext quiet_NaN() noexcept {
    return engine::ext::from_fields(false, 0x7FFF, 0xC000000000000000ULL);
  }
};
