/*
 * Runs the same random operands through the software arithmetic on ext and the x87 operations on
 * long double, and adds the outcome to a Tally the caller keeps across rounds. Operations that
 * must agree go through check, which counts mismatches and keeps a description of the first.
 * Transcendental results may differ in the last bits, so tally_difference records how often and
 * how far instead. Unqualified calls on long double values are the x87 side; those qualified with
 * engine:: are the software.
 */
#include "oracle/x87/compare.h"

#include <bit>
#include <cmath>
#include <sstream>

#include "engine/failure.h"

namespace x87 {

using engine::ext;

namespace {

void check(Tally& tally, bool agree, const std::string& what) {
  ++tally.exact;
  if (agree) return;
  ++tally.mismatches;
  if (tally.first_mismatch.empty()) tally.first_mismatch = what;
}

// Operands are written in hex so that a reported mismatch names their exact bits; one-operand
// checks pass the same value twice.
std::string show(const char* op, ext a, ext b) { return std::string(op) + " " + hex(a) + " " + hex(b); }

// Whether the worksheet's function fails with `kind`.
template <typename F>
bool fails_with(F&& f, engine::FailureKind kind) {
  try {
    f();
  } catch (const engine::Failure& failure) {
    // A Failure of another kind counts as disagreement, and an exception of any other type passes
    // through to the caller.
    return failure.kind() == kind;
  }
  return false;
}

// The position of v among the extended values of its sign.
unsigned __int128 ordinal(ext v) {
  const unsigned biased = v.biased_exponent();
  if (biased == 0) return v.significand();
  // Consecutive values get consecutive numbers, even across the denormal boundary: the largest
  // denormal is 2^63 - 1, and the smallest normal, biased exponent 1 with significand 2^63, gives
  // 0 + 2^63.
  return (static_cast<unsigned __int128>(biased - 1) << 63) + v.significand();
}

// How many units in the last place a and b lie apart (both finite, same sign).
std::uint64_t ulps_apart(ext a, ext b) {
  // Opposite signs yield the largest count, so a wrong sign, even on a zero, dominates
  // largest_ulps.
  if (a.negative() != b.negative()) return ~std::uint64_t{0};
  const unsigned __int128 x = ordinal(a);
  const unsigned __int128 y = ordinal(b);
  return static_cast<std::uint64_t>(x > y ? x - y : y - x);
}

void tally_difference(Tally& tally, ext software, long double hardware, std::uint64_t& differ) {
  const ext h = from_long_double(hardware);
  if (same(software, hardware)) return;
  ++differ;
  const std::uint64_t ulps = ulps_apart(software, h);
  if (ulps > tally.largest_ulps) tally.largest_ulps = ulps;
}

}  // namespace

void compare_exact(Operands& operands, Tally& tally) {
  const ext a = operands.any();
  // Half the rounds take b from partner(a), the other half draw it independently of a.
  const ext b = (operands.word() & 1) ? operands.partner(a) : operands.any();
  const long double x = to_long_double(a);
  const long double y = to_long_double(b);

  check(tally, same(a + b, add(x, y)), show("+", a, b));
  check(tally, same(a - b, sub(x, y)), show("-", a, b));
  check(tally, same(a * b, mul(x, y)), show("*", a, b));
  check(tally, same(a / b, div(x, y)), show("/", a, b));
  // The three relations count as one comparison.
  check(tally, (a < b) == (x < y) && (a == b) == (x == y) && (a > b) == (x > y), show("<=>", a, b));

  // The worksheet's forms fail exactly where the x87 result overflows.
  if (!std::isfinite(mul(x, y))) {
    check(tally, fails_with([&] { engine::mul(a, b); }, engine::FailureKind::Overflow), show("mul fails", a, b));
  }
  if (!std::isfinite(add(x, y))) {
    check(tally, fails_with([&] { engine::add(a, b); }, engine::FailureKind::Overflow), show("add fails", a, b));
  }
  // A zero divisor is left out because its infinite quotient is not an overflow.
  if (y != 0 && !std::isfinite(div(x, y))) {
    check(tally, fails_with([&] { engine::div(a, b); }, engine::FailureKind::Overflow), show("div fails", a, b));
  }

  check(tally, same(engine::truncate(a), truncate(x)), show("truncate", a, a));
  check(tally, same(engine::nearest_integer(b), nearest_integer(y)), show("nearest integer", b, b));

  // Rounding to a double: the bits, and the failure beyond the double range.
  const ext d = operands.near_double();
  const double software = engine::nearest_double(d);
  const double hardware = to_double(to_long_double(d));
  // Comparing bit patterns tells -0 from +0, which == on doubles would not.
  check(tally, std::bit_cast<std::uint64_t>(software) == std::bit_cast<std::uint64_t>(hardware),
        show("as double", d, d));
  if (std::isinf(hardware)) {
    check(tally, fails_with([&] { engine::as_double(d); }, engine::FailureKind::Overflow),
          show("as double fails", d, d));
  }

  // Conversions from a double and from an integer are exact.
  const double z = std::bit_cast<double>(operands.word());
  // Random bits can form a NaN or an infinity, which are skipped.
  if (std::isfinite(z)) check(tally, same(ext(z), static_cast<long double>(z)), "from double " + std::to_string(z));
  const auto n = static_cast<std::int64_t>(operands.word());
  check(tally, same(ext::from_integer(n), static_cast<long double>(n)), "from integer " + std::to_string(n));
}

void compare_transcendental(Operands& operands, Tally& tally) {
  // y log2 x with y = ln 2, for x of any size.
  const ext x = abs(operands.any());
  // The logarithm needs x > 0: abs removes the sign and this test the zero.
  if (!x.is_zero()) {
    ++tally.log_steps;
    tally_difference(tally, engine::y_log2_x(engine::kLn2, x), y_log2_x(ln2(), to_long_double(x)), tally.log_differ);
  }
  // 2^f - 1 for the exponential's |f| <= 1/2.
  const ext f = operands.fraction();
  ++tally.f2xm1_steps;
  tally_difference(tally, engine::two_to_the_f_minus_one(f), two_to_the_f_minus_one(to_long_double(f)),
                   tally.f2xm1_differ);
  // The whole exponential over the worksheet's range of arguments.
  const ext v = ext::from_fields(operands.word() & 1, 0x3FFF - 20 + static_cast<unsigned>(operands.word() % 34),
                                 operands.word() | (std::uint64_t{1} << 63));
  const long double hardware = exp(to_long_double(v));
  if (std::isfinite(hardware)) {
    ++tally.exps;
    tally_difference(tally, engine::exp(v), hardware, tally.exps_differ);
  } else {
    // An infinite result has no distance in units, so the software's failure is checked instead,
    // among the exact comparisons.
    check(tally, fails_with([&] { engine::exp(v); }, engine::FailureKind::Overflow), show("exp fails", v, v));
  }
  // The constants are the x87's.
  check(tally, same(engine::kLn2, ln2()) && same(engine::kLog2E, log2e()), "constants");
}

// The text has five lines and no final newline.
std::string summary(const Tally& t) {
  std::ostringstream out;
  out << t.exact << " exact comparisons, " << t.mismatches << " mismatches";
  if (!t.first_mismatch.empty()) out << " (first: " << t.first_mismatch << ")";
  out << "\ny log2 x: " << t.log_differ << " of " << t.log_steps << " x87 results differ from the correctly rounded";
  out << "\n2^f - 1: " << t.f2xm1_differ << " of " << t.f2xm1_steps << " differ";
  out << "\nexp: " << t.exps_differ << " of " << t.exps << " differ";
  out << "\nlargest difference: " << t.largest_ulps << " units in the last place";
  return out.str();
}

}  // namespace x87
