// Exact decimal arithmetic of the analysis (analysis.h states the rules):
// signed 128-bit integers of a fixed decimal scale (cents, millionths of a
// percent, hundredths), division rounded half away from zero, texts of
// figures, and the exact decimal a number text writes. Not for use outside
// src/analysis and its tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace analysis::exact {

using i128 = __int128;

// 10^15 money units in cents: the bound of every money figure.
inline constexpr i128 kMoneyBound = static_cast<i128>(100'000'000'000'000'000LL);  // 10^17 cents
// Percentages are held in millionths; a larger magnitude than this is held
// as this (with its sign): any non-zero money figure it scales then lies
// beyond the bound, as it would exactly.
inline constexpr i128 kPercentClamp = static_cast<i128>(1'000'000'000'000'000LL) * 1'000'000'000'000'000LL;  // 10^30

i128 pow10(int n);  // 0 <= n <= 38

// num / den rounded half away from zero; den != 0. |num| < 2^127.
i128 div_round(i128 num, i128 den);
// num / den rounded up (toward +infinity); den > 0.
i128 div_ceil(i128 num, i128 den);

// a * b, or nothing when it overflows 128 bits.
std::optional<i128> mul(i128 a, i128 b);

// v / 10^scale written with `scale` decimals and a "." ("-1234.50"), zero
// without a sign.
std::string fixed_text(i128 v, int scale);

// The exact decimal value a text writes, rounded half away from zero to
// `scale` decimals: the integer v with value ~ v / 10^scale. Nothing when the
// worksheet's number reading rejects the text. `huge` tells that the
// magnitude reached 10^36 units of the scale; v is then +-10^36.
struct Scaled {
  i128 v = 0;
  bool huge = false;
};
std::optional<Scaled> read_scaled(std::string_view text, std::string_view separator, int scale);

}  // namespace analysis::exact
