/*
 * Turns decimal text into extended values and back with plain arithmetic that another
 * implementation can be compared against. Reading splits the text into mantissa digits and
 * exponents, builds the mantissa digit by digit, then scales it once by a power of ten. Writing
 * scales the other way, to an 18-digit integer that it rounds to 15 digits and lays out as text.
 * Both directions share one scaling step and its table of powers, which is built on first use and
 * constant afterwards, so callers need no setup or order of calls.
 */
#include "fuzz/oracle.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace oracle {

namespace {

// The nearest extended value to 10^k, from the C library's reading.
ext power_of_ten(int k) {
  const std::string text = "1e" + std::to_string(k);
  return std::strtold(text.c_str(), nullptr);
}

// Together the three tables reach every power from 0 to 5119 with at most three factors: 1234 = 18
// + 32*6 + 512*2, so f1[18], f2[6] and f3[2].
struct Powers {
  std::array<ext, 32> f1{};  // 10^k, k = 0..31
  std::array<ext, 16> f2{};  // 10^(32k), k = 0..15
  std::array<ext, 10> f3{};  // 10^(512k), k = 0..9
  Powers() {
    for (int k = 0; k < 32; ++k) f1[static_cast<std::size_t>(k)] = power_of_ten(k);
    for (int k = 0; k < 16; ++k) f2[static_cast<std::size_t>(k)] = power_of_ten(32 * k);
    for (int k = 0; k < 10; ++k) f3[static_cast<std::size_t>(k)] = power_of_ten(512 * k);
  }
};

const Powers& powers() {
  static const Powers p;
  return p;
}

// x scaled by 10^n through the three factors, each step rounded to
// extended; 0 when dividing by 10^5120 or more.
ext scale(ext x, long long n) {
  const Powers& p = powers();
  if (n == 0) return x;
  const long long m = n > 0 ? n : -n;
  // From 5120 on, i3 would run past the end of f3. Only negative n is guarded here, so a positive
  // n must stay below 5120; reading passes at most 4999.
  if (n < 0 && m >= 5120) return 0.0L;
  const auto i1 = static_cast<std::size_t>(m % 32);
  const auto i2 = static_cast<std::size_t>((m / 32) % 16);
  const auto i3 = static_cast<std::size_t>(m / 512);
  // The volatile store makes each step round by itself. The order of the factors matters too,
  // since another order can change the last bit.
  volatile ext r = x;
  if (n > 0) {
    r = r * p.f1[i1];
    if (i2 != 0) r = r * p.f2[i2];
    if (i3 != 0) r = r * p.f3[i3];
  } else {
    r = r / p.f1[i1];
    if (i2 != 0) r = r / p.f2[i2];
    if (i3 != 0) r = r / p.f3[i3];
  }
  return r;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The parts of a text that the grammar of reading a number found.
struct NumberShape {
  bool negative = false;
  std::string digits;      // every mantissa digit, in order
  long long fraction = 0;  // how many of them follow the separator
  long long exponent = 0;  // signed
};

// Works left to right and succeeds only if the whole text is used up. An empty separator means a
// point, and a separator may be several bytes long.
std::optional<NumberShape> shape_of(std::string_view t, std::string_view sep) {
  if (sep.empty()) sep = ".";
  NumberShape s;
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) s.negative = t[i++] == '-';
  bool took = false;
  while (i < t.size() && is_digit(t[i])) {
    s.digits += t[i++];
    took = true;
  }
  if (t.substr(i).starts_with(sep)) {
    i += sep.size();
    // A separator counts as a mantissa even without digits, so a lone one reads as zero.
    took = true;
    while (i < t.size() && is_digit(t[i])) {
      s.digits += t[i++];
      ++s.fraction;
    }
  }
  if (!took) return std::nullopt;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    ++i;
    bool minus = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) minus = t[i++] == '-';
    long long e = 0;
    while (i < t.size() && is_digit(t[i]) && e < 500) e = e * 10 + (t[i++] - '0');
    // The digit loop stops once the value reaches 500, so 4999 is the largest exponent (499, then
    // a 9). In 5000 the last 0 is left over and the text is rejected.
    s.exponent = minus ? -e : e;
  }
  while (i < t.size() && t[i] == ' ') ++i;
  if (i != t.size()) return std::nullopt;
  return s;
}

}  // namespace

bool number_grammar(std::string_view text, std::string_view separator) { return shape_of(text, separator).has_value(); }

std::optional<ext> read_number(std::string_view text, std::string_view separator) {
  const std::optional<NumberShape> s = shape_of(text, separator);
  if (!s) return std::nullopt;
  volatile ext m = 0.0L;
  for (char c : s->digits) {
    m = m * 10.0L;
    m = m + static_cast<ext>(c - '0');
  }
  // Thousands of digits can overflow the mantissa, and the text is then rejected even if a
  // negative exponent would have brought it back into range.
  if (std::isinf(m)) return std::nullopt;
  // For 12.5E3 the digits are 125, the fraction 1 and the exponent 3, giving 125 * 10^2 = 12500.
  ext v = scale(m, s->exponent - s->fraction);
  if (std::isinf(v)) return std::nullopt;
  return s->negative ? -v : v;
}

// Unlike numbers, integers may have leading blanks but no trailing ones.
std::optional<std::int32_t> read_integer(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const std::string_view rest = t.substr(i);
  std::size_t prefix = 0;
  if (rest.starts_with("0x") || rest.starts_with("0X"))
    prefix = 2;
  else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X"))
    prefix = 1;
  if (prefix != 0) {
    const std::string_view digits = rest.substr(prefix);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
      const int h = hex_value(c);
      if (h < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint64_t>(h);
      // Checked after each digit so that value cannot wrap, however long the text; leading zeros
      // are harmless.
      if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(value);
    // Hex is a 32-bit pattern, negated modulo 2^32: 0xFFFFFFFF gives -1 and -0xFFFFFFFF gives 1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }
  if (rest.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : rest) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Lets 2147483648 through because it is valid after a minus; the range check below rejects it
    // without one.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<std::string> write_number(ext v, std::string_view separator) {
  if (separator.empty()) separator = ".";
  if (v == 0.0L || std::fabs(v) < LDBL_MIN) return std::string("0");
  const bool negative = std::signbit(v);
  const ext a = std::fabs(v);
  int e2 = 0;
  std::frexp(a, &e2);  // 2^(e2-1) <= a < 2^e2, so the unbiased exponent is e2 - 1
  // 19728 / 65536 is about log10(2), so this estimates the decimal exponent. After the increment,
  // E is the number of digits before the separator: 1500 has e2 = 11, giving 3 and then 4.
  long long E = ((static_cast<long long>(e2) - 1) * 19728) >> 16;  // floor division
  E += 1;
  volatile ext s = 0.0L;
  for (;;) {
    // The loop corrects an estimate that is off. 1000 starts with E = 3 and scales to 10^18, so it
    // is divided by ten and E becomes 4.
    s = std::nearbyint(scale(a, 18 - E));
    if (s >= 1e18L) {
      volatile ext tenth = s / 10.0L;
      s = std::nearbyint(tenth);
      E += 1;
      if (s >= 1e18L) return std::nullopt;
    } else if (s < 1e17L) {
      E -= 1;
      continue;
    }
    break;
  }
  auto leading = static_cast<std::uint64_t>(s);  // 18 digits
  std::uint64_t q = leading / 1000;              // the first 15
  // Only the 16th digit decides, with halves going up in magnitude; the last two digits are
  // ignored.
  if ((leading / 100) % 10 >= 5) ++q;
  // Rounding 999999999999999 up gives a 16th digit, so the carry moves into E.
  if (q == 1'000'000'000'000'000ull) {
    q = 100'000'000'000'000ull;
    E += 1;
  }
  std::string d = std::to_string(q);
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  const auto k = static_cast<long long>(d.size());

  std::string out = negative ? "-" : "";
  // Plain notation covers E from -3 to 15: 0.0001 is written out, while 0.00001 becomes 1E-5 and
  // 10^15 becomes 1E15.
  if (E > 15 || E < -3) {
    out += d[0];
    if (k > 1) {
      out += separator;
      out += d.substr(1);
    }
    out += 'E';
    const long long x = E - 1;
    if (x < 0) out += '-';
    out += std::to_string(x < 0 ? -x : x);
  } else if (E >= 1) {
    if (k <= E) {
      out += d;
      out.append(static_cast<std::size_t>(E - k), '0');
    } else {
      out += d.substr(0, static_cast<std::size_t>(E));
      out += separator;
      out += d.substr(static_cast<std::size_t>(E));
    }
  } else {
    out += '0';
    out += separator;
    out.append(static_cast<std::size_t>(-E), '0');
    out += d;
  }
  return out;
}

bool same(ext a, ext b) {
  unsigned char x[sizeof(ext)] = {};
  unsigned char y[sizeof(ext)] = {};
  // Only ten bytes carry the value; the rest of a long double is padding with unspecified
  // contents.
  std::memcpy(x, &a, 10);
  std::memcpy(y, &b, 10);
  if (std::isnan(a) || std::isnan(b)) return false;
  return std::memcmp(x, y, 10) == 0;
}

std::string hex(ext value) {
  unsigned char b[sizeof(ext)] = {};
  std::memcpy(b, &value, 10);
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Runs from the highest byte down, as the bytes are stored little-endian; 1.0 gives
  // 3fff:8000000000000000.
  for (int i = 9; i >= 0; --i) {
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
    if (i == 8) out += ':';
  }
  return out;
}

}  // namespace oracle
