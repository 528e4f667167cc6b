// Writing a number: the table, the separators, the edges of
// the extended range, round trips, and the generated cases of
// tests/data/numbers_write.txt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/number_text.h"
#include "tests/engine/ext_testing.h"

namespace {

using engine::ext;
using ext_testing::hex;

// Doubles placed in a row widen to the extended format without loss, so the value written is
// exactly the double.
struct WriteRow {
  ext value;
  const char* expected;
};

void check_rows(const std::vector<WriteRow>& rows, const char* separator) {
  for (const WriteRow& row : rows) {
    EXPECT_EQ(engine::write_number(row.value, separator), row.expected)
        << "value " << hex(row.value) << " separator [" << separator << "]";
  }
}

// Computed in double arithmetic at run time ("as a double").
double as_double_quotient(double a, double b) { return a / b; }
// In doubles 0.1 + 0.2 is slightly above 0.3, by about 4 units in the 17th digit; rounding to 15
// digits drops that, and "0.3" is written.
double as_double_sum(double a, double b) { return a + b; }

// Rounding to 15 digits comes first and the layout is chosen afterwards: 999999999999999 stays in
// plain digits, while 999999999999999.5 rounds up to 10^15 and is written 1E15. At the small end
// 0.0001 is still plain and 0.00001 takes an exponent. Negative zero loses its sign.
TEST(WriteNumber, ReferenceTable) {
  // Reading a volatile happens at run time, so the sum cannot be folded by the compiler in some
  // other precision.
  volatile double tenth = 0.1;
  volatile double fifth = 0.2;
  check_rows(
      {
          {0.0L, "0"},
          {-0.0L, "0"},
          {1234.5L, "1234.5"},
          {12000.0L, "12000"},
          {-45200.0L, "-45200"},
          {as_double_quotient(1, 3), "0.333333333333333"},
          {as_double_quotient(2, 3), "0.666666666666667"},
          {as_double_quotient(100, 3), "33.3333333333333"},
          {as_double_sum(tenth, fifth), "0.3"},
          {999999999999999.0L, "999999999999999"},
          {999999999999999.5L, "1E15"},
          {1e15L, "1E15"},
          {1234567890123456.0L, "1.23456789012346E15"},
          {9999999999999998.0L, "1E16"},
          {0.05L, "0.05"},
          {0.0001L, "0.0001"},
          {0.00001L, "1E-5"},
          {0.000012345L, "1.2345E-5"},
          {1.5e300L, "1.5E300"},
      },
      ".");
  // The same figures as doubles, as the worksheet's steps hand them over
  // after rounding "as a double".
  check_rows({{0.05, "0.05"},
              {0.0001, "0.0001"},
              {0.00001, "1E-5"},
              {0.000012345, "1.2345E-5"},
              {1.5e300, "1.5E300"},
              {1234.5, "1234.5"}},
             ".");
}

// The separator appears only when digits follow it, so 12000 and 1E15 have none. One of several
// bytes is copied whole, in the plain and in the exponent layout alike.
TEST(WriteNumber, Separators) {
  check_rows(
      {{1234.5L, "1234,5"}, {-0.25L, "-0,25"}, {12000.0L, "12000"}, {1.5e300L, "1,5E300"}, {0.000012345L, "1,2345E-5"}},
      ",");
  check_rows({{1234.5L,
               "1234\xD9\xAB"
               "5"},
              {-0.25L,
               "-0\xD9\xAB"
               "25"},
              {1e15L, "1E15"},
              {1.5e-7L,
               "1\xD9\xAB"
               "5E-7"}},
             "\xD9\xAB");
  check_rows({{1234.5L, "1234.5"}}, "");  // the default
}

// The smallest normal value is written with its digits, but the denormals tried here, largest and
// smallest, are written as 0 without a sign. The smallest double denormal is an ordinary normal
// value in the extended format and keeps its 15 digits.
TEST(WriteNumber, RangeEdges) {
  constexpr ext kMax = std::numeric_limits<ext>::max();
  constexpr ext kMinNormal = std::numeric_limits<ext>::min();
  constexpr ext kDenormMin = std::numeric_limits<ext>::denorm_min();
  check_rows(
      {
          {kMax, "1.18973149535723E4932"},
          {-kMax, "-1.18973149535723E4932"},
          {kMinNormal, "3.36210314311209E-4932"},
          {-kMinNormal, "-3.36210314311209E-4932"},
          {ext::from_fields(false, 0, ~0ULL >> 1), "0"},  // the largest denormal
          {kDenormMin, "0"},
          {-kDenormMin, "0"},
          {static_cast<ext>(std::numeric_limits<double>::max()), "1.79769313486232E308"},
          {static_cast<ext>(std::numeric_limits<double>::denorm_min()), "4.94065645841247E-324"},
          {1e-204L, "1E-204"},
          {1.5e-205L, "1.5E-205"},
          {9.999999999999995e-205L, "1E-204"},
      },
      ".");
}

// Several rows sit where rounding changes the layout. 0.000099999999999999995 is below 0.0001, yet
// rounds up to it and is written plainly, while 0.0000999999999999999 has only 15 digits, does not
// round, and takes the exponent form.
TEST(WriteNumber, Layouts) {
  check_rows(
      {
          {1.0L, "1"},
          {-1.0L, "-1"},
          {10.0L, "10"},
          {0.5L, "0.5"},
          {-0.5L, "-0.5"},
          {123456789012345.0L, "123456789012345"},
          {-999999999999999.0L, "-999999999999999"},
          {-999999999999999.5L, "-1E15"},
          {1e16L, "1E16"},
          {1.5e15L, "1.5E15"},
          {12345678901234567890.0L, "1.23456789012346E19"},
          {0.00099999999999999995L, "0.001"},
          {0.000999999999999999L, "0.000999999999999999"},
          {0.0009999999999999995L, "0.001"},
          {0.00012345678901234567L, "0.000123456789012346"},
          {0.000099999999999999995L, "0.0001"},
          {0.0000999999999999999L, "9.99999999999999E-5"},
          {1e-10L, "1E-10"},
          {-2.5e-300L, "-2.5E-300"},
          {1e100L, "1E100"},
          {123.456L, "123.456"},
          {100.0L, "100"},
          {0.1L, "0.1"},
          {0.125L, "0.125"},
          {1e14L, "100000000000000"},
          {99999.99L, "99999.99"},
          // Digits 16 to 18 of S are 499.64: S rounds them to 500 first.
          {0xa.96ec644aaef98p-69L, "1.79393862640443E-20"},
      },
      ".");
}

TEST(WriteNumber, BufferForm) {
  // The eight spare bytes leave room to see what follows the text: the "#" fill must still stand
  // at buffer[n], so no terminator is written and the caller must use the returned length.
  char buffer[engine::max_number_text(2) + 8];
  std::memset(buffer, '#', sizeof buffer);
  std::size_t n = engine::write_number_to(buffer, -1.23456789012345e-1000L, "\xD9\xAB");
  EXPECT_EQ(std::string(buffer, n),
            "-1\xD9\xAB"
            "23456789012345E-1000");
  // Sign 1, first digit 1, separator 2, fourteen more digits and "E-1000" with 6 make 24 bytes.
  EXPECT_EQ(n, engine::max_number_text(2));  // the longest text there is
  EXPECT_EQ(buffer[n], '#');
}

// Texts of at most 15 significant digits, as writing a number lays them
// out, read and written again, give themselves.
std::string layout(const std::string& digits, int e, bool negative, const std::string& sep) {
  // The value is 0.DIGITS x 10^e, so e counts the digits before the point. The digits must have no
  // zero at either end, or the text would not be one the writer gives.
  std::string out = negative ? "-" : "";
  int k = static_cast<int>(digits.size());
  // The printed exponent is e - 1, because one digit stands before the separator: "15" with e = 16
  // gives 1.5E15, and "1" with e = -4 gives 1E-5.
  if (e > 15 || e < -3) {
    out += digits[0];
    if (k > 1) out += sep + digits.substr(1);
    out += "E" + std::to_string(e - 1);
  } else if (e >= 1) {
    // When there are fewer digits than places, zeros fill up the whole part: "12" with e = 5 gives
    // 12000. With more, the rest follows the separator: "12345" with e = 4 gives 1234.5.
    std::string whole = digits.substr(0, static_cast<std::size_t>(std::min(k, e)));
    out += whole + std::string(static_cast<std::size_t>(e - static_cast<int>(whole.size())), '0');
    if (k > e) out += sep + digits.substr(static_cast<std::size_t>(e));
  } else {
    // Here e runs from 0 down to -3, and -e zeros follow the separator: "1" with e = -3 gives
    // 0.0001.
    out += "0" + sep + std::string(static_cast<std::size_t>(-e), '0') + digits;
  }
  return out;
}

TEST(WriteNumber, RoundTripsOfTexts) {
  // A fixed seed and plain remainders give the same cases with every standard library; the
  // library's distributions would not promise that.
  std::mt19937_64 random(7);
  for (const std::string sep : {".", ",", "\xD9\xAB"}) {
    for (int i = 0; i < 20000; ++i) {
      int k = static_cast<int>(random() % 15) + 1;
      std::string digits;
      for (int j = 0; j < k; ++j) digits += static_cast<char>('0' + random() % 10);
      // The first and last digits are forced to be nonzero, since the writer drops zeros there and
      // the text could not come back unchanged. With a single digit the second assignment simply
      // replaces the first.
      digits[0] = static_cast<char>('1' + random() % 9);
      digits.back() = static_cast<char>('1' + random() % 9);
      // Every fourth case draws e from -4930 to 4932, so the printed exponents run from -4931 to
      // 4931 and the value stays within the normal range. The others draw -20 to 19, which crosses
      // both switches between the plain and the exponent layout.
      int e = i % 4 == 0 ? static_cast<int>(random() % 9863) - 4930 : static_cast<int>(random() % 40) - 20;
      bool negative = random() % 3 == 0;
      std::string text = layout(digits, e, negative, sep);
      std::optional<ext> value = engine::parse_number(text, sep);
      ASSERT_TRUE(value) << text;
      if (abs(*value) < std::numeric_limits<ext>::min()) continue;
      EXPECT_EQ(engine::write_number(*value, sep), text) << "read as " << hex(*value);
    }
  }
}

// Away from a tie at the 16th digit the digits are those that the C
// library rounds correctly to 15. Near one they may differ, by the rule:
// S keeps 18 digits, rounded, before the 16th decides, so digits 16 to 18
// of 499.5 and more round up (1.7939386264044249964E-20 is written
// 1.79393862640443E-20), and the scaling may be off by a fraction of the
// 18th digit.
TEST(WriteNumber, AgreesWithCorrectRoundingAwayFromTies) {
  // Even rounds take random bit patterns as doubles; odd rounds build full 64-bit significands
  // over a far wider range of exponents than a double has.
  std::mt19937_64 random(5);
  int compared = 0;
  for (int i = 0; i < 100000; ++i) {
    ext value;
    if (i % 2 == 0) {
      std::uint64_t bits = random();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      // Infinities and NaNs print as words, with no digits to pick out below.
      if (!std::isfinite(d) || std::fabs(d) < 1e-300) continue;
      value = d;
    } else {
      // The exponent is drawn first, then the significand, on every compiler.
      const int exponent = static_cast<int>(random() % 32000) - 16000;
      // With the top bit set the significand is at least 2^63, so scaling by 2^-63 puts it in the
      // range from 1 to 2 before the exponent is applied.
      const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
      value = std::ldexp(static_cast<long double>(significand) * 0x1p-63L, exponent);
    }
    char exact[64];
    std::snprintf(exact, sizeof exact, "%.24Le", ext_testing::to_long_double(abs(value)));  // d.ddd...e+XX
    std::string tail(exact + 16, 6);                                                        // digits 16 to 21
    // Both sides are six digits long, so comparing them as strings orders them as numbers. The
    // window starts well below the tie at 500000 because 18-digit rounding already lifts 499.5 to
    // 500: the value named above has a tail beginning 49964 and is skipped.
    if (tail >= "499490" && tail <= "500010") continue;
    char rounded[64];
    std::snprintf(rounded, sizeof rounded, "%.14Le", ext_testing::to_long_double(abs(value)));
    std::string digits = std::string(1, rounded[0]) + std::string(rounded + 2, 14);
    // Index 16 holds the "e", so the signed exponent starts at 17. One is added because layout
    // puts the point before the first digit: 1.5e+03 becomes "15" with e = 4, which is 1500.
    int e = std::atoi(rounded + 17) + 1;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string expected = layout(digits, e, value < 0, ".");
    EXPECT_EQ(engine::write_number(value, "."), expected) << hex(value) << " " << exact;
    ++compared;
  }
  // Skipped values are not counted, so this keeps the test from passing with hardly anything
  // compared.
  EXPECT_GT(compared, 90000);
}

TEST(WriteNumber, RoundTripsOfMoney) {
  // Cents typed, read, rounded to a double, written.
  for (long cents = -200000; cents <= 200000; cents += 7) {
    // The digits come from the absolute value and the sign is added afterwards: -3 cents has a
    // whole part of 0, which could not carry the minus, and becomes "0.03", then "-0.03".
    std::string text = std::to_string(std::labs(cents) / 100) + "." + std::to_string(std::labs(cents) % 100 / 10) +
                       std::to_string(std::labs(cents) % 10);
    if (cents < 0) text = "-" + text;
    ext read = *engine::parse_number(text, ".");
    std::string expected = engine::write_number(read, ".");
    // Up to 2000.00 the error of rounding to a double lies beyond the 15th digit, so the written
    // text must not change.
    EXPECT_EQ(engine::write_number(engine::as_double(read), "."), expected) << text;
    // The written text may be shorter than the typed one, 12.5 for 12.50, but must read back as
    // the same extended value.
    EXPECT_TRUE(ext_testing::same(*engine::parse_number(expected, "."), read) || read == 0) << text;
  }
}

TEST(WriteNumber, GeneratedCases) {
  auto rows = ext_testing::data_rows("numbers_write.txt", 2);
  // A data file that is cut short or empty fails here instead of passing with few rows.
  ASSERT_GT(rows.size(), 5000u);
  int failures = 0;
  for (const auto& row : rows) {
    ext value = ext_testing::from_hex(row[0]);
    std::string got = engine::write_number(value, ".");
    // The count rises only on a mismatch. The first 20 are printed in full and later ones are just
    // counted, so the final check still shows the total.
    if (got != row[1] && ++failures <= 20) {
      ADD_FAILURE() << "value " << row[0] << ": expected " << row[1] << ", got " << got;
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
