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
  for (const int words : {2, 4, 8, 16, 32}) {
    const int rounds = words >= 16 ? 40 : 400;
    int settled = 0;
    int beyond_table = 0;
    for (int i = 0; i < rounds; ++i) {
      const ext x = ext::from_fields(false, static_cast<unsigned>(16383 - 40 + random() % 80), random() | kTop);
      const ext y = i % 2 == 0 ? engine::kLn2
                               : ext::from_fields(random() % 2 == 0, static_cast<unsigned>(1 + random() % 0x7FFD),
                                                  random() | kTop);
      const ext f = ext::from_fields(random() % 2 == 0, static_cast<unsigned>(16382 - random() % 70), random() | kTop);
      // The 128-bit pass's table ends at |f| < 65/128.
      if (words == 2 && abs(f) >= ext(65) / ext(128)) ++beyond_table;
      if (const auto log = passes::y_log2_x_pass(words, y, x)) {
        ++settled;
        ASSERT_TRUE(same(*log, mpfr_oracle::y_log2_x(y, x))) << words << " words: " << hex(y) << " log2 " << hex(x);
      }
      if (const auto power = passes::two_to_the_f_minus_one_pass(words, f)) {
        ++settled;
        ASSERT_TRUE(same(*power, mpfr_oracle::two_to_the_f_minus_one(f))) << words << " words: 2^f - 1 of " << hex(f);
      }
    }
    // Every one of these is settled, but for the 128-bit pass's 2^f - 1
    // past its table.
    EXPECT_EQ(settled, 2 * rounds - beyond_table) << words << " words";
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
// takes no table. Past the table's last point, 32/64, and the half step
// after it, it gives nothing, and the step settles 2^f - 1 with the wider
// passes up to the domain's end.
TEST(Passes, ExponentialAtItsTablePoints) {
  const ext step = ext(1) / ext(64);
  const ext half_step = ext(1) / ext(128);
  std::vector<ext> arguments;
  for (int j = 0; j <= engine::exp2_table::kRows; ++j) {
    for (const ext base : {ext::from_integer(j) * step, ext::from_integer(j) * step + half_step}) {
      if (base.is_zero() || base >= ext(65) / ext(128)) continue;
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
  const ext past = ext(65) / ext(128);
  for (const ext f : {past, oracle::neighbour(past, 1), ext(0.75L), oracle::neighbour(ext(1), -1), ext(1)}) {
    for (const ext signed_f : {f, -f}) {
      EXPECT_FALSE(passes::two_to_the_f_minus_one_pass(2, signed_f).has_value()) << hex(signed_f);
      EXPECT_TRUE(same(engine::two_to_the_f_minus_one(signed_f), mpfr_oracle::two_to_the_f_minus_one(signed_f)))
          << "2^f - 1 of " << hex(signed_f);
    }
  }
  EXPECT_TRUE(same(passes::two_to_the_f_minus_one_pass(2, oracle::neighbour(past, -1)).value(),
                   mpfr_oracle::two_to_the_f_minus_one(oracle::neighbour(past, -1))));
}

TEST(Passes, ExponentialTableIsTruncations) {
  namespace t = engine::exp2_table;
  for (int j = -t::kRows; j <= t::kRows; ++j) {
    const auto index = static_cast<std::size_t>(j + t::kRows);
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
