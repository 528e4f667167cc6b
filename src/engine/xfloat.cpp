// Extended arithmetic in software, with failures detected from the values.
//
// A finite non-zero operand is taken apart into its sign, an integer
// significand m (the integer bit at bit 63) and a power of two; each
// operation forms its exact result, or enough of it (a 128-bit significand
// whose lowest bit records whether anything non-zero was dropped), and
// xfloat_detail::round_to_extended rounds that once, to nearest with ties
// to even, giving a denormal or zero below the normal range and an infinity
// above it.
//
// The logarithm and the exponential need two steps that are not rational
// operations: y log2 x and 2^f - 1. Each is computed correctly rounded to
// extended, so its last bit is the one that the exact value gives:
//
//   0. For the arguments the worksheet meets (x between 1 and 2, |f|
//      from 2^-33 to below 1/2), a first approximation in 128-bit fixed point
//      with a proven error bound (below, "The first pass") settles nearly
//      every case as step 2 does, with no MPFR at all; what it cannot
//      settle goes on to step 1.
//   1. An approximation A of the exact value R is computed with p bits
//      (p = 128 first) by the MPFR library's correctly rounded log2 and
//      exp2m1 (the library is loaded the first time a value gets here),
//      together with a bound d on |A - R|:
//        y log2 x:  T = log2 x rounded to p bits (|T - log2 x| <= 2^(e(T)-p-1),
//                   e(T) the exponent with 2^(e-1) <= |T| < 2^e), then
//                   A = y T exactly (p + 64 bits). As 1/2 <= y < 1 here,
//                   |A - R| = y |T - log2 x| < 2^(e(T)-p-1) <= 2^(e(A)-p), so
//                   d = 2^(e(A)-p+1) has a factor of two to spare.
//        2^f - 1:   A = exp2m1(f) rounded to p bits, |A - R| <= 2^(e(A)-p-1);
//                   d = 2^(e(A)-p).
//   2. R lies in [A - d, A + d] (the bounds themselves are rounded outward).
//      Rounding to extended is monotonic, so when both bounds round to the
//      same extended value, so does R: that is the result. Denormal results
//      are covered too, as round_to_extended rounds the bounds as it rounds
//      everything.
//   3. Otherwise R lies so close to a midpoint between two extended values
//      that p bits cannot tell the side (a hard case), and the steps repeat
//      with twice the bits. R is never a midpoint itself: log2 x is
//      irrational for every x > 0 that is not a power of two (those are done
//      exactly, y log2 x = y k), and 2^f - 1 is irrational for every
//      non-zero rational |f| <= 1 other than f = 1 and f = -1 (1 and -1/2,
//      exact, and found at once), so the doubling ends. It is bounded at 2^16 bits;
//      no argument comes near it (a value that close to a midpoint would be
//      a one in 2^65000 coincidence among 2^80 arguments), and if one did,
//      the nearest extended value to the last approximation is taken.
#include "engine/xfloat.h"

#include <dlfcn.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/failure.h"

namespace engine {

namespace {

using xfloat_detail::round_to_extended;
using xfloat_detail::shift_right_sticky;
using xfloat_detail::u128;

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// A finite non-zero value as (-1)^negative m 2^exp2 with bit 63 of m set.
struct Unpacked {
  bool negative;
  int exp2;
  std::uint64_t m;
};

Unpacked unpack(ext v) {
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
bool same_bits(ext a, ext b) {
  return a.negative() == b.negative() && a.biased_exponent() == b.biased_exponent() &&
         a.significand() == b.significand();
}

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
  if (v.is_nan()) return std::bit_cast<double>(sign | 0x7FF8000000000000ULL | ((v.significand() << 2) >> 13));
  if (v.is_infinite()) return std::bit_cast<double>(sign | 0x7FF0000000000000ULL);
  if (v.is_zero()) return std::bit_cast<double>(sign);
  const Unpacked p = unpack(v);
  // |v| = m 2^exp2 with 2^63 <= m < 2^64, so 2^e <= |v| < 2^(e+1).
  const int e = p.exp2 + 63;
  if (e > 1023) return std::bit_cast<double>(sign | 0x7FF0000000000000ULL);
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
  return std::bit_cast<double>(sign | bits);
}

ext add(ext a, ext b) {
  ext result = a + b;
  if (!result.is_finite() && a.is_finite() && b.is_finite()) throw_overflow();
  return result;
}

ext sub(ext a, ext b) {
  ext result = a - b;
  if (!result.is_finite() && a.is_finite() && b.is_finite()) throw_overflow();
  return result;
}

ext mul(ext a, ext b) {
  ext result = a * b;
  if (!result.is_finite() && a.is_finite() && b.is_finite()) throw_overflow();
  return result;
}

ext div(ext a, ext b) {
  if (b.is_zero()) {
    if (a.is_zero() || a.is_nan()) throw_invalid_operation();
    throw_division_by_zero();
  }
  ext result = a / b;
  if (!result.is_finite() && a.is_finite() && b.is_finite()) throw_overflow();
  return result;
}

double as_double(ext v) {
  double result = nearest_double(v);
  if (v.is_finite() && std::isinf(result)) throw_overflow();
  return result;
}

ext truncate(ext v) {
  if (!v.is_finite() || v.is_zero()) return v;
  const int e = static_cast<int>(v.biased_exponent()) - 16383;  // 2^e <= |v| for a normal v
  if (v.biased_exponent() == 0 || e < 0) return ext::from_fields(v.negative(), 0, 0);
  if (e >= 63) return v;
  const std::uint64_t fraction_bits = (std::uint64_t{1} << (63 - e)) - 1;
  return ext::from_fields(v.negative(), v.biased_exponent(), v.significand() & ~fraction_bits);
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

// ---------------------------------------------------------------------------
// The first pass: y log2 x and 2^f - 1 in 128-bit fixed point.
//
// A fraction v in [0, 1) is held as the integer V = v 2^128 (its "units").
// Every product and quotient below is truncated, and every quantity is
// positive, so each computed value lies below the exact one by less than
// the number of units its comment states. The result's bound is then taken
// 64 times larger before the rounding test, so that the test stays sound
// with room to spare.

namespace {

// floor(ln 2 2^128) and floor(2^127 / ln 2), to the last bit.
constexpr u128 kLn2Units = (u128{0xB17217F7D1CF79ABULL} << 64) | 0xC9E3B39803F2F6AFULL;
constexpr u128 kInverseLn2Half = (u128{0xB8AA3B295C17F0BBULL} << 64) | 0xBE87FED0691D3E88ULL;

// floor(a b / 2^128).
u128 multiply_high(u128 a, u128 b) {
  const u128 mask = ~std::uint64_t{0};
  const u128 a1 = a >> 64, a0 = a & mask, b1 = b >> 64, b0 = b & mask;
  const u128 low = a0 * b0;
  const u128 middle1 = a1 * b0;
  const u128 middle2 = a0 * b1;
  const u128 carry = ((low >> 64) + (middle1 & mask) + (middle2 & mask)) >> 64;
  return a1 * b1 + (middle1 >> 64) + (middle2 >> 64) + carry;
}

// floor(a 2^128 / b) for a < b < 2^126, by long division.
u128 divide_units(u128 a, u128 b) {
  u128 quotient = 0;
  u128 remainder = a;
  for (int bit = 0; bit < 128; ++bit) {
    remainder <<= 1;
    quotient <<= 1;
    if (remainder >= b) {
      remainder -= b;
      quotient |= 1;
    }
  }
  return quotient;
}

// The extended value that every number in [(a - d) 2^exp2, (a + d) 2^exp2]
// rounds to, or nothing when they do not all round alike.
std::optional<ext> round_if_settled(bool negative, int exp2, u128 a, u128 d) {
  if (a <= d || a + d < a) return std::nullopt;
  const ext low = round_to_extended(negative, exp2, a - d);
  const ext high = round_to_extended(negative, exp2, a + d);
  if (!same_bits(low, high)) return std::nullopt;
  return low;
}

}  // namespace

namespace xfloat_detail {

// x = m with 1 < m < 2 and y > 0 finite: y log2 m = y ln(m) / ln 2, with
// ln m = 2 atanh s = 2 (s + s^3/3 + s^5/5 + ...), s = (m - 1) / (m + 1) < 1/3.
std::optional<ext> y_log2_x_first_pass(ext y, ext x) {
  if (x.negative() || x.biased_exponent() != 16383 || (x.significand() & kIntegerBit) == 0 ||
      x.significand() == kIntegerBit) {
    return std::nullopt;
  }
  if (y.negative() || y.is_zero() || !y.is_finite()) return std::nullopt;
  const std::uint64_t m = x.significand();  // m 2^-63
  // S: s, below it by less than 1 unit.
  const u128 s = divide_units(m - kIntegerBit, u128{m} + kIntegerBit);
  // Z: s^2, below it by less than 2 units (2S/2^128 < 2/3 from S's
  // shortfall, 1 from the truncation).
  const u128 z = multiply_high(s, s);
  // P_k: s^(2k+1), short by d_k < 2 units (d_(k+1) <= d_k/9 + 2/3 + 1).
  // Each term P_k / (2k+1) is short by less than 3 units; the terms stop
  // when P_k is 0, at most 42 of them, and the exact tail after that is
  // below 3 units. The sum is short by less than 3 43 = 129 units.
  u128 sum = 0;
  u128 power = s;
  for (std::uint64_t divisor = 1; power != 0; divisor += 2) {
    sum += power / divisor;
    power = multiply_high(power, z);
  }
  // ln m = 2 sum, short by less than 258 units; below ln 2 < 1.
  const u128 ln_m = sum << 1;
  // G = ln m / ln 2 in units of 2^-127, short by less than
  // 258 (1/ln 2) / 2 + 1 + 1 < 189 (the constant's own shortfall, scaled by
  // ln m < 1, and the truncation).
  const u128 g = multiply_high(ln_m, kInverseLn2Half);
  // y = Y 2^e: y log2 m = G Y 2^(e - 127). The product's top 128 bits H
  // (G Y / 2^64, truncated) fall short of it by less than 189 Y / 2^64 + 1
  // < 190 of H's units; 2^14 bounds that 64 times over.
  const Unpacked py = unpack(y);
  const u128 h = multiply_high(g, u128{py.m} << 64);
  return round_if_settled(false, py.exp2 - 127 + 64, h, u128{1} << 14);
}

// 2^f - 1 = e^t - 1 with t = f ln 2, |t| < 0.35: t + t^2/2! + t^3/3! + ...,
// for 2^-33 <= |f| < 1/2.
std::optional<ext> two_to_the_f_minus_one_first_pass(ext f) {
  if (!f.is_finite() || f.is_zero()) return std::nullopt;
  const Unpacked pf = unpack(f);
  const int shift = pf.exp2 + 128;  // |f| = m 2^exp2, in units m 2^shift
  if (shift < 32 || shift > 63) return std::nullopt;
  // F: |f| exactly. T: |t|, short by less than 2 units (ln 2's shortfall
  // times |f| < 1, and the truncation).
  const u128 t = multiply_high(u128{pf.m} << shift, kLn2Units);
  // U_k = U_(k-1) T / k: |t|^k / k!, short by e_k < 3 units
  // (e_k <= (0.35 e_(k-1) + 2 + 1) / k + 1). The odd and the even terms are
  // summed apart, each short by less than 3 units a term, at most 30 terms
  // before U_k is 0, and an exact tail below 4 units: under 100 units.
  u128 odd = 0;
  u128 even = 0;
  u128 term = t;
  for (std::uint64_t k = 1; term != 0; ++k) {
    ((k & 1) != 0 ? odd : even) += term;
    term = multiply_high(term, t) / (k + 1);
  }
  // 2^f - 1 is odd + even for f > 0 and -(odd - even) for f < 0, off by less
  // than 100 units either way; 2^13 bounds that 64 times over.
  const u128 magnitude = pf.negative ? odd - even : odd + even;
  return round_if_settled(pf.negative, -128, magnitude, u128{1} << 13);
}

}  // namespace xfloat_detail

// ---------------------------------------------------------------------------
// The two correctly rounded steps (see the top of this file).

namespace {

// MPFR, loaded the first time a value needs it: the first pass settles
// nearly every argument, so most runs of a program never load it, and none
// pays for loading it at start-up. The library is the one the build found
// (its soname in BRACKWOOD_MPFR_SONAME); the functions are looked up by the
// names mpfr.h gives them, with the types it declares.
struct MpfrFunctions {
  decltype(&::mpfr_init2) init2;
  decltype(&::mpfr_clear) clear;
  decltype(&::mpfr_set_zero) set_zero;
  decltype(&::mpfr_set_uj_2exp) set_uj_2exp;
  decltype(&::mpfr_set_ui_2exp) set_ui_2exp;
  decltype(&::mpfr_set4) set4;
  decltype(&::mpfr_neg) neg;
  decltype(&::mpfr_mul_2si) mul_2si;
  decltype(&::mpfr_get_uj) get_uj;
  decltype(&::mpfr_frac) frac;
  decltype(&::mpfr_add) add;
  decltype(&::mpfr_sub) sub;
  decltype(&::mpfr_mul) mul;
  decltype(&::mpfr_log2) log2;
  decltype(&::mpfr_exp2m1) exp2m1;
  std::string missing;  // why the library could not be used, or empty
};

#define BRACKWOOD_STRING(x) #x
#define BRACKWOOD_NAME_OF(x) BRACKWOOD_STRING(x)

MpfrFunctions load_mpfr() {
  MpfrFunctions f{};
  void* library = dlopen(BRACKWOOD_MPFR_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    f.missing = why != nullptr ? why : BRACKWOOD_MPFR_SONAME;
    return f;
  }
  const auto look_up = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    if (function == nullptr && f.missing.empty()) f.missing = std::string(BRACKWOOD_MPFR_SONAME ": no ") + name;
  };
  // Some of the names are macros in mpfr.h for the exported ones.
  look_up(f.init2, BRACKWOOD_NAME_OF(mpfr_init2));
  look_up(f.clear, BRACKWOOD_NAME_OF(mpfr_clear));
  look_up(f.set_zero, BRACKWOOD_NAME_OF(mpfr_set_zero));
  look_up(f.set_uj_2exp, BRACKWOOD_NAME_OF(mpfr_set_uj_2exp));
  look_up(f.set_ui_2exp, BRACKWOOD_NAME_OF(mpfr_set_ui_2exp));
  look_up(f.set4, BRACKWOOD_NAME_OF(mpfr_set4));
  look_up(f.neg, BRACKWOOD_NAME_OF(mpfr_neg));
  look_up(f.mul_2si, BRACKWOOD_NAME_OF(mpfr_mul_2si));
  look_up(f.get_uj, BRACKWOOD_NAME_OF(mpfr_get_uj));
  look_up(f.frac, BRACKWOOD_NAME_OF(mpfr_frac));
  look_up(f.add, BRACKWOOD_NAME_OF(mpfr_add));
  look_up(f.sub, BRACKWOOD_NAME_OF(mpfr_sub));
  look_up(f.mul, BRACKWOOD_NAME_OF(mpfr_mul));
  look_up(f.log2, BRACKWOOD_NAME_OF(mpfr_log2));
  look_up(f.exp2m1, BRACKWOOD_NAME_OF(mpfr_exp2m1));
  return f;
}

#undef BRACKWOOD_NAME_OF
#undef BRACKWOOD_STRING

// The loaded functions. Without the library the step cannot be done: that is
// an invalid operation of the worksheet, whose message names the library, and
// the program goes on.
const MpfrFunctions& mpfr() {
  static const MpfrFunctions loaded = load_mpfr();
  if (!loaded.missing.empty()) {
    throw Failure(FailureKind::InvalidOperation, "Invalid floating point operation (" + loaded.missing + ")");
  }
  return loaded;
}

// An MPFR number of a given precision, cleared on leaving the scope.
class Big {
 public:
  explicit Big(mpfr_prec_t precision) { mpfr().init2(value_, precision); }
  ~Big() { mpfr().clear(value_); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

// v (finite) exactly.
void set_exactly(mpfr_ptr out, ext v) {
  if (v.is_zero()) {
    mpfr().set_zero(out, v.negative() ? -1 : 1);
    return;
  }
  const Unpacked p = unpack(v);
  mpfr().set_uj_2exp(out, p.m, p.exp2, MPFR_RNDN);  // exact: out has 64 bits or more
  if (p.negative) mpfr().neg(out, out, MPFR_RNDN);
}

// The extended value nearest to a (finite, non-zero) MPFR number: its
// leading 126 bits, truncated, and a sticky bit for the rest, rounded once.
ext nearest_extended(mpfr_srcptr a) {
  Big leading(126);
  const int truncated = mpfr().set4(leading.get(), a, MPFR_RNDZ, MPFR_SIGN(a));
  // leading = +-(hi 2^64 + lo) 2^(e - 126), with 2^(e-1) <= |leading| < 2^e.
  const mpfr_exp_t e = mpfr_get_exp(leading.get());
  const bool negative = mpfr_signbit(leading.get()) != 0;
  mpfr().set4(leading.get(), leading.get(), MPFR_RNDN, 1);
  mpfr().mul_2si(leading.get(), leading.get(), 126 - e - 64, MPFR_RNDN);  // hi + lo 2^-64
  const std::uint64_t hi = mpfr().get_uj(leading.get(), MPFR_RNDZ);
  mpfr().frac(leading.get(), leading.get(), MPFR_RNDN);  // lo 2^-64, exact
  mpfr().mul_2si(leading.get(), leading.get(), 64, MPFR_RNDN);
  const std::uint64_t lo = mpfr().get_uj(leading.get(), MPFR_RNDZ);
  u128 sig = (u128{hi} << 64) | lo;
  sig = (sig << 1) | (truncated != 0 ? 1 : 0);
  return round_to_extended(negative, static_cast<int>(e) - 127, sig);
}

constexpr mpfr_prec_t kFirstPrecision = 128;
constexpr mpfr_prec_t kLastPrecision = 1 << 16;

// Steps 2 and 3: the extended value that every number within 2^(e(A) -
// bits) of A rounds to, or nothing when they do not all round alike.
bool round_if_decided(mpfr_ptr a, mpfr_prec_t precision, long bits, ext& out) {
  const mpfr_exp_t e = mpfr_get_exp(a);
  Big low(precision + 8);
  Big high(precision + 8);
  Big d(2);
  mpfr().set_ui_2exp(d.get(), 1, e - bits, MPFR_RNDN);
  mpfr().sub(low.get(), a, d.get(), MPFR_RNDD);
  mpfr().add(high.get(), a, d.get(), MPFR_RNDU);
  const ext from_low = nearest_extended(low.get());
  const ext from_high = nearest_extended(high.get());
  if (!same_bits(from_low, from_high)) return false;
  out = from_low;
  return true;
}

// log2 of x = 2^k exactly, or nothing.
bool exact_log2(ext x, std::int64_t& k) {
  const Unpacked p = unpack(x);
  if (p.m != kIntegerBit) return false;
  k = p.exp2 + 63;
  return true;
}

}  // namespace

ext y_log2_x(ext y, ext x) {
  if (const std::optional<ext> settled = xfloat_detail::y_log2_x_first_pass(y, x)) return *settled;
  return xfloat_detail::y_log2_x_wide(y, x);
}

ext two_to_the_f_minus_one(ext f) {
  if (const std::optional<ext> settled = xfloat_detail::two_to_the_f_minus_one_first_pass(f)) return *settled;
  return xfloat_detail::two_to_the_f_minus_one_wide(f);
}

ext xfloat_detail::y_log2_x_wide(ext y, ext x) {
  std::int64_t k = 0;
  if (exact_log2(x, k)) {
    // y k: at most 64 + 15 bits, rounded once.
    if (k == 0 || y.is_zero()) return ext::from_fields(y.negative() != (k < 0), 0, 0);
    const Unpacked py = unpack(y);
    const u128 product = u128{py.m} * static_cast<std::uint64_t>(k < 0 ? -k : k);
    return round_to_extended(py.negative != (k < 0), py.exp2, product);
  }
  Big mx(64);
  Big my(64);
  set_exactly(mx.get(), x);
  set_exactly(my.get(), y);
  ext result;
  for (mpfr_prec_t p = kFirstPrecision;; p *= 2) {
    Big t(p);
    Big a(p + 64);
    mpfr().log2(t.get(), mx.get(), MPFR_RNDN);
    mpfr().mul(a.get(), t.get(), my.get(), MPFR_RNDN);  // exact
    if (round_if_decided(a.get(), p, p - 1, result)) return result;
    if (p >= kLastPrecision) return nearest_extended(a.get());
  }
}

ext xfloat_detail::two_to_the_f_minus_one_wide(ext f) {
  if (f.is_zero()) return f;  // +-0, exact
  if (f == 1) return f;       // 2 - 1, exact
  if (f == -1) return ext(-0.5);  // 1/2 - 1, exact
  Big mf(64);
  set_exactly(mf.get(), f);
  ext result;
  for (mpfr_prec_t p = kFirstPrecision;; p *= 2) {
    Big a(p);
    mpfr().exp2m1(a.get(), mf.get(), MPFR_RNDN);
    if (round_if_decided(a.get(), p, p, result)) return result;
    if (p >= kLastPrecision) return nearest_extended(a.get());
  }
}

// ---------------------------------------------------------------------------
// The logarithm and the exponential.

namespace {

// The last argument and result of a pure function. A keystroke recomputes
// the loan step more than once with the same interest and term, and the
// correctly rounded steps cost microseconds where the rest costs
// nanoseconds; one entry per thread spares the repeats.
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

thread_local LastResult last_ln;
thread_local LastResult last_exp;

}  // namespace

ext ln(ext v) {
  if (v.is_zero()) throw_division_by_zero();  // either sign
  if (v.negative() || v.is_nan()) throw_invalid_operation();
  if (v.is_infinite()) return v;
  if (last_ln.holds(v)) return last_ln.result;
  return last_ln.keep(v, y_log2_x(kLn2, v));
}

ext exp(ext v) {
  if (v.is_nan()) throw_invalid_operation();
  if (last_exp.holds(v)) return last_exp.result;
  // 1. t = v log2 e, rounded to extended. Its overflow (|v| beyond about
  //    8E4931) is an overflow failure of the multiplication, whatever the
  //    sign.
  const ext t = v * kLog2E;
  if (!t.is_finite()) {
    if (v.is_finite() || !v.negative()) throw_overflow();
    return ext{};  // exp of -infinity, which the worksheet never produces
  }
  // 2. i = t rounded to the nearest integer, ties to even; f = t - i, exact.
  const ext i = nearest_integer(t);
  const ext f = t - i;
  // 3. r = (2^f - 1) + 1.
  const ext r = two_to_the_f_minus_one(f) + ext(1);
  // 4. r 2^i, rounded once: infinite beyond the extended range, denormal or
  //    zero below it. Beyond |i| = 2^15 the result is infinite or zero
  //    whatever r is, so i is bounded before it becomes an int.
  const ext bound = 40000;
  const int scale = i > bound ? 40000 : i < -bound ? -40000 : static_cast<int>(nearest_double(i));
  const Unpacked p = unpack(r);
  const ext result = round_to_extended(p.negative, p.exp2 + scale, p.m);
  if (!result.is_finite()) throw_overflow();
  return last_exp.keep(v, result);
}

}  // namespace engine
