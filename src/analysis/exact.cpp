/*
 * Converts between decimal texts and scaled 128-bit integers, with the multiplication and rounding
 * divisions needed in between. At scale 2, read_scaled turns "12.345" into 1235 and fixed_text
 * writes that as "12.35". The integers do not carry their scale, so the caller must pass the same
 * one at both ends. Overflow comes back as an empty optional from mul, while pow10 leaves the
 * range to its caller. No state is shared, so calls may come in any order.
 */
#include "analysis/exact.h"

#include <algorithm>

#include "engine/number_text.h"

namespace analysis::exact {

// 10^38 is the largest power of ten below 2^127; one more step would overflow the signed type.
i128 pow10(int n) {
  i128 p = 1;
  for (int k = 0; k < n; ++k) p *= 10;
  return p;
}

// Rounds the magnitude and puts the sign back last, so halves move away from zero: -5 / 2 has
// magnitude 5, q 2, r 1, and 1 >= 2 - 1 gives -3.
i128 div_round(i128 num, i128 den) {
  // Within 64 bits the processor divides (128-bit division is a library call).
  constexpr i128 kWord = static_cast<i128>(1) << 62;
  if (num < kWord && num > -kWord && den < kWord && den > -kWord) {
    auto n = static_cast<std::int64_t>(num);
    auto d = static_cast<std::int64_t>(den);
    if (d < 0) {
      n = -n;
      d = -d;
    }
    const std::int64_t mag = n < 0 ? -n : n;
    std::int64_t q = mag / d;
    const std::int64_t r = mag - q * d;
    if (r >= d - r) ++q;
    return n < 0 ? -q : q;
  }
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const bool negative = num < 0;
  const i128 mag = negative ? -num : num;
  i128 q = mag / den;
  const i128 r = mag - q * den;
  // r >= den / 2 exactly: 2r >= den, without overflow.
  if (r >= den - r) ++q;
  return negative ? -q : q;
}

// Division truncates toward zero, which already rounds a negative quotient up: -7 / 2 stays -3,
// while 7 / 2 goes from 3 to 4.
i128 div_ceil(i128 num, i128 den) {
  i128 q = num / den;
  if (num % den != 0 && num > 0) ++q;
  return q;
}

std::optional<i128> mul(i128 a, i128 b) {
  std::int64_t small;
  // The casts compare equal only for values that fit 64 bits; a product too large for them falls
  // through to the 128-bit multiplication.
  if (a == static_cast<std::int64_t>(a) && b == static_cast<std::int64_t>(b) &&
      !__builtin_mul_overflow(static_cast<std::int64_t>(a), static_cast<std::int64_t>(b), &small)) {
    return small;
  }
  i128 p;
  if (__builtin_mul_overflow(a, b, &p)) return std::nullopt;
  return p;
}

std::string fixed_text(i128 v, int scale) {
  const bool negative = v < 0;
  // Adding 1 before negating keeps the most negative value from overflowing.
  unsigned __int128 mag = negative ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
  // Digits from the right into a buffer: 39 digits, a point and a sign.
  char buffer[48];
  char* p = buffer + sizeof buffer;
  int count = 0;
  auto put = [&](int digit) {
    if (count == scale && scale > 0) *--p = '.';
    *--p = static_cast<char>('0' + digit);
    ++count;
  };
  while (mag > UINT64_MAX) {
    put(static_cast<int>(mag % 10));
    mag /= 10;
  }
  // Runs on past the last digit until one stands before the point: 5 at scale 2 becomes "0.05".
  for (auto low = static_cast<std::uint64_t>(mag); low != 0 || count <= scale; low /= 10) {
    put(static_cast<int>(low % 10));
  }
  if (negative) *--p = '-';
  return std::string(p, static_cast<std::size_t>(buffer + sizeof buffer - p));
}

std::optional<Scaled> read_scaled(std::string_view text, std::string_view separator, int scale) {
  if (!engine::parse_number(text, separator)) return std::nullopt;
  // The text passed the worksheet's reading, so it has that reading's form:
  // [blanks] [+|-] digits [sep digits] [(E|e) [+|-] digits] [blanks].
  const std::string_view sep = separator.empty() ? std::string_view(".") : separator;
  std::size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  // The significant digits (leading zeros dropped) and the count after the
  // separator.
  std::string digits;
  long fraction_digits = 0;
  bool after_separator = false;
  while (p < text.size()) {
    const char c = text[p];
    if (c >= '0' && c <= '9') {
      // A dropped zero after the separator still counts as a fraction digit: "0.05" keeps "5" with
      // a count of 2.
      if (!digits.empty() || c != '0') digits.push_back(c);
      if (after_separator) ++fraction_digits;
      ++p;
    } else if (!after_separator && text.substr(p, sep.size()) == sep) {
      after_separator = true;
      p += sep.size();
    } else {
      break;
    }
  }
  long exponent = 0;
  if (p < text.size() && (text[p] == 'E' || text[p] == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) exponent_negative = text[p++] == '-';
    // Stopping at 500 bounds the exponent by 4999, so it cannot overflow.
    while (p < text.size() && text[p] >= '0' && text[p] <= '9' && exponent < 500)
      exponent = exponent * 10 + (text[p++] - '0');
    if (exponent_negative) exponent = -exponent;
  }
  // value = digits x 10^(exponent - fraction_digits); times 10^scale:
  // digits x 10^q.
  const long q = exponent - fraction_digits + scale;
  const long count = static_cast<long>(digits.size());
  const i128 huge = pow10(36);
  Scaled out;
  if (count == 0) return out;
  const long kept = count + q;  // digits of the integer part
  if (kept > 36) {
    out.v = negative ? -huge : huge;
    out.huge = true;
    return out;
  }
  i128 v = 0;
  if (q >= 0) {
    for (char c : digits) v = v * 10 + (c - '0');
    v *= pow10(static_cast<int>(q));
  } else if (kept >= 0) {
    // Only the first dropped digit decides the rounding. With kept 0 that is the leading digit:
    // 0.5 at scale 0 becomes 1. A negative kept is below a tenth of a unit and leaves 0.
    for (long k = 0; k < kept; ++k) v = v * 10 + (digits[static_cast<std::size_t>(k)] - '0');
    if (kept < count && digits[static_cast<std::size_t>(kept)] >= '5') ++v;
  }
  out.v = negative ? -v : v;
  return out;
}

}  // namespace analysis::exact
