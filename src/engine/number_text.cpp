// Reading and writing numbers, step by step as the rules in number_text.h state them.
//
// All arithmetic below is extended arithmetic (`ext`, engine/xfloat.h), each
// operation rounded to the 64-bit significand of extended, to nearest with
// ties to even (the precision and rounding of the control word 0x1332); the
// powers of ten are the generated nearest extended values
// (pow10_table.h). Nothing here throws except read_number and read_integer,
// and nothing allocates except the std::string that write_number returns:
// overflow and underflow are seen in the values (an infinite product rejects
// a text; a tiny one is simply denormal or 0).
#include "engine/number_text.h"

#include <cstring>
#include <limits>

#include "engine/failure.h"
#include "engine/pow10_table.h"

namespace engine {

namespace {

constexpr std::uint64_t kTenPow17 = 100'000'000'000'000'000ULL;
constexpr std::uint64_t kTenPow18 = 1'000'000'000'000'000'000ULL;
constexpr std::uint64_t kTenPow14 = 100'000'000'000'000ULL;
constexpr std::uint64_t kTenPow15 = 1'000'000'000'000'000ULL;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
int digit_value(char c) { return c - '0'; }

// The separator as reading and writing use it: the default "." stands for a
// missing (empty) one.
std::string_view effective_separator(std::string_view separator) {
  return separator.empty() ? std::string_view(".") : separator;
}

bool starts_with(const char* p, const char* end, std::string_view s) {
  return static_cast<std::size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

// The scaling of reading a number, which writing one uses for its leading
// digits too: x times 10^n for n > 0, x divided by 10^-n for n < 0, by the
// factors F1, F2, F3 in that order, each product or quotient rounded to
// extended. |n| < 5120 here.
ext scale_by_power_of_ten(ext x, long n) {
  using pow10::F1;
  using pow10::F2;
  using pow10::F3;
  if (n > 0) {
    auto u = static_cast<unsigned long>(n);
    x = x * F1[u % 32];
    if (unsigned long k = (u / 32) % 16; k != 0) x = x * F2[k];
    if (unsigned long k = u / 512; k != 0) x = x * F3[k];
  } else if (n < 0) {
    auto u = static_cast<unsigned long>(-n);
    x = x / F1[u % 32];
    if (unsigned long k = (u / 32) % 16; k != 0) x = x / F2[k];
    if (unsigned long k = u / 512; k != 0) x = x / F3[k];
  }
  return x;
}

// x (0 <= x < 2^63) rounded to an unsigned integer, ties to even: adding
// 2^63 lands in [2^63, 2^64), where the extended spacing is 1, so the
// addition itself rounds to the integer, and the significand is then 2^63
// plus it.
std::uint64_t round_to_uint64(ext x) {
  const ext shifted = x + ext(0x1p63);
  return shifted.significand() - (std::uint64_t{1} << 63);
}

// The start of both readers: skips blanks (the space character only), then
// takes a "+" or "-" sign; returns whether it was "-".
bool skip_blanks_and_sign(const char*& p, const char* end) {
  while (p != end && *p == ' ') ++p;
  if (p == end || (*p != '+' && *p != '-')) return false;
  return *p++ == '-';
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading a number.

std::optional<ext> parse_number(std::string_view text, std::string_view separator) noexcept {
  const std::string_view sep = effective_separator(separator);
  const char* p = text.data();
  const char* const end = p + text.size();

  // Blanks, then the sign.
  const bool negative = skip_blanks_and_sign(p, end);

  // The mantissa. The digits, before and after the separator, form M: starting
  // from 0, M = M x 10 + digit, each operation rounded to extended. While M
  // stays below 10^18 this is exact and an integer does it; from then on the
  // extended operations do it.
  std::uint64_t m_small = 0;
  ext m_big = 0;
  bool big = false;
  auto take_digit = [&](char c) {
    int d = digit_value(c);
    if (!big) {
      if (m_small < kTenPow17) {
        m_small = m_small * 10 + static_cast<std::uint64_t>(d);
        return;
      }
      m_big = ext::from_unsigned(m_small);
      big = true;
    }
    m_big = m_big * 10;
    m_big = m_big + ext(d);
  };

  bool took = false;
  while (p != end && is_digit(*p)) {
    take_digit(*p++);
    took = true;
  }
  long fraction_digits = 0;
  if (starts_with(p, end, sep)) {
    p += sep.size();
    took = true;
    while (p != end && is_digit(*p)) {
      take_digit(*p++);
      ++fraction_digits;
    }
  }
  if (!took) return std::nullopt;

  // The exponent: digits are taken while the exponent read so far is
  // below 500, so it never exceeds 4999.
  long exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exponent_negative = *p == '-';
      ++p;
    }
    while (p != end && is_digit(*p) && exponent < 500) exponent = exponent * 10 + digit_value(*p++);
    if (exponent_negative) exponent = -exponent;
  }

  // Trailing blanks, and nothing else.
  while (p != end && *p == ' ') ++p;
  if (p != end) return std::nullopt;

  // The range: M beyond the extended range rejects the text.
  ext m = big ? m_big : ext::from_unsigned(m_small);
  if (big && m_big > std::numeric_limits<ext>::max()) return std::nullopt;

  // The scaling: n = exponent - digits after the separator; M times 10^n.
  long n = exponent - fraction_digits;
  ext value;
  if (n <= -5120) {
    value = 0;
  } else {
    value = scale_by_power_of_ten(m, n);
    // The range: a product beyond the extended range rejects the text.
    if (value > std::numeric_limits<ext>::max()) return std::nullopt;
  }

  // The sign: a "-" negates, so "-0" is a negative zero.
  return negative ? -value : value;
}

ext read_number(std::string_view text, std::string_view separator) {
  std::optional<ext> value = parse_number(text, separator);
  if (!value) throw_not_a_number(text);
  return *value;
}

// ---------------------------------------------------------------------------
// Reading an integer.

std::optional<std::int32_t> parse_integer(std::string_view text) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();

  // Blanks, then the sign.
  const bool negative = skip_blanks_and_sign(p, end);
  if (p == end) return std::nullopt;

  // Hexadecimal after "$", "x", "X", "0x" or "0X": up to FFFFFFFF, taken
  // as two's complement; "-" negates modulo 2^32.
  bool hexadecimal = false;
  if (*p == '$' || *p == 'x' || *p == 'X') {
    hexadecimal = true;
    ++p;
  } else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    hexadecimal = true;
    p += 2;
  }
  if (hexadecimal) {
    if (p == end) return std::nullopt;
    std::uint64_t value = 0;
    for (; p != end; ++p) {
      char c = *p;
      unsigned d;
      if (c >= '0' && c <= '9') {
        d = static_cast<unsigned>(c - '0');
      } else if (c >= 'A' && c <= 'F') {
        d = static_cast<unsigned>(c - 'A' + 10);
      } else if (c >= 'a' && c <= 'f') {
        d = static_cast<unsigned>(c - 'a' + 10);
      } else {
        return std::nullopt;
      }
      value = value * 16 + d;
      if (value > 0xFFFF'FFFFu) return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }

  // Decimal digits and nothing after them: 0..2147483647, or
  // -2147483648..0 after "-".
  std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t value = 0;
  for (; p != end; ++p) {
    if (!is_digit(*p)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(digit_value(*p));
    if (value > limit) return std::nullopt;
  }
  auto bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

std::int32_t read_integer(std::string_view text) {
  std::optional<std::int32_t> value = parse_integer(text);
  if (!value) throw_not_an_integer(text);
  return *value;
}

// ---------------------------------------------------------------------------
// Writing a number.

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The 15 decimal digits of d (10^14 <= d < 10^15) into out[0..14].
void fifteen_digits(char* out, std::uint64_t d) {
  auto low = static_cast<std::uint32_t>(d % 100'000'000);   // digits 8..15
  auto high = static_cast<std::uint32_t>(d / 100'000'000);  // digits 1..7
  for (int i = 13; i >= 7; i -= 2) {
    std::memcpy(out + i, kDigitPairs + 2 * (low % 100), 2);
    low /= 100;
  }
  for (int i = 5; i >= 1; i -= 2) {
    std::memcpy(out + i, kDigitPairs + 2 * (high % 100), 2);
    high /= 100;
  }
  out[0] = static_cast<char>('0' + high);
}

char* put(char* out, std::string_view s) {
  std::memcpy(out, s.data(), s.size());
  return out + s.size();
}

// |v| scaled by 10^(18 - e) and rounded to an integer, ties to even.
std::uint64_t leading_digits(ext magnitude, int e) { return round_to_uint64(scale_by_power_of_ten(magnitude, 18 - e)); }

}  // namespace

std::size_t write_number_to(char* const out, ext value, std::string_view separator) noexcept {
  const std::string_view sep = effective_separator(separator);
  char* o = out;

  // Zero: zero of either sign and every magnitude below the smallest normal.
  if (value.biased_exponent() == 0) {
    *o++ = '0';
    return static_cast<std::size_t>(o - out);
  }
  // Infinities and NaNs never reach here (every operation that would give
  // one fails first); they are written as the general format writes them.
  if (value.is_nan()) return static_cast<std::size_t>(put(o, "NAN") - out);
  if (value.is_infinite()) return static_cast<std::size_t>(put(o, value.negative() ? "-INF" : "INF") - out);

  // Leading digits: E estimates the decimal exponent; S, |v| scaled by
  // 10^(18 - E) and rounded, must come to lie in 10^17 .. 10^18 - 1.
  const ext magnitude = abs(value);
  int e = ((static_cast<int>(value.biased_exponent()) - 16383) * 19728 >> 16) + 1;
  std::uint64_t s = leading_digits(magnitude, e);
  while (s < kTenPow17) {  // only below 1E-204, where E overestimates
    --e;
    s = leading_digits(magnitude, e);
  }
  if (s >= kTenPow18) {
    // S / 10 rounded to extended and then to an integer, ties to even. S is
    // below 2.4 x 10^18, so the extended quotient keeps the tenths apart
    // from the half: one integer rounding of S / 10 gives the same.
    std::uint64_t q = s / 10;
    std::uint64_t r = s % 10;
    s = q + ((r > 5 || (r == 5 && (q & 1) != 0)) ? 1 : 0);
    ++e;
  }

  // Fifteen digits: round on the 16th, drop trailing zeros.
  std::uint64_t d = s / 1000;
  if (s % 1000 >= 500) ++d;
  if (d == kTenPow15) {
    d = kTenPow14;
    ++e;
  }
  char digits[15];
  fifteen_digits(digits, d);
  int k = 15;
  while (digits[k - 1] == '0') --k;

  // Layout.
  if (value.negative()) *o++ = '-';
  if (e > 15 || e < -3) {
    *o++ = digits[0];
    if (k > 1) {
      o = put(o, sep);
      o = put(o, std::string_view(digits + 1, static_cast<std::size_t>(k - 1)));
    }
    *o++ = 'E';
    int x = e - 1;
    if (x < 0) {
      *o++ = '-';
      x = -x;
    }
    char exponent[4];
    int n = 0;
    do {
      exponent[n++] = static_cast<char>('0' + x % 10);
      x /= 10;
    } while (x != 0);
    while (n != 0) *o++ = exponent[--n];
  } else if (e >= 1) {
    o = put(o, std::string_view(digits, static_cast<std::size_t>(e)));  // zeros fill up past k
    if (k > e) {
      o = put(o, sep);
      o = put(o, std::string_view(digits + e, static_cast<std::size_t>(k - e)));
    }
  } else {
    *o++ = '0';
    o = put(o, sep);
    for (int i = e; i < 0; ++i) *o++ = '0';
    o = put(o, std::string_view(digits, static_cast<std::size_t>(k)));
  }
  return static_cast<std::size_t>(o - out);
}

std::string write_number(ext value, std::string_view separator) {
  constexpr std::size_t kStackSeparator = 16;
  if (separator.size() <= kStackSeparator) {
    char buffer[max_number_text(kStackSeparator)];
    return std::string(buffer, write_number_to(buffer, value, separator));
  }
  std::string text(max_number_text(separator.size()), '\0');
  text.resize(write_number_to(text.data(), value, separator));
  return text;
}

}  // namespace engine
