// The natural logarithm and the exponential, and the two steps under them
// that are not rational operations: y log2 x and 2^f - 1. Each step is
// correctly rounded to extended (to nearest, ties to even), so its last bit
// is the one that the exact value gives, on every processor.
//
// How a step is rounded correctly
// -------------------------------
// 1. A pass of width W bits (W = 64 N) computes an approximation A of the
//    exact result R in the binary floating point of wide_float.h, and a
//    count c such that |A - R| <= c u R, u = 2^(1-W) (below: how c is
//    counted). As R <= A (1 + 2 c u), |A - R| <= (c + 1) u A, which is
//    below 2 (c + 1) units of A's last place (A < 2^W units).
// 2. R then lies in [A - d, A + d] with d = 2 (c + 1) units; the passes take
//    d four times larger, room against a slip in the counting. Rounding to
//    extended is monotonic, so when both ends round to the same extended
//    value, so does R: that is the result. Denormal results and overflow to
//    infinity come out of the same test, as round_to_extended rounds the
//    ends as it rounds everything.
// 3. Otherwise R lies so close to a midpoint between two extended values
//    that W bits cannot tell the side (a hard case), and the next pass
//    repeats the computation with twice the words: 128 bits first
//    (transcendental_passes::kWidths), then 256, 512, 1024 and 2048.
//
// This is Ziv's strategy of retrying at growing precision [1]. R is never a
// midpoint itself, so a wide enough pass always settles it: log2 x is
// irrational for every x > 0 that is not a power of two (those are done
// exactly: y log2 2^k = y k), and 2^f - 1 is irrational for every
// non-integer rational f and an extended value for f = 1 and -1 (1 and
// -1/2: the passes settle those like any other, as they round the ends of
// an interval that holds one extended value and no midpoint).
//
// Why no argument reaches the cap
// -------------------------------
// The pass at W bits fails only where R lies within d of a midpoint: where
// its bits from the 66th to about the (W - 20)th after its leading one are
// all equal to the rounding bit's complement. d is below 2^20 units at every
// width because c stays under 2^16 (kCountBound, which settle checks; the
// widest c measured is under 10 000, at 2048 bits). Two kinds of argument
// come near a midpoint.
//
// Structured arguments: x next to a power of two. For the logarithm,
// y = kLn2 (ln 2 rounded to extended, a little above it) and
// x = 2^k (1 + e), e = j 2^-63 or e = -j 2^-64 with an integer 0 < j < 2^30,
//   R = y log2 x = y k + (y / ln 2) (e - e^2/2 + e^3/3 - ...)
//     = S + t,  S = y k + e,  t = g e - (1 + g) e^2/2 + O(e^3),
// with g = y / ln 2 - 1 = 0.522... 2^-64. S is an exact binary number: y k
// and e are both multiples of 2^-64. Where S falls on a midpoint of R's
// binade (about one (k, j) in 900 for j <= 8 above a power of two, one in
// 1700 below it, over every k), the side is t's sign, and
//   t = 2^-127 j (0.522... - j)       for e = j 2^-63,
//   t = -2^-128 j (0.522... + j/2)    for e = -j 2^-64,
// up to terms below j^3 2^-189: |t| >= 0.9 j 2^-128, a second order term of
// 2^-64 to 2^-79 units of R's last place (|R| < 2^14). Where S is not on a
// midpoint, R is at least 2^-64 - |t| away from one, and the first pass
// settles it. The 128-bit pass cannot see t (its d is up to 2^-44 units of
// R's last place), and the 256-bit pass always does (its d is below 2^-170
// units).
// tests/data/transcendental.txt pins such arguments, so that the tests
// cross the 256-bit pass. The exponential has no such arguments here: its
// f is t - i for t = v log2 e rounded, and 2^f - 1 = f ln 2 (1 + ...) has no
// exact leading term.
//
// Every other argument: taking R's bits beyond the 64th as independent and
// evenly distributed, the probabilistic estimate of the hard cases' length
// that the literature gives [2, 3], and that the exhaustive searches of
// binary64's hardest-to-round arguments agree with [2], the pass at W bits
// fails for about one argument in 2^(W - 86). The last pass, 2048 bits, is
// reached only where the 1024-bit pass fails: some 940 such bits in a row,
// a chance of 2^-940 for one argument, and there are fewer than 2^160
// arguments (pairs of extended values; the logarithm itself takes one y,
// and 2^80 x): fewer than 2^-780 of them are expected to reach the cap, and
// the comparison with the tests' oracle has found none beyond the 256-bit
// pass. Should one reach it, the step fails as an invalid operation whose
// message says why, and no figure is given for it.
//
// [1] A. Ziv, "Fast evaluation of elementary mathematical functions with
//     correctly rounded last bit", ACM Transactions on Mathematical
//     Software 17(3), 1991, 410-423.
// [2] V. Lefevre, J.-M. Muller, "Worst cases for correct rounding of the
//     elementary functions in double precision", 15th IEEE Symposium on
//     Computer Arithmetic (ARITH-15), 2001, 111-118.
// [3] J.-M. Muller, "Elementary Functions: Algorithms and Implementation",
//     3rd ed., Birkhauser, 2016: the chapter on the table maker's dilemma,
//     which also treats apart the arguments whose result starts with an
//     exact term, as the structured ones above.
//
// How c is counted
// ----------------
// Every quantity below is positive, and every operation of wide_float.h
// lies below its exact result by less than one or two units of its last
// place, a relative error below u or 2u. With the operands' own relative
// errors at most a u and b u (products of errors, a b u^2, stay below u,
// as a, b < kCountBound = 2^16 and u <= 2^-127):
//   a b (two wide values)          a + b + 2
//   a y, y an exact 64-bit value   a + 2
//   1/d, d an exact integer        2
//   a + b                          max(a, b) + 3
// Each pass adds up its count as it computes, so the bound it tests with is
// the one its own steps earned. Subtractions are counted where they happen.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/exp2_table.h"
#include "engine/failure.h"
#include "engine/last_result.h"
#include "engine/log_constants.h"
#include "engine/transcendental_passes.h"
#include "engine/wide_float.h"
#include "engine/working.h"
#include "engine/xfloat.h"
#include "engine/xfloat_parts.h"

namespace engine {

namespace {

using wide::Wide;
using xfloat_detail::kIntegerBit;
using xfloat_detail::round_to_extended;
using xfloat_detail::same_bits;
using xfloat_detail::u128;
using xfloat_detail::unpack;
using xfloat_detail::Unpacked;

// A wide value with the count c of its relative error (|error| <= c u).
template <std::size_t N>
struct Counted {
  Wide<N> value;
  unsigned c;
};

template <std::size_t N>
Counted<N> times(const Counted<N>& a, const Counted<N>& b) {
  return {wide::mul(a.value, b.value), a.c + b.c + 2};
}

template <std::size_t N>
Counted<N> plus(const Counted<N>& a, const Counted<N>& b) {
  return {wide::add(a.value, b.value), std::max(a.c, b.c) + 3};
}

// 1/d for d = 1 .. 127 at the first pass's width, each less than two units
// below it (c = 2), made once; wider passes divide when they need one.
constexpr std::uint64_t kReciprocals = 128;

const std::array<Counted<2>, kReciprocals>& reciprocals() {
  static const std::array<Counted<2>, kReciprocals> table = [] {
    std::array<Counted<2>, kReciprocals> t{};
    for (std::uint64_t d = 1; d < kReciprocals; ++d) t[d] = {wide::div(wide::from_u64<2>(1, 0), d), 2};
    return t;
  }();
  return table;
}

template <std::size_t N>
Counted<N> reciprocal(std::uint64_t d) {
  if constexpr (N == 2) {
    if (d < kReciprocals) return reciprocals()[d];
  }
  return {wide::div(wide::from_u64<N>(1, 0), d), 2};
}

// 1/k! for k = 1 .. kFactorials - 1 at the first pass's width, made once;
// wider passes make theirs as they need them. Each is the one before it
// times 1/k: c grows by 2 + 2 (the reciprocal's count and the product's).
// The first pass's series runs on a < 2^-7 and stops at a^14/14! (the count
// of terms in e_to_the_x_minus_one for top = -8 and 128 bits).
constexpr int kFactorials = 15;

template <std::size_t N>
[[gnu::noinline]] std::vector<Counted<N>> make_inverse_factorials(int count) {
  std::vector<Counted<N>> t(static_cast<std::size_t>(count));
  t[1] = {wide::from_u64<N>(1, 0), 0};
  for (int k = 2; k < count; ++k) {
    t[static_cast<std::size_t>(k)] =
        times(t[static_cast<std::size_t>(k - 1)], reciprocal<N>(static_cast<std::uint64_t>(k)));
  }
  return t;
}

const std::vector<Counted<2>>& first_pass_inverse_factorials() {
  static const std::vector<Counted<2>> table = make_inverse_factorials<2>(kFactorials);
  return table;
}

// The extended value of a non-negative integer v (K words, little-endian,
// non-zero) times 2^exp, with the sign given: its leading 128 bits, the
// lowest of them made 1 when any bit below them is, rounded once.
template <std::size_t K>
ext round_words(bool negative, const std::array<std::uint64_t, K>& v, int exp) {
  const int shift = wide::highest_bit(v) + 1 - 128;
  u128 sig = (u128{wide::bits_at(v, shift + 64)} << 64) | wide::bits_at(v, shift);
  if (wide::any_below(v, shift)) sig |= 1;
  return round_to_extended(negative, exp + shift, sig);
}

// The bound on c that the counting and the argument for the cap lean on.
constexpr unsigned kCountBound = 1u << 16;

// The rounding test of a pass: the extended value that every number within
// 8 (c + 1) units of the last place of a rounds to, with the given sign, or
// nothing when they do not all round alike. A count at kCountBound or past
// it would void the bound the pass tests with: such a pass settles nothing
// (checked in every build, not only where assert is on), and the step
// then fails rather than give a figure it cannot vouch for.
template <std::size_t N>
std::optional<ext> settle(bool negative, const Counted<N>& a) {
  if (a.c >= kCountBound) [[unlikely]]
    return std::nullopt;
  const std::uint64_t d = 8 * (std::uint64_t{a.c} + 1);
  std::array<std::uint64_t, N + 1> low{};
  std::array<std::uint64_t, N + 1> high{};
  // a >= 2^(W-1) units, far above d: low stays positive.
  std::uint64_t carry = d;
  std::uint64_t borrow = d;
  for (std::size_t i = 0; i < N; ++i) {
    const u128 up = u128{a.value.limb[i]} + carry;
    high[i] = static_cast<std::uint64_t>(up);
    carry = static_cast<std::uint64_t>(up >> 64);
    const u128 down = u128{a.value.limb[i]} - borrow;
    low[i] = static_cast<std::uint64_t>(down);
    borrow = (down >> 64) != 0 ? 1 : 0;
  }
  high[N] = carry;
  const ext from_low = round_words(negative, low, a.value.exp);
  const ext from_high = round_words(negative, high, a.value.exp);
  if (!same_bits(from_low, from_high)) return std::nullopt;
  return from_low;
}

template <std::size_t N>
Counted<N> ln2() {
  // Truncated: below ln 2 by less than one unit.
  return {wide::from_words<N>(log_constants::kLn2, log_constants::kWords, -64 * log_constants::kWords), 1};
}

template <std::size_t N>
Counted<N> log2_e() {
  return {wide::from_words<N>(log_constants::kLog2E, log_constants::kWords, 1 - 64 * log_constants::kWords), 1};
}

// ---------------------------------------------------------------------------
// y log2 x
//
// x = 2^k m with m in [3/4, 3/2), so that log2 x = k + log2 m with
// |log2 m| < 0.585 and nothing cancels badly: for k = 0 the result is
// log2 m itself, however near 1 m is; for k != 0 the sum is at least
// 1 - 0.585. log2 m = (2 / ln 2) atanh s with s = (m - 1) / (m + 1), an exact
// quotient of integers with -1/7 <= s < 1/5:
//   atanh s = s + s^3/3 + s^5/5 + ...,
// every term of the sign of s, computed as |s| (1 + z/3 + z^2/5 + ...) with
// z = s^2 < 1/25, so the sum keeps its relative error however small s is.

// x = 2^k m as k and s = (m - 1) / (m + 1) = +-num / den, den < 2^65.
struct Reduced {
  int k;
  bool s_negative;
  std::uint64_t num;
  u128 den;
};

Reduced reduce(ext x) {
  const Unpacked p = unpack(x);
  Reduced r{};
  r.k = p.exp2 + 63;  // m = p.m 2^-63 in [1, 2)
  if (p.m >= (kIntegerBit | (kIntegerBit >> 1))) {
    // m in [3/2, 2): take m/2 = p.m 2^-64 in [3/4, 1) and k + 1.
    r.k += 1;
    r.s_negative = true;
    r.num = static_cast<std::uint64_t>((u128{1} << 64) - p.m);
    r.den = (u128{1} << 64) + p.m;
  } else {
    r.s_negative = false;
    r.num = p.m - kIntegerBit;
    r.den = u128{p.m} + kIntegerBit;
  }
  return r;
}

// num / den for 0 < num < den < 2^65, in 63-bit digits of long division:
// enough of them that the quotient has at least W + 2 bits, then truncated
// to W bits. Less than 1 + 1/4 units below the exact quotient.
template <std::size_t N>
Counted<N> quotient(std::uint64_t num, u128 den) {
  constexpr int kDigits = (wide::kBits<N> + 66 + 62) / 63;
  std::array<std::uint64_t, N + 2> q{};
  u128 r = num;
  for (int digit = 0; digit < kDigits; ++digit) {
    const u128 current = r << 63;  // r < den < 2^65
    const auto next = static_cast<std::uint64_t>(current / den);
    r = current - u128{next} * den;
    for (std::size_t i = N + 1; i > 0; --i) q[i] = (q[i] << 63) | (q[i - 1] >> 1);
    q[0] = (q[0] << 63) | next;
  }
  return {wide::take_top<N>(q, -63 * kDigits), 2};
}

template <std::size_t N>
std::optional<ext> y_log2_x_at(ext y, ext x) {
  const Reduced r = reduce(x);
  const Counted<N> s = quotient<N>(r.num, r.den);
  const Counted<N> z = times(s, s);
  // atanh |s| = |s| h, h = 1 + z/3 + z^2/5 + ..., kept to the term of
  // z^(terms - 1): z^terms/(2 terms + 1) and all after it are below
  // 2^-W (1/3) / (1 - 1/25) < u/4 of h >= 1, one more u. As z < 2^(top + 1)
  // (top <= -5), z^terms < 2^-W once terms (-top - 1) >= W. The terms of
  // even and of odd powers are summed apart, in w = z^2, each by Horner's
  // rule from its last term (two chains that the processor overlaps), and
  // h = even + z odd: every quantity positive, counted as any product and
  // sum.
  const int per_term = -z.value.top() - 1;
  const int terms = (wide::kBits<N> + per_term - 1) / per_term;
  const Counted<N> w = times(z, z);
  const auto chain = [&](int first) {
    int last = first;
    while (last + 2 < terms) last += 2;
    Counted<N> sum = reciprocal<N>(static_cast<std::uint64_t>(2 * last + 1));
    for (int j = last - 2; j >= first; j -= 2)
      sum = plus(reciprocal<N>(static_cast<std::uint64_t>(2 * j + 1)), times(w, sum));
    return sum;
  };
  Counted<N> h = terms < 2 ? chain(0) : plus(chain(0), times(z, chain(1)));
  h.c += 1;
  const Counted<N> sum = times(s, h);
  // |log2 m| = 2 log2(e) atanh |s|.
  Counted<N> magnitude = times(sum, log2_e<N>());
  magnitude.value.exp += 1;
  bool log_negative = r.s_negative;
  if (r.k != 0) {
    const unsigned k = static_cast<unsigned>(r.k < 0 ? -r.k : r.k);
    const Counted<N> whole{wide::from_u64<N>(k, 0), 0};
    if (r.s_negative == (r.k < 0)) {
      magnitude = plus(whole, magnitude);
    } else {
      // |k| - |log2 m| >= 1 - 0.585: |log2 m|'s error grows by at most
      // 0.585 / 0.415 < 2 times, and the bits it loses below |k|'s last
      // place are below 1 / 0.415 < 3 u of the difference.
      magnitude = {wide::sub(whole.value, magnitude.value), 2 * magnitude.c + 3};
    }
    log_negative = r.k < 0;
  }
  // y log2 x = +-|y| |log2 x|, |y| = m 2^exp2 exactly.
  const Unpacked py = unpack(y);
  const Counted<N> product{wide::mul(magnitude.value, py.m, py.exp2), magnitude.c + 2};
  return settle(log_negative != py.negative, product);
}

// ---------------------------------------------------------------------------
// 2^f - 1 for 0 < |f| < 1
//
// e^x - 1 for x = +-a, a > 0, by its series. With a < 0.694, the terms
// a^j / j! fall by a factor of at least 2.8 each from the second on:
//   x > 0:  e^a - 1 = a + a^2/2! + a^3/3! + ...      (all terms positive)
//   x < 0:  e^-a - 1 = -(odd - even), odd = a + a^3/3! + ..., even =
//           a^2/2! + a^4/4! + ...: odd - even = 1 - e^-a >= 0.65 a, and
//           odd + even = e^a - 1, so the sums' errors grow by at most
//           (odd + even) / (odd - even) = e^a < 2 times, and the bits lost
//           below odd's last place are below 1.6 u of the difference.
// The terms left out are below 2^-W a in all, which is below 2 u of either
// result. The result is |e^x - 1|.
template <std::size_t N>
Counted<N> e_to_the_x_minus_one(const Counted<N>& a, bool negative) {
  // The terms a^k/k! for k <= K. What is left after them is below
  // 1.6 a^(K+1)/(K+1)!, which is below 2^-W a once
  // a^K/(K+1)! < 2^(-W-1): with a < 2^(top + 1) and log2 k! at least the
  // sum of floor(log2 j) for j <= k, that is
  // (top + 1) K - that sum for K + 1 <= -W - 1.
  int terms = 1;
  int log_factorial = 1;  // for K + 1 = 2
  while ((a.value.top() + 1) * terms - log_factorial > -wide::kBits<N> - 1) {
    ++terms;
    log_factorial += static_cast<int>(std::bit_width(static_cast<unsigned>(terms + 1))) - 1;
  }
  std::vector<Counted<N>> own_factorials;
  const auto inverse_factorial = [&](int k) -> const Counted<N>& {
    if constexpr (N == 2) {
      if (k < kFactorials) return first_pass_inverse_factorials()[static_cast<std::size_t>(k)];
    }
    if (own_factorials.empty()) own_factorials = make_inverse_factorials<N>(terms + 2);
    return own_factorials[static_cast<std::size_t>(k)];
  };
  // odd = a (1/1! + b/3! + b^2/5! + ...), even = b (1/2! + b/4! + ...),
  // b = a^2, each by Horner's rule from its last term of k <= K.
  const Counted<N> b = times(a, a);
  const auto series = [&](int first) {
    int last = first;
    while (last + 2 <= terms) last += 2;
    Counted<N> h = inverse_factorial(last);
    for (int k = last - 2; k >= first; k -= 2) h = plus(inverse_factorial(k), times(b, h));
    return h;
  };
  const Counted<N> odd = times(a, series(1));
  if (terms < 2) return {odd.value, odd.c + 2};
  const Counted<N> even = times(b, series(2));
  if (!negative) {
    Counted<N> sum = plus(odd, even);
    sum.c += 2;
    return sum;
  }
  return {wide::sub(odd.value, even.value), 2 * std::max(odd.c, even.c) + 4};
}

// 2^f - 1 = e^t - 1 with t = f ln 2, |t| < 0.694: the series alone. The
// passes from 256 bits up take this way for every f.
template <std::size_t N>
std::optional<ext> two_to_the_f_minus_one_by_series(ext f) {
  const Unpacked pf = unpack(f);
  const Counted<N> a = times(Counted<N>{wide::from_u64<N>(pf.m, pf.exp2), 0}, ln2<N>());
  return settle(pf.negative, e_to_the_x_minus_one(a, pf.negative));
}

// The 128-bit pass splits f = j/64 + r, j an integer and |r| <= 1/128, so
// that its series runs on |r| ln 2 < 2^-7.4 (14 terms or fewer, against
// about 30 for |f| near 1/2), and puts the parts together with
// D = 2^(j/64) - 1 and T = 2^(j/64) from exp2_table.h, each truncated
// (c = 1), and E = 2^r - 1:
//   2^f - 1 = D + T E.
// For j = 0 that is E, and for r = 0 it is D. Otherwise 2^f - 1 has the
// sign of j (|f| >= 1/128), and so has D. Where E has it too, the sum of
// the magnitudes counts as any sum. Where E has the other sign, the
// magnitude is |D| - T |E| > 0, and (|D| + T |E|) / (|D| - T |E|) is at most
// 3.02 over every j and every |r| <= 1/128 (largest at j = +-1): the
// operands' errors grow by at most 3.02 times, and the one unit of |D|'s
// last place that the difference may be off by is below
// |D| u <= 3.02 u of it; 4 (c + 1) bounds both.
// The table holds |j| <= 32: the exponential gives this step |f| <= 1/2.
// Beyond (|f| >= 65/128, the rest of the domain, which tests and oracles
// call), this pass gives nothing and the 256-bit pass's series settles it.
// A table entry, truncated (c = 1).
Counted<2> from_table(const exp2_table::Entry& entry) { return {{{entry.low, entry.high}, entry.exp}, 1}; }

template <std::size_t N>
std::optional<ext> two_to_the_f_minus_one_by_table(ext f) {
  static_assert(N == 2, "the table holds 128 bits");
  const Unpacked pf = unpack(f);
  // r = f and j = 0 below 2^-7. Above, |f| = m 2^exp2 < 1 with m's top bit
  // set (exp2 <= -64) is F 2^-70 exactly, 2^63 <= F < 2^70: j's magnitude is
  // F / 2^64 rounded half up (at least 1), and |f| - |j|/64 = R 2^-70 with
  // -2^63 <= R < 2^63.
  int j = 0;
  bool r_below = false;  // r has the other sign than f
  std::uint64_t r_m = pf.m;
  int r_exp2 = pf.exp2;
  if (pf.exp2 + 63 >= -7) {
    const u128 whole = u128{pf.m} << (pf.exp2 + 70);
    const auto steps = static_cast<std::uint64_t>((whole + (u128{1} << 63)) >> 64);
    const u128 step_bits = u128{steps} << 64;
    r_below = whole < step_bits;
    r_m = static_cast<std::uint64_t>(r_below ? step_bits - whole : whole - step_bits);
    r_exp2 = -70;
    if (steps > exp2_table::kRows) return std::nullopt;
    j = pf.negative ? -static_cast<int>(steps) : static_cast<int>(steps);
  }
  const auto index = static_cast<std::size_t>(j + exp2_table::kRows);
  const Counted<N> d = from_table(exp2_table::kMinusOne[index]);
  if (r_m == 0) return settle(pf.negative, d);
  const bool r_negative = pf.negative != r_below;
  const Counted<N> a = times(Counted<N>{wide::from_u64<N>(r_m, r_exp2), 0}, ln2<N>());
  const Counted<N> e = e_to_the_x_minus_one(a, r_negative);
  if (j == 0) return settle(pf.negative, e);
  const Counted<N> t = from_table(exp2_table::kPower[index]);
  const Counted<N> te = times(t, e);
  if (!r_below) return settle(pf.negative, plus(d, te));
  return settle(pf.negative, Counted<N>{wide::sub(d.value, te.value), 4 * (std::max(d.c, te.c) + 1)});
}

template <std::size_t N>
std::optional<ext> two_to_the_f_minus_one_at(ext f) {
  if constexpr (N == 2) {
    return two_to_the_f_minus_one_by_table<N>(f);
  } else {
    return two_to_the_f_minus_one_by_series<N>(f);
  }
}

// The passes from 256 bits up settle a few arguments in 100 000: marked
// cold, they and what only they call are laid out apart from the code that
// runs, so that a program's start reads none of their pages.
template <template <std::size_t> class Pass, typename... Args>
[[gnu::cold, gnu::noinline]] std::optional<ext> at_wider_width(int words, Args... args) {
  switch (words) {
    case 4:
      return Pass<4>::run(args...);
    case 8:
      return Pass<8>::run(args...);
    case 16:
      return Pass<16>::run(args...);
    case 32:
      return Pass<32>::run(args...);
    default:
      return std::nullopt;
  }
}

template <template <std::size_t> class Pass, typename... Args>
std::optional<ext> at_width(int words, Args... args) {
  switch (words) {
    case 2:
      return Pass<2>::run(args...);
    default:
      return at_wider_width<Pass>(words, args...);
  }
}

template <std::size_t N>
struct LogPass {
  static std::optional<ext> run(ext y, ext x) { return y_log2_x_at<N>(y, x); }
};

template <std::size_t N>
struct ExpPass {
  static std::optional<ext> run(ext f) { return two_to_the_f_minus_one_at<N>(f); }
};

// The first passes, which settle nearly every argument, have their wide
// products and sums inlined: no calls in their series.
template <>
struct LogPass<2> {
  [[gnu::flatten]] static std::optional<ext> run(ext y, ext x) { return y_log2_x_at<2>(y, x); }
};

template <>
struct ExpPass<2> {
  [[gnu::flatten]] static std::optional<ext> run(ext f) { return two_to_the_f_minus_one_at<2>(f); }
};

[[noreturn]] void throw_unsettled(const char* step) {
  throw Failure(FailureKind::InvalidOperation,
                std::string("Invalid floating point operation (the last bit of ") + step + " could not be settled)");
}

// The exactly known results: y log2 2^k = y k, rounded once, and zero times
// a logarithm. Nothing for every other argument.
std::optional<ext> y_log2_x_exact(ext y, ext x) {
  const Unpacked px = unpack(x);
  const int k = px.exp2 + 63;
  const bool power_of_two = px.m == kIntegerBit;
  const bool log_negative = k < 0 || (k == 0 && !power_of_two);  // x < 1
  if (y.is_zero() || (power_of_two && k == 0)) {
    return ext::from_fields(y.negative() != log_negative, 0, 0);
  }
  if (!power_of_two) return std::nullopt;
  // y k: at most 64 + 15 bits, rounded once.
  const Unpacked py = unpack(y);
  const u128 k_magnitude{static_cast<unsigned>(k < 0 ? -k : k)};
  const u128 product = u128{py.m} * k_magnitude;
  return round_to_extended(py.negative != (k < 0), py.exp2, product);
}

ext quiet_nan() { return ext::from_fields(true, 0x7FFF, 0xC000000000000000ULL); }

}  // namespace

namespace transcendental_passes {

std::optional<ext> y_log2_x_pass(int words, ext y, ext x) { return at_width<LogPass>(words, y, x); }

std::optional<ext> two_to_the_f_minus_one_pass(int words, ext f) { return at_width<ExpPass>(words, f); }

ext y_log2_x_within(std::span<const int> widths, ext y, ext x) {
  if (!y.is_finite() || !x.is_finite() || x.negative() || x.is_zero()) return quiet_nan();
  if (const std::optional<ext> exact = y_log2_x_exact(y, x)) return *exact;
  for (const int words : widths) {
    if (const std::optional<ext> settled = y_log2_x_pass(words, y, x)) return *settled;
  }
  throw_unsettled("a logarithm");
}

ext two_to_the_f_minus_one_within(std::span<const int> widths, ext f) {
  if (f.is_nan() || abs(f) > ext(1)) return quiet_nan();
  if (f.is_zero()) return f;  // +-0, exact
  for (const int words : widths) {
    if (const std::optional<ext> settled = two_to_the_f_minus_one_pass(words, f)) return *settled;
  }
  throw_unsettled("an exponential");
}

}  // namespace transcendental_passes

ext y_log2_x(ext y, ext x) { return transcendental_passes::y_log2_x_within(transcendental_passes::kWidths, y, x); }

ext two_to_the_f_minus_one(ext f) {
  return transcendental_passes::two_to_the_f_minus_one_within(transcendental_passes::kWidths, f);
}

// ---------------------------------------------------------------------------
// The logarithm and the exponential.

namespace {

thread_local xfloat_detail::LastResult last_ln;
thread_local xfloat_detail::LastResult last_exp;

// Both number their result as a step of the working when a handler run is
// being recorded (engine/working.h).
ext ln_unrecorded(ext v) {
  if (v.is_zero()) throw_division_by_zero();  // either sign
  if (v.negative() || v.is_nan()) throw_invalid_operation();
  if (v.is_infinite()) return v;
  if (last_ln.holds(v)) return last_ln.result;
  return last_ln.keep(v, y_log2_x(kLn2, v));
}

ext exp_unrecorded(ext v) {
  if (v.is_nan()) throw_invalid_operation();
  if (last_exp.holds(v)) return last_exp.result;
  // 1. t = v log2 e, rounded to extended. Its overflow (|v| beyond about
  //    8E4931) is an overflow failure of the multiplication, whatever the
  //    sign.
  const ext t = v * kLog2E;
  if (!t.is_finite()) {
    if (v.is_finite() || !v.negative()) throw_overflow();
    return ext{};  // exp of -infinity, which the worksheet never produces
  }
  // 2. i = t rounded to the nearest integer, ties to even; f = t - i, exact.
  const ext i = nearest_integer(t);
  const ext f = t - i;
  // 3. r = (2^f - 1) + 1.
  const ext r = two_to_the_f_minus_one(f) + ext(1);
  // 4. r 2^i, rounded once: infinite beyond the extended range, denormal or
  //    zero below it. Beyond |i| = 2^15 the result is infinite or zero
  //    whatever r is, so i is bounded before it becomes an int.
  const ext bound = 40000;
  const int scale = i > bound ? 40000 : i < -bound ? -40000 : static_cast<int>(nearest_double(i));
  const Unpacked p = unpack(r);
  const ext result = round_to_extended(p.negative, p.exp2 + scale, p.m);
  if (!result.is_finite()) throw_overflow();
  return last_exp.keep(v, result);
}

}  // namespace

ext ln(ext v) {
  const ext result = ln_unrecorded(v).with_origin(0);
  if (working::Recorder* r = working::active()) return r->operation(working::Op::Ln, v, result);
  return result;
}

ext exp(ext v) {
  const ext result = exp_unrecorded(v).with_origin(0);
  if (working::Recorder* r = working::active()) return r->operation(working::Op::Exp, v, result);
  return result;
}

}  // namespace engine
