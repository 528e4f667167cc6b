// The logarithm's y log2 x and the exponential's 2^f - 1 against their
// correctly rounded values, worked out with exact arithmetic by
// tools/gen_transcendental_cases.py (tests/data/transcendental.txt).
#include <gtest/gtest.h>

#include <random>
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

// The fixed-point first pass against the MPFR loop, on arguments of the
// kinds the worksheet meets: every result it gives is the correctly rounded
// one, and it settles nearly all of them (else the loop runs where it need
// not). Outside its domain it gives nothing.
TEST(CorrectlyRounded, FirstPassAgreesWithTheWideLoop) {
  namespace detail = engine::xfloat_detail;
  std::mt19937_64 random(20261216);
  const auto between_one_and_two = [&] {
    return ext::from_fields(false, 16383, random() | (std::uint64_t{1} << 63));
  };
  constexpr int kRounds = 20000;
  int unsettled = 0;
  for (int i = 0; i < kRounds; ++i) {
    const ext x = between_one_and_two();
    // ln's y, then any y from 2^-20 to 2^20.
    const ext any_y = ext::from_fields(false, static_cast<unsigned>(16383 - 20 + random() % 41),
                                       random() | (std::uint64_t{1} << 63));
    for (const ext y : {engine::kLn2, any_y}) {
      const auto first = detail::y_log2_x_first_pass(y, x);
      if (!first) {
        ++unsettled;
        continue;
      }
      ASSERT_TRUE(same(*first, detail::y_log2_x_wide(y, x))) << hex(y) << " log2 " << hex(x);
    }
    // |f| from 2^-33 to below 1/2, either sign.
    const ext f = ext::from_fields(random() % 2 == 0, static_cast<unsigned>(16383 - 33 + random() % 32),
                                   random() | (std::uint64_t{1} << 63));
    const auto first = detail::two_to_the_f_minus_one_first_pass(f);
    if (!first) {
      ++unsettled;
      continue;
    }
    ASSERT_TRUE(same(*first, detail::two_to_the_f_minus_one_wide(f))) << "2^f - 1 of " << hex(f);
  }
  EXPECT_LT(unsettled, 3 * kRounds / 1000);

  // A monthly rate of 8 % a year, as the loan step takes the logarithm.
  const ext q = ext(1) + ext(8) / ext(100) / ext(12);
  EXPECT_TRUE(detail::y_log2_x_first_pass(engine::kLn2, q).has_value());
  EXPECT_FALSE(detail::y_log2_x_first_pass(engine::kLn2, 3).has_value());
  EXPECT_FALSE(detail::y_log2_x_first_pass(engine::kLn2, 1).has_value());
  EXPECT_FALSE(detail::y_log2_x_first_pass(-engine::kLn2, q).has_value());
  EXPECT_FALSE(detail::two_to_the_f_minus_one_first_pass(0.5L).has_value());
  EXPECT_FALSE(detail::two_to_the_f_minus_one_first_pass(0x1p-40L).has_value());
  EXPECT_FALSE(detail::two_to_the_f_minus_one_first_pass(0.0L).has_value());
}

}  // namespace
