// The logarithm's y log2 x and the exponential's 2^f - 1 against their
// correctly rounded values, worked out with exact arithmetic by
// tools/gen_transcendental_cases.py (tests/data/transcendental.txt).
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/failure.h"
#include "engine/transcendental_passes.h"
#include "engine/xfloat.h"
#include "tests/engine/ext_testing.h"

namespace {

using engine::ext;
using ext_testing::from_hex;
using ext_testing::hex;
using ext_testing::same;

// Among them are logarithms next to a power of two that only the 256-bit
// pass settles: the table must hold some, so that this test crosses it.
TEST(CorrectlyRounded, GeneratedCases) {
  const auto rows = ext_testing::data_rows("transcendental.txt", 3);
  ASSERT_GT(rows.size(), 2000u);
  int failures = 0;
  int past_first_pass = 0;
  for (const auto& row : rows) {
    const ext argument = from_hex(row[1]);
    const ext expected = from_hex(row[2]);
    ext got;
    if (row[0] == "ylog2x") {
      got = engine::y_log2_x(engine::kLn2, argument);
      if (!engine::transcendental_passes::y_log2_x_pass(2, engine::kLn2, argument)) ++past_first_pass;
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
  EXPECT_GT(past_first_pass, 0) << "no logarithm in the table needs more than the first pass";
}

// The exact cases: a power of two's logarithm is y k in one rounding, and
// 2^f - 1 of 0 and the ends of its domain (which the passes settle: 1 and
// -1/2 are extended values).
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

// The first pass works in relative precision: however near 1 x is, from
// either side, and wherever x lies (below 1, above 2, denormal), it settles
// the last bit of nearly every logarithm, as it does for every interest
// rate the loan step meets, negative ones included; and likewise 2^f - 1
// for f near 0 and on both sides of +-1/2, the ends of what the exponential
// gives it.
TEST(CorrectlyRounded, FirstPassSettlesAlmostEverything) {
  namespace passes = engine::transcendental_passes;
  std::mt19937_64 random(20261216);
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  const auto near_one = [&](int bits, bool above) {
    const std::uint64_t k = 1 + (random() >> (64 - bits));
    return above ? ext::from_fields(false, 16383, kTop | k) : ext::from_fields(false, 16382, ~(k - 1));
  };
  struct Kind {
    const char* name;
    std::function<ext()> argument;
    bool logarithm;
  };
  const std::vector<Kind> kinds = {
      {"1 + ~2^-40", [&] { return near_one(24, true); }, true},
      {"1 + ~2^-48", [&] { return near_one(16, true); }, true},
      {"1 + ~2^-62", [&] { return near_one(2, true); }, true},
      {"1 - ~2^-48", [&] { return near_one(16, false); }, true},
      {"below 1",
       [&] { return ext::from_fields(false, static_cast<unsigned>(16300 + random() % 83), random() | kTop); }, true},
      {"above 2",
       [&] { return ext::from_fields(false, static_cast<unsigned>(16384 + random() % 16000), random() | kTop); }, true},
      {"denormal", [&] { return ext::from_fields(false, 0, random() >> (random() % 64) | 1); }, true},
      {"rates",
       [&] {
         return ext(1) + ext::from_integer(static_cast<std::int64_t>(random() % 40000) - 20000) / ext(100) / ext(1200);
       },
       true},
      {"f near 0",
       [&] {
         return ext::from_fields(random() % 2 == 0, static_cast<unsigned>(1 + random() % 16380), random() | kTop);
       },
       false},
      {"f near 1/2", [&] { return ext::from_fields(random() % 2 == 0, 16382, kTop | (random() >> 40)); }, false},
      {"f below 1/2", [&] { return ext::from_fields(random() % 2 == 0, 16381, ~(random() >> 40)); }, false},
  };
  constexpr int kRounds = 5000;
  for (const Kind& kind : kinds) {
    int unsettled = 0;
    for (int i = 0; i < kRounds; ++i) {
      const ext v = kind.argument();
      const auto first =
          kind.logarithm ? passes::y_log2_x_pass(2, engine::kLn2, v) : passes::two_to_the_f_minus_one_pass(2, v);
      if (!first) {
        ++unsettled;
        continue;
      }
      // What the first pass settles, the next one settles alike.
      const auto second =
          kind.logarithm ? passes::y_log2_x_pass(4, engine::kLn2, v) : passes::two_to_the_f_minus_one_pass(4, v);
      ASSERT_TRUE(second.has_value()) << kind.name << " " << hex(v);
      ASSERT_TRUE(same(*first, *second)) << kind.name << " " << hex(v);
    }
    EXPECT_LE(unsettled, kRounds / 500) << kind.name;
  }
}

// A pass too narrow to settle the last bit gives nothing, and where no pass
// settles it the step fails as an invalid operation that says why, rather
// than giving a figure: the steps with no pass at all show the failure.
TEST(CorrectlyRounded, UnsettledStepFails) {
  namespace passes = engine::transcendental_passes;
  const std::span<const int> no_pass;
  const ext q = ext(1) + ext(8) / ext(100) / ext(12);
  EXPECT_FALSE(passes::y_log2_x_pass(1, engine::kLn2, q).has_value());
  try {
    passes::y_log2_x_within(no_pass, engine::kLn2, q);
    ADD_FAILURE() << "no failure";
  } catch (const engine::Failure& failure) {
    EXPECT_EQ(failure.kind(), engine::FailureKind::InvalidOperation);
    EXPECT_EQ(failure.message(), "Invalid floating point operation (the last bit of a logarithm could not be settled)");
  }
  try {
    passes::two_to_the_f_minus_one_within(no_pass, 0.3L);
    ADD_FAILURE() << "no failure";
  } catch (const engine::Failure& failure) {
    EXPECT_EQ(failure.kind(), engine::FailureKind::InvalidOperation);
    EXPECT_EQ(failure.message(),
              "Invalid floating point operation (the last bit of an exponential could not be settled)");
  }
  // The exact results need no pass.
  EXPECT_TRUE(same(passes::y_log2_x_within(no_pass, 3, 8), 9.0L));
  EXPECT_TRUE(same(passes::two_to_the_f_minus_one_within(no_pass, -0.0L), -0.0L));
}

}  // namespace
