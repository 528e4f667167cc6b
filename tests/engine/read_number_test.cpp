// Reading a number: the table, the separator cases, the
// edges of the exponent rule and of the extended range, and the generated
// cases of tests/data/numbers_read.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "engine/failure.h"
#include "engine/number_text.h"
#include "tests/engine/ext_testing.h"

namespace {

using engine::ext;
using ext_testing::hex;
using ext_testing::same;

struct ReadRow {
  const char* text;
  std::optional<ext> expected;  // nullopt: rejected
};

void check_rows(const std::vector<ReadRow>& rows, const char* separator) {
  for (const ReadRow& row : rows) {
    SCOPED_TRACE(std::string("text [") + row.text + "] separator [" + separator + "]");
    std::optional<ext> got = engine::parse_number(row.text, separator);
    if (!row.expected) {
      EXPECT_FALSE(got) << "read as " << hex(*got);
      continue;
    }
    ASSERT_TRUE(got) << "rejected";
    EXPECT_TRUE(same(*got, *row.expected)) << "got " << hex(*got) << ", expected " << hex(*row.expected);
  }
}

constexpr ext kNegativeZero = -0.0L;

TEST(ReadNumber, ReferenceTable) {
  check_rows(
      {
          {" 12.5 ", 12.5L},
          {"+3", 3.0L},
          {"  -7.25E2  ", -725.0L},
          {".5", 0.5L},
          {"5.", 5.0L},
          {".", 0.0L},
          {"-.", kNegativeZero},
          {"-0", kNegativeZero},
          {"1E", 1.0L},
          {"1e-", 1.0L},
          // 15 / 10^6 in one rounding: the extended value nearest 0.000015.
          {"1.5E-5", 0x1.f75104d551d68c6ap-17L},
          // 10^24 x F2(10^64) x F3(10^512), each product rounded: one unit
          // in the last place below the extended value nearest 10^600.
          {"1E600", 0x1.1d672e2852fdf64ep+1993L},
          {"", std::nullopt},
          {" ", std::nullopt},
          {"-", std::nullopt},
          {"+", std::nullopt},
          {"E5", std::nullopt},
          {"- 5", std::nullopt},
          {"1,000", std::nullopt},
          {"1 000", std::nullopt},
          {"12abc", std::nullopt},
          {"1.2.3", std::nullopt},
          {"0x10", std::nullopt},
          {"INF", std::nullopt},
          {"NAN", std::nullopt},
          {"1E5000", std::nullopt},
      },
      ".");
}

TEST(ReadNumber, PassingTextsWhileTyping) {
  check_rows({{"-", std::nullopt},
              {"-1", -1.0L},
              {"-12", -12.0L},
              {"0.", 0.0L},
              {"1e", 1.0L},
              {"1e-", 1.0L},
              {"1e-2", 0.01L},
              {"+.", 0.0L},
              {"-.E5", kNegativeZero}},
             ".");
}

TEST(ReadNumber, BlanksAreSpacesOnly) {
  check_rows({{"\t1", std::nullopt},
              {"1\t", std::nullopt},
              {"\n1", std::nullopt},
              {"1\xC2\xA0", std::nullopt},
              {"   1   ", 1.0L},
              {"1 E5", std::nullopt},
              {"1E 5", std::nullopt},
              {"1. 5", std::nullopt},
              {"+ 1", std::nullopt},
              {"--1", std::nullopt},
              {"+-1", std::nullopt},
              {"1E+-5", std::nullopt}},
             ".");
}

TEST(ReadNumber, CommaSeparator) {
  check_rows({{"1,5", 1.5L},
              {"1.5", std::nullopt},
              {"1,000", 1.0L},
              {"-,25", -0.25L},
              {",", 0.0L},
              {"1,5E2", 150.0L},
              {"1234,5", 1234.5L},
              {"12", 12.0L},
              {"1,2,3", std::nullopt}},
             ",");
}

TEST(ReadNumber, NonAsciiSeparator) {
  // U+066B ARABIC DECIMAL SEPARATOR, two bytes in UTF-8.
  const char* sep = "\xD9\xAB";
  check_rows({{"1\xD9\xAB"
               "5",
               1.5L},
              {"-\xD9\xAB"
               "25",
               -0.25L},
              {"\xD9\xAB", 0.0L},
              {"1.5", std::nullopt},
              {"1\xD9", std::nullopt},
              {"1\xD9\xAC"
               "5",
               std::nullopt},
              {"1\xD9\xAB"
               "5E1",
               15.0L},
              {"7", 7.0L}},
             sep);
}

TEST(ReadNumber, EmptySeparatorMeansTheDefault) { check_rows({{"1.5", 1.5L}, {"1,5", std::nullopt}}, ""); }

TEST(ReadNumber, ExponentDigitsStopAt500) {
  check_rows(
      {
          {"1E499", 0x1.8f84cbd42c0a8958p+1657L},
          {"1E500", 0x1.f365fec9370d2baep+1660L},
          {"1E0500", 0x1.f365fec9370d2baep+1660L},  // leading zeros keep it below 500
          {"1E5000", std::nullopt},                 // "0" is left over
          {"1E05000", std::nullopt},
          {"1E-5000", std::nullopt},
          {"1E4999", std::nullopt},  // taken whole, but beyond the range
          {"1E-4999", 0.0L},         // taken whole, below the denormals
          {"1E+0000000000000000000000000000000000005", 100000.0L},
      },
      ".");
}

TEST(ReadNumber, MantissaAccumulatesRoundedToExtended) {
  // 10^30 typed as digits: M = M x 10 + digit, each step rounded, ends two
  // units in the last place below the nearest value that the factor 10^30
  // would give.
  check_rows({{"1000000000000000000000000000000", 0x1.93e5939a08ce9dbcp+99L},
              {"1E30", 0x1.93e5939a08ce9dbep+99L},
              // Up to 2^64 - 1 every step is exact; past it the additions
              // round, ties to even.
              {"18446744073709551615", 0x1.fffffffffffffffep+63L},
              {"18446744073709551617", 0x1p64L},
              {"18446744073709551619", 0x1.0000000000000004p+64L},
              {"999999999999999999", 999999999999999999.0L}},
             ".");
  // M beyond the extended range rejects the text, whatever n is.
  std::string huge = "2" + std::string(4932, '0');
  EXPECT_FALSE(engine::parse_number(huge, "."));
  EXPECT_FALSE(engine::parse_number("1." + std::string(4940, '0'), "."));
  std::string largest = "1" + std::string(4931, '0');
  EXPECT_TRUE(engine::parse_number(largest, "."));
}

TEST(ReadNumber, VeryNegativeScaleGivesZero) {
  // m = 5120: 0 by rule; m = 5119: divided by F1, F2, F3 down to 0 as well.
  std::string m5120 = "0." + std::string(5119, '0') + "1";
  std::string minus5120 = "-" + m5120;
  check_rows({{m5120.c_str(), 0.0L},
              {minus5120.c_str(), kNegativeZero},
              {"5E-5120", std::nullopt}},  // exponent digits stop at 512: "0" left over
             ".");
  std::string huge_fraction = "9." + std::string(6000, '9');  // M itself is beyond range
  EXPECT_FALSE(engine::parse_number(huge_fraction, "."));
}

TEST(ReadNumber, RangeEdges) {
  constexpr ext kMax = std::numeric_limits<ext>::max();
  constexpr ext kMinNormal = std::numeric_limits<ext>::min();
  constexpr ext kDenormMin = std::numeric_limits<ext>::denorm_min();
  check_rows(
      {
          {"1.18973149535723E4932", 0x1.ffffffffffff2a30p+16383L},
          {"1.18973149535724E4932", std::nullopt},
          {"-1.18973149535724E4932", std::nullopt},
          // A text just below the smallest normal value reads as a denormal.
          {"3.36210314311209E-4932", 0x0.ffffffffffffb4dap-16382L},
          {"1E-4940", 0x0.0000000cc64f1cc4p-16382L},
          {"1E-4950", 0x0.0000000000000006p-16382L},
          {"4E-4951", kDenormMin},  // 0x0.0000000000000002p-16382
          {"1E-4951", 0.0L},
          {"-1E-4951", kNegativeZero},
      },
      ".");
  EXPECT_LT(*engine::parse_number("1.18973149535723E4932", "."), kMax);
  EXPECT_LT(*engine::parse_number("3.36210314311209E-4932", "."), kMinNormal);
}

TEST(ReadNumber, FailureCarriesTheWholeText) {
  const char* texts[] = {"abc", "  ", "", " 1,5 ", "1E5000", "-"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    try {
      engine::read_number(text, ".");
      ADD_FAILURE() << "not rejected";
    } catch (const engine::Failure& failure) {
      EXPECT_EQ(failure.kind(), engine::FailureKind::Conversion);
      EXPECT_EQ(failure.message(), std::string("'") + text + "' is not a valid floating point value");
    }
  }
  EXPECT_EQ(engine::read_number(" 12.5 ", "."), 12.5L);
  EXPECT_TRUE(same(engine::read_number("-0", "."), kNegativeZero));
}

TEST(ReadNumber, ReadingNeverFailsArithmetically) {
  // 1E600 reads without failure; only rounding it to a double fails.
  ext v = engine::read_number("1E600", ".");
  EXPECT_GT(v, 1e308L);
  EXPECT_THROW(engine::as_double(v), engine::Failure);
}

// With at most 18 digits and |n| <= 27, M and the factor 10^|n| are exact
// and the one multiplication or division rounds once: the result is the
// extended value nearest to the text, which the C library's strtold gives.
TEST(ReadNumber, ShortTextsAgreeWithStrtold) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 200000; ++i) {
    int digits = static_cast<int>(random() % 18) + 1;
    std::string mantissa;
    for (int j = 0; j < digits; ++j) mantissa += static_cast<char>('0' + random() % 10);
    int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    int fraction_digits = digits - point;
    int exponent = static_cast<int>(random() % 55) - 27 + fraction_digits;
    if (exponent - fraction_digits < -27 || exponent - fraction_digits > 27) continue;
    std::string text = (random() % 2 ? "-" : "") + mantissa.substr(0, static_cast<std::size_t>(point)) + "." +
                       mantissa.substr(static_cast<std::size_t>(point)) + "E" + std::to_string(exponent);
    std::optional<ext> got = engine::parse_number(text, ".");
    ext expected = std::strtold(text.c_str(), nullptr);
    ASSERT_TRUE(got) << text;
    ASSERT_TRUE(same(*got, expected)) << text << ": got " << hex(*got) << ", strtold " << hex(expected);
  }
}

TEST(ReadNumber, GeneratedCases) {
  auto rows = ext_testing::data_rows("numbers_read.txt", 3);
  ASSERT_GT(rows.size(), 3000u);
  int failures = 0;
  for (const auto& row : rows) {
    const std::string& separator = row[0];
    const std::string& text = row[1];
    const std::string& expected = row[2];
    std::optional<ext> got = engine::parse_number(text, separator);
    bool ok = expected == "reject" ? !got : got && same(*got, ext_testing::from_hex(expected));
    if (!ok && ++failures <= 20) {
      ADD_FAILURE() << "text [" << text.substr(0, 200) << "] separator [" << separator << "]: expected " << expected
                    << ", got " << (got ? hex(*got) : std::string("reject"));
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
