#include "oracle/x87/x87_oracle.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "oracle/ext_neighbour.h"

namespace x87 {

using engine::ext;

long double to_long_double(ext v) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t m = v.significand();
  const auto sign_exponent = static_cast<std::uint16_t>((v.negative() ? 0x8000u : 0u) | v.biased_exponent());
  std::memcpy(bytes, &m, 8);
  std::memcpy(bytes + 8, &sign_exponent, 2);
  long double r;
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

ext from_long_double(long double v) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &v, sizeof v);
  std::uint64_t m;
  std::uint16_t sign_exponent;
  std::memcpy(&m, bytes, 8);
  std::memcpy(&sign_exponent, bytes + 8, 2);
  return ext::from_fields((sign_exponent & 0x8000u) != 0, sign_exponent & 0x7FFFu, m);
}

void load_control_word() {
  // Bits 8-9 precision control 11 (64-bit significand), bits 10-11 rounding
  // control 00 (to nearest), bits 0-5 the six exception masks set, bit 6
  // reserved as 1: 0x037F, the value the processor starts with.
  const unsigned short control_word = 0x037F;
  asm volatile("fnclex\n\tfldcw %0" : : "m"(control_word));
}

// Each operation goes through volatile values, so that the compiler neither
// folds it at compile time nor keeps an intermediate elsewhere.
long double add(long double a, long double b) {
  volatile long double r = a + b;
  return r;
}
long double sub(long double a, long double b) {
  volatile long double r = a - b;
  return r;
}
long double mul(long double a, long double b) {
  volatile long double r = a * b;
  return r;
}
long double div(long double a, long double b) {
  volatile long double r = a / b;
  return r;
}
double to_double(long double v) {
  volatile double r = static_cast<double>(v);
  return r;
}
long double truncate(long double v) { return std::trunc(v); }

long double nearest_integer(long double x) {
  asm("frndint" : "+t"(x));
  return x;
}

long double two_to_the_f_minus_one(long double f) {
  asm("f2xm1" : "+t"(f));
  return f;
}

long double y_log2_x(long double y, long double x) {
  long double result;
  asm("fyl2x" : "=t"(result) : "0"(x), "u"(y) : "st(1)");
  return result;
}

long double ln2() {
  long double result;
  asm("fldln2" : "=t"(result));
  return result;
}

long double log2e() {
  long double result;
  asm("fldl2e" : "=t"(result));
  return result;
}

namespace {

long double scale_by_power_of_two(long double r, long double i) {
  long double result;
  asm("fscale" : "=t"(result) : "0"(r), "u"(i));
  return result;
}

}  // namespace

long double ln(long double v) {
  if (v <= 0 || std::isnan(v)) return std::numeric_limits<long double>::quiet_NaN();
  return y_log2_x(ln2(), v);
}

long double exp(long double v) {
  const long double t = mul(v, log2e());
  if (!std::isfinite(t)) return t;
  const long double i = nearest_integer(t);
  const long double f = sub(t, i);
  const long double r = add(two_to_the_f_minus_one(f), 1);
  return scale_by_power_of_two(r, i);
}

bool same(ext a, long double b) {
  const ext c = from_long_double(b);
  return a.negative() == c.negative() && a.biased_exponent() == c.biased_exponent() &&
         a.significand() == c.significand();
}

std::string hex(ext v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04X:%016llX", (v.negative() ? 0x8000u : 0u) | v.biased_exponent(),
                static_cast<unsigned long long>(v.significand()));
  return buffer;
}

// ---------------------------------------------------------------------------
// Operands.

namespace {

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

using oracle::neighbour;

}  // namespace

ext Operands::any() {
  const std::uint64_t w = word();
  const std::uint64_t m = word();
  const bool negative = (w & 1) != 0;
  const unsigned kind = static_cast<unsigned>((w >> 1) % 16);
  const unsigned small_steps = static_cast<unsigned>((w >> 8) % 5);
  const int steps = static_cast<int>(small_steps) - 2;
  ext v;
  switch (kind) {
    case 0:  // a denormal
      v = ext::from_fields(negative, 0, m >> ((w >> 16) % 63 + 1));
      break;
    case 1:  // near the smallest normal
      v = neighbour(ext::from_fields(negative, 1, kIntegerBit), steps);
      break;
    case 2:  // near the largest value
      v = neighbour(ext::from_fields(negative, 0x7FFE, ~std::uint64_t{0}), -static_cast<int>(small_steps));
      break;
    case 3:  // next to a power of two
      v = neighbour(ext::from_fields(negative, static_cast<unsigned>((w >> 16) % 0x7FFE) + 1, kIntegerBit), steps);
      break;
    case 4:  // a small integer
      v = ext::from_integer(static_cast<std::int64_t>(m % 2001) - 1000);
      break;
    case 5:  // a double
      v = ext(std::bit_cast<double>(m));
      if (!v.is_finite()) v = ext(static_cast<double>(m % 100000) / 64);
      break;
    case 6:  // a few significant bits: exact products and ties
      v = ext::from_fields(negative, static_cast<unsigned>((w >> 16) % 0x7FFE) + 1, kIntegerBit | (m >> 58 << 58));
      break;
    case 7:  // zero
      v = ext::from_fields(negative, 0, 0);
      break;
    case 8:
    case 9:  // the worksheet's own range
      v = ext::from_fields(negative, 0x3FFF - 40 + static_cast<unsigned>((w >> 16) % 80), m | kIntegerBit);
      break;
    default:  // any normal value
      v = ext::from_fields(negative, static_cast<unsigned>((w >> 16) % 0x7FFE) + 1, m | kIntegerBit);
      break;
  }
  return v;
}

ext Operands::partner(ext a) {
  const std::uint64_t w = word();
  if (a.is_zero() || (w & 3) == 0) return any();
  const bool negative = (w & 4) != 0;
  const int biased = static_cast<int>(a.biased_exponent() == 0 ? 1 : a.biased_exponent());
  // A value 2^-(60..70) of a's size: the sum lands on or next to a tie;
  // or a's own neighbourhood: cancellation; or the reciprocal size: a
  // product or quotient at the edges of the range.
  switch ((w >> 3) % 4) {
    case 0: {
      const int e = biased - 60 - static_cast<int>((w >> 8) % 11);
      const std::uint64_t m = (word() >> ((w >> 16) % 64)) | ((w >> 24) % 2 ? kIntegerBit : 0);
      if (e < 1) return ext::from_fields(negative, 0, m >> 1);
      return ext::from_fields(negative, static_cast<unsigned>(e), m | kIntegerBit);
    }
    case 1:
      return neighbour(negative ? -a : a, static_cast<int>((w >> 8) % 7) - 3);
    case 2: {
      const int e = 2 * 16383 - biased + static_cast<int>((w >> 8) % 5) - 2;
      if (e < 1 || e > 0x7FFE) return any();
      return ext::from_fields(negative, static_cast<unsigned>(e), word() | kIntegerBit);
    }
    default: {
      const int e = biased - static_cast<int>((w >> 8) % 128);
      if (e < 1) return any();
      return ext::from_fields(negative, static_cast<unsigned>(e), word() | kIntegerBit);
    }
  }
}

ext Operands::near_double() {
  const std::uint64_t w = word();
  const bool negative = (w & 1) != 0;
  // A double's significand with its 11 lower bits chosen: exactly half-way
  // (a tie), one unit beside it, or random; at any exponent, the denormal
  // doubles and the top of the double range included.
  int e;
  switch ((w >> 1) % 4) {
    case 0:
      e = -1074 - 2 + static_cast<int>((w >> 8) % 60);  // the denormal doubles
      break;
    case 1:
      e = 1023 - static_cast<int>((w >> 8) % 3);  // the overflow edge
      break;
    default:
      e = static_cast<int>((w >> 8) % 2200) - 1100;
      break;
  }
  std::uint64_t m = word() | kIntegerBit;
  const std::uint64_t low = std::uint64_t{1} << 10;
  switch ((w >> 20) % 4) {
    case 0:
      m = (m & ~(2 * low - 1)) | low;  // a tie at 53 bits
      break;
    case 1:
      m = (m & ~(2 * low - 1)) | low;
      m = (w >> 24) % 2 ? m + 1 : m - 1;  // beside it
      break;
    case 2:
      m = m | (2 * low - 1);  // just below the next double up
      break;
    default:
      break;
  }
  if (e == 1023 && (w >> 30) % 2) m = ~std::uint64_t{0} << ((w >> 32) % 12);  // at and beyond the largest double
  return ext::from_fields(negative, static_cast<unsigned>(e + 16383), m);
}

ext Operands::fraction() {
  const std::uint64_t w = word();
  const bool negative = (w & 1) != 0;
  // Exponents from 2^-1 down to the denormals, most of them near the top.
  int e;
  switch ((w >> 1) % 4) {
    case 0:
      e = -1 - static_cast<int>((w >> 8) % 16400);
      break;
    case 1:
      e = -1 - static_cast<int>((w >> 8) % 64);
      break;
    default:
      e = -1 - static_cast<int>((w >> 8) % 8);
      break;
  }
  std::uint64_t m = word() | kIntegerBit;
  if (e == -1 && (w >> 24) % 8 == 0) m = kIntegerBit;  // exactly 1/2
  if (e < -16382) return ext::from_fields(negative, 0, m >> (-16382 - e));
  return ext::from_fields(negative, static_cast<unsigned>(e + 16383), m);
}

}  // namespace x87
