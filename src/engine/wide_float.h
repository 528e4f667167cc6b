// Positive binary floating-point numbers of N 64-bit words, for the
// logarithm and the exponential (transcendental.cpp). Not for use outside
// src/engine.
//
// A Wide<N> is limbs 2^exp with the limbs an integer of W = 64 N bits whose
// top bit is set (the words little-endian). Every operation truncates its
// exact result to W bits, so it is never above the exact result and lies
// below it by less than the stated number of units of its last place; as the
// result is at least 2^(W-1) such units, each unit is a relative error below
// u = 2^(1-W). The callers count errors in multiples of u.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace engine::wide {

using u128 = unsigned __int128;

// The width in bits of N words.
template <std::size_t N>
inline constexpr int kBits = 64 * static_cast<int>(N);

template <std::size_t N>
struct Wide {
  static_assert(N >= 1);
  std::array<std::uint64_t, N> limb{};
  int exp = 0;
  // 2^top <= value < 2^(top + 1).
  int top() const { return exp + kBits<N> - 1; }
};

// The 64 bits of a little-endian integer that start at bit `pos` (bits
// below 0 and above the end are 0).
template <std::size_t K>
std::uint64_t bits_at(const std::array<std::uint64_t, K>& a, int pos) {
  if (pos <= -64 || pos >= 64 * static_cast<int>(K)) return 0;
  if (pos < 0) return a[0] << -pos;
  const auto i = static_cast<std::size_t>(pos / 64);
  const int s = pos % 64;
  std::uint64_t word = a[i] >> s;
  if (s != 0 && i + 1 < K) word |= a[i + 1] << (64 - s);
  return word;
}

// The position of the highest set bit, or -1 for zero.
template <std::size_t K>
int highest_bit(const std::array<std::uint64_t, K>& a) {
  for (std::size_t i = K; i-- > 0;) {
    if (a[i] != 0) return static_cast<int>(64 * i) + 63 - std::countl_zero(a[i]);
  }
  return -1;
}

// Whether any bit of a below bit `pos` is set.
template <std::size_t K>
bool any_below(const std::array<std::uint64_t, K>& a, int pos) {
  if (pos <= 0) return false;
  const auto whole = static_cast<std::size_t>(std::min(pos / 64, static_cast<int>(K)));
  for (std::size_t i = 0; i < whole; ++i) {
    if (a[i] != 0) return true;
  }
  const int rest = pos % 64;
  return whole < K && rest != 0 && (a[whole] & ((std::uint64_t{1} << rest) - 1)) != 0;
}

// The top W bits of a (non-zero) 2^exp, truncated: less than one unit of
// the result's last place below a 2^exp.
template <std::size_t N, std::size_t K>
Wide<N> take_top(const std::array<std::uint64_t, K>& a, int exp) {
  const int shift = highest_bit(a) + 1 - kBits<N>;  // bit `shift` of a becomes bit 0
  Wide<N> w;
  for (std::size_t i = 0; i < N; ++i) w.limb[i] = bits_at(a, shift + 64 * static_cast<int>(i));
  w.exp = exp + shift;
  return w;
}

// The top W bits of a 2^exp when a's highest bit is one of its top two
// (K > N words; a product of two values with their top bits set): as
// take_top, without searching for the highest bit.
template <std::size_t N, std::size_t K>
Wide<N> take_top_near(const std::array<std::uint64_t, K>& a, int exp) {
  const int high = (a[K - 1] >> 63) != 0 ? 64 * static_cast<int>(K) - 1 : 64 * static_cast<int>(K) - 2;
  const int shift = high + 1 - kBits<N>;
  Wide<N> w;
  constexpr std::size_t kFrom = K - N;  // the top N words
  if ((a[K - 1] >> 63) != 0) {
    for (std::size_t i = 0; i < N; ++i) w.limb[i] = a[kFrom + i];
  } else {
    for (std::size_t i = 0; i < N; ++i) w.limb[i] = (a[kFrom + i] << 1) | (a[kFrom + i - 1] >> 63);
  }
  w.exp = exp + shift;
  return w;
}

// v 2^exp for v != 0, exactly.
template <std::size_t N>
Wide<N> from_u64(std::uint64_t v, int exp) {
  return take_top<N>(std::array<std::uint64_t, 1>{v}, exp);
}

// A constant given as `count` words, most significant first, the last
// word's lowest bit standing for 2^exp: its top N words, truncated (below it
// by less than one unit).
template <std::size_t N>
Wide<N> from_words(const std::uint64_t* words, int count, int exp) {
  Wide<N> w;
  for (std::size_t i = 0; i < N; ++i) w.limb[N - 1 - i] = words[i];
  w.exp = exp + 64 * count - kBits<N>;
  return w;
}

// a b, less than one unit below it.
template <std::size_t N>
Wide<N> mul(const Wide<N>& a, const Wide<N>& b) {
  std::array<std::uint64_t, 2 * N> p{};
  for (std::size_t i = 0; i < N; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < N; ++j) {
      const u128 t = u128{a.limb[i]} * b.limb[j] + p[i + j] + carry;
      p[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    p[i + N] = carry;
  }
  // 2^(2W-2) <= p < 2^(2W).
  return take_top_near<N>(p, a.exp + b.exp);
}

// a y 2^exp for a 64-bit y with its top bit set, less than one unit below it.
template <std::size_t N>
Wide<N> mul(const Wide<N>& a, std::uint64_t y, int exp) {
  std::array<std::uint64_t, N + 1> p{};
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const u128 t = u128{a.limb[i]} * y + carry;
    p[i] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  p[N] = carry;
  return take_top_near<N>(p, a.exp + exp);
}

// a / d for 0 < d < 2^64: the quotient to 64 bits beyond a's last place,
// truncated, then to W bits: less than two units below it.
template <std::size_t N>
Wide<N> div(const Wide<N>& a, std::uint64_t d) {
  std::array<std::uint64_t, N + 1> q{};
  std::uint64_t r = 0;
  for (std::size_t i = N; i-- > 0;) {
    const u128 current = (u128{r} << 64) | a.limb[i];
    q[i + 1] = static_cast<std::uint64_t>(current / d);
    r = static_cast<std::uint64_t>(current - u128{q[i + 1]} * d);
  }
  q[0] = static_cast<std::uint64_t>((u128{r} << 64) / d);
  return take_top<N>(q, a.exp - 64);
}

// a + b, less than two units below it (the bits of the smaller operand
// below the larger one's last place, and a carry out of the top).
template <std::size_t N>
Wide<N> add(const Wide<N>& x, const Wide<N>& y) {
  const Wide<N>& a = x.exp >= y.exp ? x : y;
  const Wide<N>& b = x.exp >= y.exp ? y : x;
  const int shift = a.exp - b.exp;
  Wide<N> sum;
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const u128 t = u128{a.limb[i]} + bits_at(b.limb, shift + 64 * static_cast<int>(i)) + carry;
    sum.limb[i] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  sum.exp = a.exp;
  if (carry != 0) {
    // The carry becomes the top bit; the lowest bit is dropped.
    for (std::size_t i = 0; i + 1 < N; ++i) sum.limb[i] = (sum.limb[i] >> 1) | (sum.limb[i + 1] << 63);
    sum.limb[N - 1] = (sum.limb[N - 1] >> 1) | (std::uint64_t{1} << 63);
    sum.exp += 1;
  }
  return sum;
}

// a - b for a > b: b's bits below a's last place are dropped, so the
// result lies above the exact difference by less than one unit of a's last
// place (and is otherwise exact).
template <std::size_t N>
Wide<N> sub(const Wide<N>& a, const Wide<N>& b) {
  const int shift = a.exp - b.exp;
  std::array<std::uint64_t, N> s{};
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint64_t subtrahend = bits_at(b.limb, shift + 64 * static_cast<int>(i));
    const u128 t = u128{a.limb[i]} - subtrahend - borrow;
    s[i] = static_cast<std::uint64_t>(t);
    borrow = (t >> 64) != 0 ? 1 : 0;
  }
  return take_top<N>(s, a.exp);
}

}  // namespace engine::wide
