// MPFR as the test oracle of the logarithm's and the exponential's correctly
// rounded steps: y log2 x and 2^f - 1 rounded to extended by MPFR's own
// correctly rounded log2 and exp2m1 in a loop that widens until the last
// bit is settled. For the tests, the fuzz harness and the comparison
// program only; the product does not link MPFR.
#pragma once

#include <cstdint>

#include "engine/xfloat.h"

namespace mpfr_oracle {

// The extended values nearest to y log2 x (finite y, finite x > 0) and to
// 2^f - 1 (|f| <= 1), ties to even.
engine::ext y_log2_x(engine::ext y, engine::ext x);
engine::ext two_to_the_f_minus_one(engine::ext f);

// ln 2 and log2 e truncated to `words` 64-bit words, most significant first,
// as MPFR computes them; each is checked against the engine's table.
void ln2_words(int words, std::uint64_t* out);
void log2_e_words(int words, std::uint64_t* out);

// 2^(j/64), or |2^(j/64) - 1| for j != 0, truncated to 128 significant bits
// as MPFR computes it: {high, low} 2^exp, the high word's top bit set; for
// checking the exponential's table.
struct Words128 {
  std::uint64_t high;
  std::uint64_t low;
  int exp;
};
Words128 two_to_the_j_over_64(int j, bool minus_one);

}  // namespace mpfr_oracle
