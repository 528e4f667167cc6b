// The analysis' big integers: powers by squaring against repeated products.
#include <gtest/gtest.h>

#include <cstdint>

#include "analysis/big.h"

namespace {

using analysis::big::Nat;

// Checks power against n single multiplications by the same base, and squared against the general
// product. The largest bases lie just under 2^32 and 2^64, so products soon outgrow one machine
// word; exponent 0 must give 1.
TEST(AnalysisBig, PowersAndSquaresAgreeWithRepeatedProducts) {
  for (const std::uint64_t base : {1ull, 2ull, 2413ull, 4294967291ull, 18446744073709551557ull}) {
    for (const int n : {0, 1, 2, 3, 7, 64, 359, 360, 1200}) {
      SCOPED_TRACE(std::to_string(base) + "^" + std::to_string(n));
      Nat slow(1u);
      for (int k = 0; k < n; ++k) slow = slow.times(base);
      EXPECT_EQ(compare(analysis::big::power(base, n), slow), 0);
      EXPECT_EQ(compare(slow.squared(), slow * slow), 0);
    }
  }
  // Differences and signed sums across limbs.
  const Nat two128 = analysis::big::power(2, 128);
  // 2^128 - 1 has its low 128 bits all set, so the borrow and the carry back each cross them all.
  EXPECT_EQ(compare(two128 - Nat(1u) + Nat(1u), two128), 0);
  const analysis::big::Int sum = analysis::big::from(-5) + analysis::big::Int{false, two128};
  EXPECT_EQ(sum.sign(), 1);
  // Equal magnitudes of opposite sign must cancel to sign 0.
  EXPECT_EQ((analysis::big::from(7) + analysis::big::from(-7)).sign(), 0);
}

// The Sturm sequence's operations: exact quotients of products, words
// divided out, and the scaled value that the quick sign test starts from.
TEST(AnalysisBig, ExactQuotientsDivisionByAWordAndScaledValues) {
  using analysis::big::power;
  for (const int n : {1, 5, 40, 130}) {
    SCOPED_TRACE(n);
    const Nat a = power(3, n) * power(2, n % 70);  // an even divisor, and an odd one
    const Nat b = power(18446744073709551557ull, n / 3 + 1);
    EXPECT_EQ(compare((a * b).exact_quotient(b), a), 0);
    EXPECT_EQ(compare((a * b).exact_quotient(a), b), 0);
    std::uint64_t remainder = 1;
    EXPECT_EQ(compare((b.times(1000003) + Nat(17u)).divided(1000003, remainder), b), 0);
    EXPECT_EQ(remainder, 17u);
  }
  EXPECT_EQ(Nat(5u).scaled(0), 5.0);
  EXPECT_EQ(Nat(5u).scaled(-3), 40.0);
  EXPECT_EQ(power(2, 300).scaled(299), 2.0);
  EXPECT_EQ(power(2, 100).bit_length(), 101);
  const analysis::big::Int q = exact_quotient(analysis::big::from(-91), analysis::big::from(7));
  EXPECT_EQ(q.sign(), -1);
  EXPECT_EQ((q + analysis::big::from(13)).sign(), 0);
}

}  // namespace
