// Money and rates inside the analysis: distinct types for cents and for
// percentages as read, the bound, and R(x num / den). Not for use outside
// src/analysis and its tests.
#pragma once

#include <cstdint>
#include <numeric>
#include <string>

#include "analysis/exact.h"

namespace analysis {

// An amount of money in whole cents.
struct Cents {
  exact::i128 value = 0;
  friend bool operator==(const Cents&, const Cents&) = default;
};

// A percentage as read, in millionths of a per cent: 6.5 % is 6'500'000.
struct Rate {
  exact::i128 millionths = 0;
  friend bool operator==(const Rate&, const Rate&) = default;
};

// Thrown when a money figure passes the bound; the analysis is then empty.
// `figure` names it for the note ("the value"), `year` the projection's
// year it lies in (0: none).
struct Beyond {
  std::string figure;
  int year = 0;
};

// v within the bound, or Beyond{figure}.
inline exact::i128 checked(exact::i128 v, const char* figure) {
  if (v > exact::kMoneyBound || v < -exact::kMoneyBound) throw Beyond{figure};
  return v;
}

// num / den in lowest terms (den > 0), so that products stay within 64
// bits where they can.
struct Ratio {
  exact::i128 num, den;
};
inline Ratio lowest(exact::i128 num, exact::i128 den) {
  // Rates and growths fit 64 bits, where division is the processor's own.
  constexpr exact::i128 kWord = INT64_MAX;
  if (num > -kWord && num < kWord && den < kWord) {
    const std::int64_t g = std::gcd(static_cast<std::int64_t>(num), static_cast<std::int64_t>(den));
    if (g == 0) return {0, 1};
    return {num / g, den / g};
  }
  exact::i128 a = num < 0 ? -num : num, b = den;
  while (b != 0) {
    const exact::i128 t = a % b;
    a = b;
    b = t;
  }
  if (a == 0) return {0, 1};
  return {num / a, den / a};
}

// R(x num / den), a money figure.
inline exact::i128 money_times(exact::i128 x, exact::i128 num, exact::i128 den, const char* figure) {
  const auto p = exact::mul(x, num);
  if (!p) throw Beyond{figure};
  return checked(exact::div_round(*p, den), figure);
}

inline std::string money(exact::i128 cents) { return exact::fixed_text(cents, 2); }

}  // namespace analysis
