// The IRR of a hold's flows (analysis.h's rules).
#include "analysis/irr.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "analysis/big.h"
#include "analysis/search.h"

namespace analysis {

namespace {

constexpr int kMidpointDenominator = 20000;  // IRR midpoints (2k + 1) / 20000
constexpr int kIrrLowest = -10000;           // -100.00 %
constexpr int kIrrHighest = 100000;          // 1000.00 %
using i128_t = __int128;
constexpr std::int64_t kUndecided = std::numeric_limits<std::int64_t>::min();

// The sign of NPV(r) (1 + r)^t at r = (2j + 1) / 20000 for the flows f:
// sum f_u c^(t-u) d^u with c = 20001 + 2j, d = 20000. A floating-point
// Horner sum decides when it lies beyond its error bound; the integers
// decide otherwise.
int npv_sign(const std::vector<std::int64_t>& f, std::int64_t j) {
  const std::size_t t = f.size() - 1;
  const std::int64_t c = kMidpointDenominator + 1 + 2 * j;
  const double y = static_cast<double>(c) / kMidpointDenominator;
  double sum = static_cast<double>(f[0]);
  double magnitude = std::fabs(sum);
  for (std::size_t u = 1; u <= t; ++u) {
    sum = sum * y + static_cast<double>(f[u]);
    magnitude = magnitude * y + std::fabs(static_cast<double>(f[u]));
  }
  // Horner's rounding (2t), the flows' and y's conversions (t + 2), with
  // room for the bound's own rounding.
  const double bound = static_cast<double>(4 * t + 4) * 0x1p-53 * magnitude;
  if (sum > bound) return 1;
  if (sum < -bound) return -1;
  big::Int acc = big::from(f[0]);
  big::Nat dpow(1u);
  for (std::size_t u = 1; u <= t; ++u) {
    acc = big::times(acc, static_cast<std::uint64_t>(c));
    dpow = dpow.times(kMidpointDenominator);
    acc = acc + big::times(big::from(f[u]), dpow);
  }
  return acc.sign();
}

// A floating-point estimate of the root, as a rate, for the search's start.
double estimate_rate(const std::vector<std::int64_t>& f) {
  const std::size_t t = f.size() - 1;
  double in = 0, out = 0;
  for (std::int64_t v : f) (v < 0 ? out : in) += std::fabs(static_cast<double>(v));
  double r = out > 0 && in > 0 ? std::pow(in / out, 1.0 / static_cast<double>(t)) - 1 : 0;
  for (int step = 0; step < 20; ++step) {
    double p = 0, dp = 0;
    const double y = 1 + r;
    for (std::size_t u = 0; u <= t; ++u) {
      dp = dp * y + p;
      p = p * y + static_cast<double>(f[u]);
    }
    if (dp == 0 || !std::isfinite(p) || !std::isfinite(dp)) break;
    double next = r - p / dp;
    if (!std::isfinite(next)) break;
    next = std::min(std::max(next, -0.99999), 20.0);
    if (std::fabs(next - r) < 1e-10) {
      r = next;
      break;
    }
    r = next;
  }
  return r;
}

// The one root where the flows change sign once (Descartes' rule of signs:
// exactly one), in hundredths of %, or kAbove.
std::int64_t single_root(const std::vector<std::int64_t>& f, std::optional<std::int64_t> guess) {
  // above(j): the rate rounds above midpoint j, (2j + 1) / 20000: the root
  // lies above it, or on it with j >= 0 (ties away from zero). With one sign
  // change the value has f[0]'s sign below the root and the other above it.
  const int first = f[0] > 0 ? 1 : -1;
  auto above = [&](std::int64_t j) {
    if (j < kIrrLowest) return true;
    if (j > kIrrHighest) return false;
    const int s = npv_sign(f, j) * -first;
    return s > 0 || (s == 0 && j >= 0);
  };
  std::int64_t start;
  if (guess) {
    start = *guess;
  } else {
    start = static_cast<std::int64_t>(std::llround(estimate_rate(f) * 10000));
  }
  start = std::min<std::int64_t>(std::max<std::int64_t>(start, kIrrLowest), kIrrHighest + 1);
  const std::int64_t k = smallest_true(start, [&](std::int64_t j) { return !above(j); });
  return k > kIrrHighest ? kAbove : k;
}

// --- several sign changes: Sturm's theorem ---------------------------------
//
// In x = 1 / (1 + r) the net present value is p(x) = sum f_u x^u, an
// integer polynomial; the rates r > -1 are the x > 0, one for one, r
// falling as x rises. The distinct roots of p in an interval are counted
// by Sturm's sequence p, p', -rem(p, p'), ...; it is computed here as the
// subresultant sequence (every quotient exact, the integers stay small)
// with each term made a positive multiple of the Sturm term.

using Poly = std::vector<big::Int>;  // coefficient of x^k at k; no leading zero

void trim(Poly& p) {
  while (!p.empty() && p.back().sign() == 0) p.pop_back();
}

int degree(const Poly& p) { return static_cast<int>(p.size()) - 1; }

// lc(B)^(deg A - deg B + 1) A modulo B.
Poly pseudo_remainder(Poly r, const Poly& b) {
  const big::Int& lead = b.back();
  int e = degree(r) - degree(b) + 1;
  while (!r.empty() && degree(r) >= degree(b)) {
    const big::Int top = r.back();
    const auto shift = static_cast<std::size_t>(degree(r) - degree(b));
    for (big::Int& c : r) c = c * lead;
    for (std::size_t k = 0; k < b.size(); ++k) r[k + shift] = r[k + shift] - top * b[k];
    trim(r);
    --e;
  }
  for (; e > 0; --e) {
    for (big::Int& c : r) c = c * lead;
  }
  return r;
}

big::Int power(const big::Int& x, int n) {
  big::Int r = big::from(1);
  for (int k = 0; k < n; ++k) r = r * x;
  return r;
}

// Sturm's sequence of p (degree >= 1), each term a positive multiple.
std::vector<Poly> sturm_sequence(const Poly& p) {
  std::vector<Poly> seq;
  Poly derivative;
  for (std::size_t k = 1; k < p.size(); ++k) derivative.push_back(big::times(p[k], static_cast<std::uint64_t>(k)));
  seq.push_back(p);
  seq.push_back(derivative);
  big::Int g = big::from(1), h = big::from(1);
  while (degree(seq.back()) > 0) {
    const Poly& a = seq[seq.size() - 2];
    const Poly& b = seq.back();
    const int delta = degree(a) - degree(b);
    Poly r = pseudo_remainder(a, b);
    if (r.empty()) break;  // b is the greatest common divisor
    // r = -lc(b)^(delta + 1) times a positive multiple of the Sturm term.
    int sign = (b.back().sign() < 0 && (delta + 1) % 2 == 1) ? 1 : -1;
    const big::Int divisor = g * power(h, delta);
    sign *= divisor.sign();
    for (big::Int& c : r) {
      c = big::exact_quotient(c, divisor);
      if (sign < 0) c = -c;
    }
    g = b.back();
    h = delta == 1 ? g : big::exact_quotient(power(g, delta), power(h, delta - 1));
    seq.push_back(std::move(r));
  }
  return seq;
}

int exact_sign(const Poly& p, std::uint64_t c, std::uint64_t d);

// Each term's coefficients as doubles times 2^-shift, for a quick sign.
struct Scaled {
  std::vector<double> c;
  double lost;  // what coefficients below a double's range lose at x <= 20000, at most
};

// The sign of the term q at x = c / d (c, d > 0): of sum q_k c^k d^(n-k).
// A floating-point Horner sum decides where it lies beyond its error
// bound; the integers decide otherwise.
int sign_at(const Poly& q, const Scaled& scaled, std::uint64_t c, std::uint64_t d) {
  const std::size_t n = q.size() - 1;
  const double x = static_cast<double>(c) / static_cast<double>(d);
  double sum = 0, magnitude = 0;
  for (std::size_t k = n + 1; k-- > 0;) {
    sum = sum * x + scaled.c[k];
    magnitude = magnitude * x + std::fabs(scaled.c[k]);
  }
  // Horner's rounding, x's and the coefficients' conversions, and what
  // the scaling lost of coefficients too small for a double.
  const double bound = static_cast<double>(4 * n + 16) * 0x1p-53 * magnitude + scaled.lost;
  if (std::isfinite(sum) && std::isfinite(bound)) {
    if (sum > bound) return 1;
    if (sum < -bound) return -1;
  }
  return exact_sign(q, c, d);
}

// The sign of p at x = c / d, exactly.
int exact_sign(const Poly& p, std::uint64_t c, std::uint64_t d) {
  const std::size_t n = p.size() - 1;
  big::Int acc = p[n];
  big::Nat dpow(1u);
  for (std::size_t k = n; k-- > 0;) {
    dpow = dpow.times(d);
    acc = big::times(acc, c) + big::times(p[k], dpow);
  }
  return acc.sign();
}

Scaled scaled_terms(const Poly& q) {
  int bits = 0;
  for (const big::Int& c : q) bits = std::max(bits, c.mag.bit_length());
  // The largest about 2^400: with x up to 20000 and degree 40 no sum
  // overflows; a coefficient below 2^-1000 of it is lost, and counted.
  const int shift = bits - 400;
  Scaled s;
  for (const big::Int& c : q) s.c.push_back(c.negative ? -c.mag.scaled(shift) : c.mag.scaled(shift));
  // Each below 2^-1074, times x^k <= 20000^40 < 2^572, 41 of them.
  s.lost = 0x1p-490;
  return s;
}

class Sturm {
 public:
  explicit Sturm(const Poly& p) : seq_(sturm_sequence(p)) {
    for (const Poly& q : seq_) scaled_.push_back(scaled_terms(q));
  }
  // Sign variations at x = c / d (not a root of p).
  int variations(std::uint64_t c, std::uint64_t d) const {
    int count = 0, last = 0;
    for (std::size_t i = 0; i < seq_.size(); ++i) {
      const int s = sign_at(seq_[i], scaled_[i], c, d);
      if (s != 0 && last != 0 && s != last) ++count;
      if (s != 0) last = s;
    }
    return count;
  }
  // At x -> 0+ (the lowest coefficient's sign) and x -> infinity (the
  // leading one's).
  int variations_at_zero() const {
    return variations_of([](const Poly& q) {
      for (const big::Int& c : q) {
        if (c.sign() != 0) return c.sign();
      }
      return 0;
    });
  }
  int variations_at_infinity() const {
    return variations_of([](const Poly& q) { return q.back().sign(); });
  }
  int value_sign(std::uint64_t c, std::uint64_t d) const { return sign_at(seq_[0], scaled_[0], c, d); }

 private:
  template <class SignOf>
  int variations_of(SignOf sign_of) const {
    int count = 0, last = 0;
    for (const Poly& q : seq_) {
      const int s = sign_of(q);
      if (s != 0 && last != 0 && s != last) ++count;
      if (s != 0) last = s;
    }
    return count;
  }
  std::vector<Poly> seq_;
  std::vector<Scaled> scaled_;
};

// p / (a x - b) for a root b / a (coprime) of p: exact, by Gauss's lemma.
Poly deflated(const Poly& p, std::uint64_t a, std::uint64_t b) {
  const std::size_t n = p.size() - 1;
  Poly q(n);
  std::uint64_t remainder = 0;
  // p_k = a q_{k-1} - b q_k, from the top down.
  big::Int carry = p[n];
  for (std::size_t k = n; k-- > 0;) {
    q[k] = {carry.negative, carry.mag.divided(a, remainder)};
    if (q[k].mag.zero()) q[k].negative = false;
    carry = p[k] + big::times(q[k], b);
  }
  trim(q);
  return q;
}

// x at midpoint j: 20000 / (20001 + 2j), in lowest terms.
std::pair<std::uint64_t, std::uint64_t> midpoint_x(std::int64_t j) {
  auto c = static_cast<std::uint64_t>(kMidpointDenominator);
  auto d = static_cast<std::uint64_t>(kMidpointDenominator + 1 + 2 * j);
  const std::uint64_t g = std::gcd(c, d);
  return {c / g, d / g};
}

// Every distinct root, rounded; several sign changes in f.
std::vector<std::int64_t> all_roots(const std::vector<std::int64_t>& f) {
  Poly p;
  for (std::int64_t v : f) p.push_back(big::from(v));
  trim(p);
  // Midpoints found to be roots: divided out of p, kept here.
  std::vector<std::int64_t> known;
  std::optional<Sturm> sturm;
  if (degree(p) >= 1) sturm.emplace(p);
  const auto rebuild = [&] {
    sturm.reset();
    if (degree(p) >= 1) sturm.emplace(p);
  };
  // The roots of p with x above x_j: those whose rate lies below m_j.
  const auto count_above = [&](std::int64_t j) {
    if (!sturm) return 0;
    const auto [c, d] = midpoint_x(j);
    if (sturm && sturm->value_sign(c, d) == 0) {
      // A root on the midpoint: divided out (twice for a double root, ...).
      known.push_back(j);
      while (degree(p) >= 1 && exact_sign(p, c, d) == 0) p = deflated(p, d, c);
      rebuild();
    }
    if (!sturm) return 0;
    return sturm->variations(c, d) - sturm->variations_at_infinity();
  };
  // C(j): the roots that round to j or below (a root on m_j rounds away
  // from zero).
  const auto rounded_at_most = [&](std::int64_t j) {
    int n = count_above(j);
    for (std::int64_t k : known) n += k < j || (k == j && j < 0);
    return n;
  };
  std::vector<std::int64_t> roots;
  // Jumps of C between lo and hi: the roots rounding to each place.
  const auto find = [&](auto& self, std::int64_t lo, int at_lo, std::int64_t hi, int at_hi) -> void {
    if (at_lo == at_hi) return;
    if (hi - lo == 1) {
      roots.insert(roots.end(), static_cast<std::size_t>(at_hi - at_lo), hi);
      return;
    }
    const std::int64_t mid = lo + (hi - lo) / 2;
    const int at_mid = rounded_at_most(mid);
    self(self, lo, at_lo, mid, at_mid);
    self(self, mid, at_mid, hi, at_hi);
  };
  const int highest = rounded_at_most(kIrrHighest);
  // The total, with p as it stands after that count's divisions.
  int total = sturm ? sturm->variations_at_zero() - sturm->variations_at_infinity() : 0;
  total += static_cast<int>(known.size());
  // No root rounds below -100.00 %: every rate lies above -100 %.
  find(find, kIrrLowest - 1, 0, kIrrHighest, highest);
  roots.insert(roots.end(), static_cast<std::size_t>(std::max(0, total - highest)), kAbove);
  return roots;
}

// --- the common case of several sign changes: Descartes' rule on halves --
//
// Vincent, Collins and Akritas: the roots of q in (0, 1) are at most the
// sign changes of (y + 1)^n q(1 / (y + 1)), and exactly that many where
// there are none or one. Halving (0, 1) until each part has none or one
// isolates every root far cheaper than Sturm's sequence; a part still
// undecided after 48 halvings (a double root, or two closer than 2^-48)
// leaves the count to Sturm.

int sign_changes(const Poly& q) {
  int count = 0, last = 0;
  for (const big::Int& c : q) {
    const int s = c.sign();
    if (s != 0 && last != 0 && s != last) ++count;
    if (s != 0) last = s;
  }
  return count;
}

// q(y + 1), in place: n (n + 1) / 2 additions.
void taylor_shift(Poly& q) {
  const std::size_t n = q.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (std::size_t j = n - 1; j-- > i;) q[j] = q[j] + q[j + 1];
  }
}

// 2^n q(y / 2): the coefficient of y^k times 2^(n - k).
Poly halved(const Poly& q) {
  Poly h = q;
  const std::size_t n = q.size() - 1;
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t bits = n - k; bits > 0;) {
      const std::size_t step = std::min<std::size_t>(bits, 62);
      h[k] = big::times(h[k], std::uint64_t{1} << step);
      bits -= step;
    }
  }
  return h;
}

// A root of p isolated in x: in the open interval between lo and hi (x
// as num / den), or exactly at lo where `exact`.
struct Isolated {
  std::uint64_t lo_num, lo_den, hi_num, hi_den;
  bool exact = false;
};

// Isolates the roots of the region's polynomial in (0, 1); q(y) is it at
// x = (c + y) / 2^k. In region 1 x stands for 1 / x of p. False where a
// part stays undecided.
bool isolate(const Poly& q, std::uint64_t c, int k, bool reciprocal, std::vector<Isolated>& out) {
  Poly t(q.rbegin(), q.rend());
  trim(t);
  if (t.empty()) return false;
  taylor_shift(t);
  const int changes = sign_changes(t);
  if (changes == 0) return true;
  const std::uint64_t den = std::uint64_t{1} << k;
  const auto interval = [&](std::uint64_t from, std::uint64_t to, std::uint64_t d) {
    // (from / d, to / d) in the region, as x of p.
    return reciprocal ? Isolated{d, to, d, from} : Isolated{from, d, to, d};
  };
  if (changes == 1) {
    out.push_back(interval(c, c + 1, den));
    return true;
  }
  if (k >= 48) return false;
  const Poly left = halved(q);
  // q at the middle: 2^n q(1/2) is the sum of left's coefficients.
  big::Int middle;
  for (const big::Int& v : left) middle = middle + v;
  if (middle.sign() == 0) {
    const std::uint64_t m = 2 * c + 1, d = 2 * den;
    out.push_back(reciprocal ? Isolated{d, m, d, m, true} : Isolated{m, d, m, d, true});
  }
  Poly right = left;
  taylor_shift(right);
  return isolate(left, 2 * c, k + 1, reciprocal, out) && isolate(right, 2 * c + 1, k + 1, reciprocal, out);
}

// x < u / v for x = a / b (all positive, below 2^64).
bool less(std::uint64_t a, std::uint64_t b, std::uint64_t u, std::uint64_t v) {
  return static_cast<unsigned __int128>(a) * v < static_cast<unsigned __int128>(u) * b;
}

// The rounded rate of a root isolated in an interval where it is the only
// one, by the signs of p at the midpoints within it.
std::int64_t rounded_root(const Poly& p, const std::vector<std::int64_t>& f, const Isolated& at) {
  if (at.exact) {
    // x = u / v: the rate (v - u) / u, in hundredths of % to the nearest,
    // ties away from zero.
    const auto u = static_cast<i128_t>(at.lo_num), v = static_cast<i128_t>(at.lo_den);
    const i128_t num = 10000 * (v - u);
    const i128_t mag = num < 0 ? -num : num;
    i128_t q = mag / u;
    if (2 * (mag - q * u) >= u) ++q;
    const i128_t h = num < 0 ? -q : q;
    return h > kIrrHighest ? kAbove : static_cast<std::int64_t>(h);
  }
  // The sign of p between the root and the low-rate end (the larger x):
  // p's there, or the opposite of p's at the other end where the low-rate
  // end is itself a root (found exactly, on a point of the halving).
  int high_x_sign = exact_sign(p, at.hi_num, at.hi_den);
  if (high_x_sign == 0) high_x_sign = -exact_sign(p, at.lo_num, at.lo_den);
  if (high_x_sign == 0) return kUndecided;
  const auto above = [&](std::int64_t j) {
    if (j < kIrrLowest) return true;
    if (j > kIrrHighest) return false;
    const std::uint64_t xn = kMidpointDenominator, xd = static_cast<std::uint64_t>(kMidpointDenominator + 1 + 2 * j);
    if (!less(xn, xd, at.hi_num, at.hi_den)) return true;  // x_j >= hi: m_j below the root's rate
    if (!less(at.lo_num, at.lo_den, xn, xd)) return false;
    const int s = npv_sign(f, j);
    if (s == 0) return j >= 0;
    return s == high_x_sign;
  };
  const std::int64_t k = smallest_true(kIrrLowest, [&](std::int64_t j) { return !above(j); });
  return k > kIrrHighest ? kAbove : k;
}

// Every distinct root, rounded, ascending, where halving isolates them.
std::optional<std::vector<std::int64_t>> isolated_roots(const std::vector<std::int64_t>& f) {
  Poly p;
  for (std::int64_t v : f) p.push_back(big::from(v));
  trim(p);
  std::vector<Isolated> found;
  big::Int at_one;
  for (const big::Int& c : p) at_one = at_one + c;
  if (at_one.sign() == 0) found.push_back({1, 1, 1, 1, true});
  const Poly reversed(p.rbegin(), p.rend());
  if (!isolate(p, 0, 0, false, found) || !isolate(reversed, 0, 0, true, found)) return std::nullopt;
  std::vector<std::int64_t> roots;
  for (const Isolated& at : found) {
    roots.push_back(rounded_root(p, f, at));
    if (roots.back() == kUndecided) return std::nullopt;  // roots at both ends: Sturm decides
  }
  std::sort(roots.begin(), roots.end());
  return roots;
}

}  // namespace

Irrs irrs(const std::vector<std::int64_t>& f, std::optional<std::int64_t> guess) {
  int changes = 0, last = 0;
  bool positive = false, negative = false;
  for (std::int64_t v : f) {
    const int s = v > 0 ? 1 : (v < 0 ? -1 : 0);
    if (s == 0) continue;
    (s > 0 ? positive : negative) = true;
    if (last != 0 && s != last) ++changes;
    last = s;
  }
  Irrs out;
  if (changes == 0) {
    out.none = positive ? Irrs::None::never_negative : Irrs::None::never_positive;
    return out;
  }
  if (changes == 1) {
    out.roots.push_back(single_root(f, guess));
    return out;
  }
  if (auto roots = isolated_roots(f)) {
    out.roots = std::move(*roots);
  } else {
    out.roots = all_roots(f);
  }
  if (out.roots.empty()) out.none = Irrs::None::never_zero;
  return out;
}

}  // namespace analysis
