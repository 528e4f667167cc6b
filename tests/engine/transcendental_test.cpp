// The logarithm's y log2 x and the exponential's 2^f - 1 against their
// correctly rounded values, worked out with exact arithmetic by
// tools/gen_transcendental_cases.py (tests/data/transcendental.txt).
#include <gtest/gtest.h>

#include <string>

#include "engine/xfloat.h"
#include "tests/engine/ext_testing.h"

namespace {

using engine::ext;
using ext_testing::from_hex;
using ext_testing::hex;
using ext_testing::same;

TEST(CorrectlyRounded, GeneratedCases) {
  const auto rows = ext_testing::data_rows("transcendental.txt", 3);
  ASSERT_GT(rows.size(), 2000u);
  int failures = 0;
  for (const auto& row : rows) {
    const ext argument = from_hex(row[1]);
    const ext expected = from_hex(row[2]);
    ext got;
    if (row[0] == "ylog2x") {
      got = engine::y_log2_x(engine::kLn2, argument);
      // The logarithm is that one step.
      EXPECT_TRUE(same(engine::ln(argument), expected)) << "ln " << row[1];
    } else {
      ASSERT_EQ(row[0], "f2xm1");
      got = engine::two_to_the_f_minus_one(argument);
    }
    if (!same(got, expected)) {
      ADD_FAILURE() << row[0] << " " << row[1] << ": got " << hex(got) << ", expected " << row[2];
      if (++failures == 20) break;
    }
  }
}

// The exact cases: a power of two's logarithm is y k in one rounding, and
// 2^f - 1 of 0, 1/2 and the ends of its domain.
TEST(CorrectlyRounded, ExactArguments) {
  EXPECT_TRUE(same(engine::y_log2_x(engine::kLn2, 1), 0.0L));
  EXPECT_TRUE(same(engine::y_log2_x(3, 0x1p-16445L), -49335.0L));
  // 0xB17217F7D1CF79AC x 3 has 66 bits, the last two zero: exact.
  EXPECT_TRUE(same(engine::y_log2_x(engine::kLn2, 8), 0x1.0a2b23f3bab73682p+1L));
  EXPECT_TRUE(same(engine::two_to_the_f_minus_one(0.0L), 0.0L));
  EXPECT_TRUE(same(engine::two_to_the_f_minus_one(-0.0L), -0.0L));
  EXPECT_TRUE(same(engine::two_to_the_f_minus_one(1), 1.0L));
  EXPECT_TRUE(same(engine::two_to_the_f_minus_one(-1), -0.5L));
  // The smallest denormal: 2^f - 1 is ln 2 times it, which rounds up to it.
  EXPECT_TRUE(same(engine::two_to_the_f_minus_one(0x1p-16445L), 0x1p-16445L));
  EXPECT_TRUE(same(engine::two_to_the_f_minus_one(-0x1p-16445L), -0x1p-16445L));
}

}  // namespace
