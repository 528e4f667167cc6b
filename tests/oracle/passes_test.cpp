// Every pass of the logarithm's and the exponential's correctly rounded
// steps against MPFR: whatever a pass settles is the correctly rounded
// value, at every width, and the constants the passes scale by are the
// truncations of ln 2 and log2 e. (transcendental-compare runs the steps
// themselves on ten million arguments.)
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/exp2_table.h"
#include "engine/log_constants.h"
#include "engine/transcendental_passes.h"
#include "engine/xfloat.h"
#include "oracle/ext_neighbour.h"
#include "oracle/mpfr/mpfr_oracle.h"
#include "tests/engine/ext_testing.h"

namespace {

using engine::ext;
using ext_testing::hex;
using ext_testing::same;
namespace passes = engine::transcendental_passes;

TEST(Passes, EveryWidthGivesTheCorrectlyRoundedValue) {
  std::mt19937_64 random(7);
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  for (const int words : {1, 2, 4, 8, 16, 32}) {
    const int rounds = words >= 16 ? 40 : 400;
    int settled = 0;
    for (int i = 0; i < rounds; ++i) {
      const ext x = ext::from_fields(false, 16383 - 40 + random() % 80, random() | kTop);
      const ext y = i % 2 == 0 ? engine::kLn2 : ext::from_fields(random() % 2 == 0, 1 + random() % 0x7FFD, random() | kTop);
      const ext f = ext::from_fields(random() % 2 == 0, 16382 - random() % 70, random() | kTop);
      if (const auto log = passes::y_log2_x_pass(words, y, x)) {
        ++settled;
        ASSERT_TRUE(same(*log, mpfr_oracle::y_log2_x(y, x))) << words << " words: " << hex(y) << " log2 " << hex(x);
      }
      if (const auto power = passes::two_to_the_f_minus_one_pass(words, f)) {
        ++settled;
        ASSERT_TRUE(same(*power, mpfr_oracle::two_to_the_f_minus_one(f))) << words << " words: 2^f - 1 of " << hex(f);
      }
    }
    // From 128 bits on every one of these is settled; 64 bits settle few.
    if (words >= 2) {
      EXPECT_EQ(settled, 2 * rounds) << words << " words";
    } else {
      EXPECT_LT(settled, rounds / 10);
    }
  }
}

TEST(Passes, ConstantsAreTruncations) {
  namespace c = engine::log_constants;
  std::uint64_t words[c::kWords];
  mpfr_oracle::ln2_words(c::kWords, words);
  for (int i = 0; i < c::kWords; ++i) EXPECT_EQ(words[i], c::kLn2[i]) << "ln 2, word " << i;
  mpfr_oracle::log2_e_words(c::kWords, words);
  for (int i = 0; i < c::kWords; ++i) EXPECT_EQ(words[i], c::kLog2E[i]) << "log2 e, word " << i;
}

// The 128-bit pass of 2^f - 1 splits f at the nearest j/64: every j, on
// its points, halfway between two of them (where the split rounds), one
// unit either side of those, and on both sides of 1/128, below which it
// takes no table.
TEST(Passes, ExponentialAtItsTablePoints) {
  const ext step = ext(1) / ext(64);
  const ext half_step = ext(1) / ext(128);
  std::vector<ext> arguments;
  for (int j = 0; j < 64; ++j) {
    for (const ext base : {ext::from_integer(j) * step, ext::from_integer(j) * step + half_step}) {
      if (base.is_zero()) continue;
      arguments.push_back(base);
      arguments.push_back(oracle::neighbour(base, -1));
      arguments.push_back(oracle::neighbour(base, 1));
    }
  }
  for (const ext f : arguments) {
    for (const ext signed_f : {f, -f}) {
      const auto power = passes::two_to_the_f_minus_one_pass(2, signed_f);
      ASSERT_TRUE(power.has_value()) << hex(signed_f);
      EXPECT_TRUE(same(*power, mpfr_oracle::two_to_the_f_minus_one(signed_f))) << "2^f - 1 of " << hex(signed_f);
    }
  }
}

TEST(Passes, ExponentialTableIsTruncations) {
  namespace t = engine::exp2_table;
  for (int j = -t::kSteps; j <= t::kSteps; ++j) {
    const auto index = static_cast<std::size_t>(j + t::kSteps);
    for (const bool minus_one : {false, true}) {
      if (minus_one && j == 0) continue;
      const t::Entry& entry = minus_one ? t::kMinusOne[index] : t::kPower[index];
      const mpfr_oracle::Words128 expected = mpfr_oracle::two_to_the_j_over_64(j, minus_one);
      EXPECT_TRUE(entry.high == expected.high && entry.low == expected.low && entry.exp == expected.exp)
          << (minus_one ? "|2^(j/64) - 1|" : "2^(j/64)") << ", j = " << j;
    }
  }
}

}  // namespace
