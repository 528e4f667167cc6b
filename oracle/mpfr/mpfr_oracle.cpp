// How the oracle rounds: an approximation A of the exact value R is computed
// with p bits (p = 128 first) by MPFR's correctly rounded log2 and exp2m1,
// with a bound d on |A - R|:
//   y log2 x:  T = log2 x rounded to p bits (|T - log2 x| <= 2^(e(T)-p-1),
//              e(T) the exponent with 2^(e-1) <= |T| < 2^e), then A = y T
//              exactly (p + 64 bits). With |y| = Y 2^g, 1/2 <= Y < 1,
//              |A - R| = |y| |T - log2 x| < 2^(g+e(T)-p-1) <= 2^(e(A)-p), so
//              d = 2^(e(A)-p+1) has a factor of two to spare.
//   2^f - 1:   A = exp2m1(f) rounded to p bits, |A - R| <= 2^(e(A)-p-1);
//              d = 2^(e(A)-p).
// R lies in [A - d, A + d] (the ends rounded outward); when both ends round
// to the same extended value, so does R. Otherwise p doubles.
#include "oracle/mpfr/mpfr_oracle.h"

#include <mpfr.h>

#include <cstdint>

namespace mpfr_oracle {

namespace {

using engine::ext;
using u128 = unsigned __int128;

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

class Big {
 public:
  explicit Big(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
  ~Big() { mpfr_clear(value_); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

struct Parts {
  bool negative;
  int exp2;
  std::uint64_t m;  // top bit set
};

Parts parts(ext v) {
  Parts p{v.negative(), 0, v.significand()};
  const int biased = v.biased_exponent() == 0 ? 1 : static_cast<int>(v.biased_exponent());
  p.exp2 = biased - 16383 - 63;
  while ((p.m & kIntegerBit) == 0) {
    p.m <<= 1;
    p.exp2 -= 1;
  }
  return p;
}

bool same_bits(ext a, ext b) {
  return a.negative() == b.negative() && a.biased_exponent() == b.biased_exponent() &&
         a.significand() == b.significand();
}

void set_exactly(mpfr_ptr out, ext v) {
  const Parts p = parts(v);
  mpfr_set_uj_2exp(out, p.m, p.exp2, MPFR_RNDN);
  if (p.negative) mpfr_neg(out, out, MPFR_RNDN);
}

// The extended value nearest to a (finite, non-zero): its leading 126
// bits, truncated, and a sticky bit for the rest, rounded once.
ext nearest_extended(mpfr_srcptr a) {
  Big leading(126);
  const int truncated = mpfr_set4(leading.get(), a, MPFR_RNDZ, MPFR_SIGN(a));
  const mpfr_exp_t e = mpfr_get_exp(leading.get());
  const bool negative = mpfr_signbit(leading.get()) != 0;
  mpfr_abs(leading.get(), leading.get(), MPFR_RNDN);
  mpfr_mul_2si(leading.get(), leading.get(), 126 - e - 64, MPFR_RNDN);  // hi + lo 2^-64
  const std::uint64_t hi = mpfr_get_uj(leading.get(), MPFR_RNDZ);
  mpfr_frac(leading.get(), leading.get(), MPFR_RNDN);
  mpfr_mul_2si(leading.get(), leading.get(), 64, MPFR_RNDN);
  const std::uint64_t lo = mpfr_get_uj(leading.get(), MPFR_RNDZ);
  u128 sig = (u128{hi} << 64) | lo;
  sig = (sig << 1) | (truncated != 0 ? 1 : 0);
  return engine::xfloat_detail::round_to_extended(negative, static_cast<int>(e) - 127, sig);
}

bool round_if_decided(mpfr_ptr a, mpfr_prec_t precision, long bits, ext& out) {
  const mpfr_exp_t e = mpfr_get_exp(a);
  Big low(precision + 8);
  Big high(precision + 8);
  Big d(2);
  mpfr_set_ui_2exp(d.get(), 1, e - bits, MPFR_RNDN);
  mpfr_sub(low.get(), a, d.get(), MPFR_RNDD);
  mpfr_add(high.get(), a, d.get(), MPFR_RNDU);
  const ext from_low = nearest_extended(low.get());
  const ext from_high = nearest_extended(high.get());
  if (!same_bits(from_low, from_high)) return false;
  out = from_low;
  return true;
}

constexpr mpfr_prec_t kFirstPrecision = 128;
constexpr mpfr_prec_t kLastPrecision = 1 << 16;

// MPFR's exponent range, as wide as it goes, so that no intermediate value
// of these loops overflows or underflows.
struct WideExponents {
  WideExponents() {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
  }
};

void words_of(mpfr_srcptr c, int words, std::uint64_t* out) {
  Big scaled(64 * words + 64);
  // c in [1/2, 2): its leading 64 words bits as an integer, truncated.
  const mpfr_exp_t e = mpfr_get_exp(c);
  mpfr_mul_2si(scaled.get(), c, 64 * words - e, MPFR_RNDZ);
  mpfr_floor(scaled.get(), scaled.get());
  for (int i = words - 1; i >= 0; --i) {
    Big rest(64 * words + 64);
    mpfr_div_2si(rest.get(), scaled.get(), 64, MPFR_RNDZ);
    mpfr_floor(rest.get(), rest.get());
    Big low(64 * words + 64);
    mpfr_mul_2si(low.get(), rest.get(), 64, MPFR_RNDZ);
    mpfr_sub(low.get(), scaled.get(), low.get(), MPFR_RNDZ);
    out[i] = mpfr_get_uj(low.get(), MPFR_RNDZ);
    mpfr_set(scaled.get(), rest.get(), MPFR_RNDZ);
  }
}

}  // namespace

ext y_log2_x(ext y, ext x) {
  static const WideExponents wide_exponents;
  const Parts px = parts(x);
  const bool log_negative = px.exp2 + 63 < 0 || (px.exp2 + 63 == 0 && px.m != kIntegerBit);
  if (y.is_zero() || (px.m == kIntegerBit && px.exp2 + 63 == 0)) {
    return ext::from_fields(y.negative() != log_negative, 0, 0);
  }
  Big mx(64);
  Big my(64);
  set_exactly(mx.get(), x);
  set_exactly(my.get(), y);
  if (px.m == kIntegerBit) {
    // log2 2^k = k: y k exactly (at most 64 + 15 bits), rounded once.
    Big product(128);
    mpfr_mul_si(product.get(), my.get(), px.exp2 + 63, MPFR_RNDN);
    return nearest_extended(product.get());
  }
  ext result;
  for (mpfr_prec_t p = kFirstPrecision;; p *= 2) {
    Big t(p);
    Big a(p + 64);
    mpfr_log2(t.get(), mx.get(), MPFR_RNDN);
    mpfr_mul(a.get(), t.get(), my.get(), MPFR_RNDN);  // exact
    if (round_if_decided(a.get(), p, p - 1, result)) return result;
    if (p >= kLastPrecision) return nearest_extended(a.get());
  }
}

ext two_to_the_f_minus_one(ext f) {
  static const WideExponents wide_exponents;
  if (f.is_zero()) return f;
  Big mf(64);
  set_exactly(mf.get(), f);
  ext result;
  for (mpfr_prec_t p = kFirstPrecision;; p *= 2) {
    Big a(p);
    mpfr_exp2m1(a.get(), mf.get(), MPFR_RNDN);
    if (round_if_decided(a.get(), p, p, result)) return result;
    if (p >= kLastPrecision) return nearest_extended(a.get());
  }
}

void ln2_words(int words, std::uint64_t* out) {
  Big c(64 * words + 64);
  mpfr_const_log2(c.get(), MPFR_RNDZ);
  words_of(c.get(), words, out);
}

void log2_e_words(int words, std::uint64_t* out) {
  Big ln2(64 * words + 128);
  mpfr_const_log2(ln2.get(), MPFR_RNDN);
  Big c(64 * words + 64);
  mpfr_ui_div(c.get(), 1, ln2.get(), MPFR_RNDZ);
  words_of(c.get(), words, out);
}

Words128 two_to_the_j_over_64(int j, bool minus_one) {
  Big exponent(64);
  mpfr_set_si(exponent.get(), j, MPFR_RNDN);
  mpfr_div_2ui(exponent.get(), exponent.get(), 6, MPFR_RNDN);  // exact
  Big c(128);
  if (minus_one) {
    mpfr_exp2m1(c.get(), exponent.get(), MPFR_RNDZ);
    mpfr_abs(c.get(), c.get(), MPFR_RNDN);
  } else {
    mpfr_exp2(c.get(), exponent.get(), MPFR_RNDZ);
  }
  std::uint64_t words[2];
  words_of(c.get(), 2, words);
  return {words[0], words[1], static_cast<int>(mpfr_get_exp(c.get())) - 128};
}

}  // namespace mpfr_oracle
