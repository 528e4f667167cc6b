// Integers of any size, for the exact decisions of the analysis that 128
// bits cannot hold: the payment's rounding up (powers of 1 + i to the n-th,
// n up to 1200), the sign of the net present value at an IRR midpoint
// (powers up to the 40th of five-digit numerators), and the Sturm sequence
// that counts the IRRs (its subresultants' exact quotients).
//
// The engine's wide numbers (engine/wide_float.h) are truncating binary
// floating point for the logarithm, positive only and private to the
// engine; GMP has no WebAssembly build in Debian. These few operations on
// 64-bit limbs are all that is needed: product, product by a word, sum,
// difference, comparison, exact quotient, shift. Not for use outside
// src/analysis.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace analysis::big {

// Little-endian 64-bit limbs without leading zero limbs (zero is empty).
class Nat {
 public:
  Nat() = default;
  explicit Nat(unsigned __int128 v) {
    while (v != 0) {
      limbs_.push_back(static_cast<std::uint64_t>(v));
      v >>= 64;
    }
  }
  bool zero() const { return limbs_.empty(); }

  friend Nat operator*(const Nat& a, const Nat& b) {
    Nat r;
    if (a.zero() || b.zero()) return r;
    r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      unsigned __int128 carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        unsigned __int128 t = static_cast<unsigned __int128>(a.limbs_[i]) * b.limbs_[j] + r.limbs_[i + j] + carry;
        r.limbs_[i + j] = static_cast<std::uint64_t>(t);
        carry = t >> 64;
      }
      r.limbs_[i + b.limbs_.size()] = static_cast<std::uint64_t>(carry);
    }
    r.trim();
    return r;
  }
  // a * a: each cross product once, doubled, then the squares.
  Nat squared() const {
    Nat r;
    const std::size_t n = limbs_.size();
    if (n == 0) return r;
    r.limbs_.assign(2 * n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      unsigned __int128 carry = 0;
      for (std::size_t j = i + 1; j < n; ++j) {
        unsigned __int128 t = static_cast<unsigned __int128>(limbs_[i]) * limbs_[j] + r.limbs_[i + j] + carry;
        r.limbs_[i + j] = static_cast<std::uint64_t>(t);
        carry = t >> 64;
      }
      r.limbs_[i + n] = static_cast<std::uint64_t>(carry);
    }
    std::uint64_t top = 0;
    for (std::uint64_t& limb : r.limbs_) {
      const std::uint64_t next = limb >> 63;
      limb = (limb << 1) | top;
      top = next;
    }
    unsigned __int128 carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned __int128 sq = static_cast<unsigned __int128>(limbs_[i]) * limbs_[i];
      unsigned __int128 t = static_cast<unsigned __int128>(r.limbs_[2 * i]) + static_cast<std::uint64_t>(sq) + carry;
      r.limbs_[2 * i] = static_cast<std::uint64_t>(t);
      t = static_cast<unsigned __int128>(r.limbs_[2 * i + 1]) + static_cast<std::uint64_t>(sq >> 64) + (t >> 64);
      r.limbs_[2 * i + 1] = static_cast<std::uint64_t>(t);
      carry = t >> 64;
    }
    r.trim();
    return r;
  }
  Nat times(std::uint64_t w) const {
    Nat r;
    if (w == 0) return r;
    r.limbs_.reserve(limbs_.size() + 1);
    unsigned __int128 carry = 0;
    for (std::uint64_t limb : limbs_) {
      unsigned __int128 t = static_cast<unsigned __int128>(limb) * w + carry;
      r.limbs_.push_back(static_cast<std::uint64_t>(t));
      carry = t >> 64;
    }
    if (carry != 0) r.limbs_.push_back(static_cast<std::uint64_t>(carry));
    return r;
  }
  friend Nat operator+(const Nat& a, const Nat& b) {
    const Nat& l = a.limbs_.size() >= b.limbs_.size() ? a : b;
    const Nat& s = a.limbs_.size() >= b.limbs_.size() ? b : a;
    Nat r;
    r.limbs_.reserve(l.limbs_.size() + 1);
    unsigned __int128 carry = 0;
    for (std::size_t i = 0; i < l.limbs_.size(); ++i) {
      unsigned __int128 t =
          static_cast<unsigned __int128>(l.limbs_[i]) + (i < s.limbs_.size() ? s.limbs_[i] : 0) + carry;
      r.limbs_.push_back(static_cast<std::uint64_t>(t));
      carry = t >> 64;
    }
    if (carry != 0) r.limbs_.push_back(static_cast<std::uint64_t>(carry));
    return r;
  }
  // a - b for a >= b.
  friend Nat operator-(const Nat& a, const Nat& b) {
    Nat r = a;
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
      const std::uint64_t sub = i < b.limbs_.size() ? b.limbs_[i] : 0;
      const std::uint64_t x = r.limbs_[i];
      const std::uint64_t d = x - sub - borrow;
      borrow = (x < sub || (x == sub && borrow != 0)) ? 1 : 0;
      r.limbs_[i] = d;
    }
    r.trim();
    return r;
  }
  friend Nat power(std::uint64_t base, int n);

  // The number of significant bits (0 for zero).
  int bit_length() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(64 * (limbs_.size() - 1)) + 64 - __builtin_clzll(limbs_.back());
  }
  // The value times 2^-shift as a double, rounded (0 where it underflows).
  double scaled(int shift) const {
    if (limbs_.empty()) return 0;
    const std::size_t n = limbs_.size();
    // The top 128 bits or fewer carry every bit a double keeps.
    if (n == 1) return std::ldexp(static_cast<double>(limbs_[0]), -shift);
    const double top = static_cast<double>(limbs_[n - 1]) * 0x1p64 + static_cast<double>(limbs_[n - 2]);
    return std::ldexp(top, static_cast<int>(64 * (n - 2)) - shift);
  }
  // this / w and the remainder, for a word w > 0.
  Nat divided(std::uint64_t w, std::uint64_t& remainder) const {
    Nat q;
    q.limbs_.assign(limbs_.size(), 0);
    unsigned __int128 r = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      r = (r << 64) | limbs_[i];
      q.limbs_[i] = static_cast<std::uint64_t>(r / w);
      r %= w;
    }
    remainder = static_cast<std::uint64_t>(r);
    q.trim();
    return q;
  }
  // this / d where d (not zero) divides this exactly: from the low limbs
  // up, each quotient limb the low limb times the inverse of d's (odd)
  // low limb modulo 2^64.
  Nat exact_quotient(const Nat& divisor) const {
    if (zero()) return {};
    int zeros = 0;
    while (((divisor.limbs_[static_cast<std::size_t>(zeros / 64)] >> (zeros % 64)) & 1) == 0) ++zeros;
    Nat a = shifted_right(zeros);
    const Nat d = divisor.shifted_right(zeros);
    const std::uint64_t d0 = d.limbs_[0];
    std::uint64_t inverse = d0;  // right to 3 bits; each step doubles them
    for (int k = 0; k < 6; ++k) inverse *= 2 - d0 * inverse;
    const std::size_t n = a.limbs_.size(), m = d.limbs_.size();
    Nat q;
    if (n < m) return q;
    q.limbs_.assign(n - m + 1, 0);
    std::vector<std::uint64_t>& r = a.limbs_;
    for (std::size_t i = 0; i + m <= n; ++i) {
      const std::uint64_t qi = r[i] * inverse;
      q.limbs_[i] = qi;
      std::uint64_t carry = 0, borrow = 0;
      for (std::size_t j = 0; j < m; ++j) {
        const unsigned __int128 p = static_cast<unsigned __int128>(qi) * d.limbs_[j] + carry;
        carry = static_cast<std::uint64_t>(p >> 64);
        const auto lo = static_cast<std::uint64_t>(p);
        const std::uint64_t x = r[i + j];
        r[i + j] = x - lo - borrow;
        borrow = (x < lo || x - lo < borrow) ? 1 : 0;
      }
      for (std::size_t k = i + m; (carry != 0 || borrow != 0) && k < n; ++k) {
        const std::uint64_t x = r[k];
        r[k] = x - carry - borrow;
        borrow = (x < carry || x - carry < borrow) ? 1 : 0;
        carry = 0;
      }
    }
    q.trim();
    return q;
  }
  Nat shifted_right(int bits) const {
    Nat r;
    const auto whole = static_cast<std::size_t>(bits / 64);
    const int part = bits % 64;
    if (whole >= limbs_.size()) return r;
    r.limbs_.assign(limbs_.begin() + static_cast<std::ptrdiff_t>(whole), limbs_.end());
    if (part != 0) {
      for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
        r.limbs_[i] = (r.limbs_[i] >> part) | (i + 1 < r.limbs_.size() ? r.limbs_[i + 1] << (64 - part) : 0);
      }
    }
    r.trim();
    return r;
  }
  friend int compare(const Nat& a, const Nat& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint64_t> limbs_;
};

// base^n, n >= 0, by squaring from the top bit down: every product is by
// the one-word base or a square.
inline Nat power(std::uint64_t base, int n) {
  Nat result(1u);
  for (int bit = 30; bit >= 0; --bit) {
    if (!result.zero() && !(result.limbs_.size() == 1 && result.limbs_[0] == 1)) result = result.squared();
    if ((n >> bit) & 1) result = result.times(base);
  }
  return result;
}

// A signed integer as sign and magnitude.
struct Int {
  bool negative = false;
  Nat mag;
  int sign() const { return mag.zero() ? 0 : (negative ? -1 : 1); }
};

inline Int operator+(const Int& a, const Int& b) {
  if (a.negative == b.negative) return {a.negative, a.mag + b.mag};
  const int c = compare(a.mag, b.mag);
  if (c == 0) return {};
  if (c > 0) return {a.negative, a.mag - b.mag};
  return {b.negative, b.mag - a.mag};
}

inline Int operator-(const Int& a) { return {!a.negative && !a.mag.zero(), a.mag}; }
inline Int operator-(const Int& a, const Int& b) { return a + -b; }
inline Int operator*(const Int& a, const Int& b) { return {a.negative != b.negative, a.mag * b.mag}; }
// a / b where b divides a exactly.
inline Int exact_quotient(const Int& a, const Int& b) {
  Nat q = a.mag.exact_quotient(b.mag);
  const bool negative = a.negative != b.negative && !q.zero();
  return {negative, std::move(q)};
}

inline Int times(const Int& a, const Nat& b) { return {a.negative, a.mag * b}; }
inline Int times(const Int& a, std::uint64_t w) { return {a.negative, a.mag.times(w)}; }

inline Int from(__int128 v) {
  Int r;
  r.negative = v < 0;
  r.mag = Nat(r.negative ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v));
  return r;
}

}  // namespace analysis::big
