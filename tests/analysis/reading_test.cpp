// The exact decimal a text writes, rounded half away from zero.
#include <gtest/gtest.h>

#include "analysis/exact.h"

namespace {

using analysis::exact::read_scaled;

// Feeds texts to read_scaled and compares the result after fixed_text prints it at the same scale,
// so the expected values are plain decimals. The table covers rounding, separators, exponents and
// rejected texts; a second test covers magnitudes that come back with the huge mark instead of
// being rejected.
struct Row {
  const char* text;
  const char* separator;
  int scale;
  const char* expected;  // nullptr: the worksheet's reading rejects it
};

TEST(AnalysisReading, ExactDecimalRoundedHalfAwayFromZero) {
  const Row rows[] = {
      {"1.005", ".", 2, "1.01"},  // as written, not the extended value just below
      {"-1.005", ".", 2, "-1.01"},
      {"2.675", ".", 2, "2.68"},
      {"1.0049999999999999999999", ".", 2, "1.00"},
      {" +12 ", ".", 2, "12.00"},
      {"1,5", ",", 2, "1.50"},
      {"1.5", ",", 2, nullptr},
      {"-0", ".", 2, "0.00"},
      {"-0.004", ".", 2, "0.00"},
      {".", ".", 2, "0.00"},
      {"1E", ".", 2, "1.00"},
      {"12.5e-1", ".", 2, "1.25"},
      {"0.0000005", ".", 6, "0.000001"},
      {"0.00000049", ".", 6, "0.000000"},
      {"5E-3", ".", 2, "0.01"},
      {"4E-3", ".", 2, "0.00"},
      {"1E-4000", ".", 2, "0.00"},
      {"000123.450", ".", 2, "123.45"},
      {"12a", ".", 2, nullptr},
      {"", ".", 2, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto v = read_scaled(row.text, row.separator, row.scale);
    // A rejected text gives an empty optional, so the row must end here before v is dereferenced.
    if (!row.expected) {
      EXPECT_FALSE(v.has_value());
      continue;
    }
    ASSERT_TRUE(v.has_value());
    EXPECT_FALSE(v->huge);
    // At scale 2, 5E-3 is exactly half of 0.01 and prints 0.01, while 4E-3 prints 0.00; -0.004
    // rounds to zero and must print without a minus sign.
    EXPECT_EQ(analysis::exact::fixed_text(v->v, row.scale), row.expected);
  }
}

TEST(AnalysisReading, HugeMagnitudesAreMarked) {
  const auto v = read_scaled("1E300", ".", 2);
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(v->huge);
  const auto w = read_scaled("-99999999999999999999999999999999999", ".", 2);
  ASSERT_TRUE(w.has_value());
  EXPECT_TRUE(w->huge);
  // The sign must survive even when the value is marked huge.
  EXPECT_LT(w->v, 0);
}

}  // namespace
