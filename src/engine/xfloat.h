// Extended-precision arithmetic of the worksheet, with its failures.
//
// Every figure is computed in the x87 80-bit extended format (`long double`
// on x86-64 Linux): 64-bit significand, rounding to nearest, ties to even.
// Failures are detected from the values themselves (a zero divisor, an
// infinite result, the sign of a logarithm's argument), never through
// hardware traps, so nothing depends on the process's floating-point state
// and a failure leaves no trace in later calculations.
//
//   division by zero   a non-zero value divided by zero; ln of zero
//   invalid operation  zero divided by zero; ln of a negative value
//   overflow           a result beyond the extended range; rounding to a
//                      double beyond the double range; exp beyond extended
//
// Each failure is thrown as engine::Failure (engine/failure.h).
#pragma once

#include <cstdint>
#include <limits>

namespace engine {

using ext = long double;

static_assert(std::numeric_limits<long double>::digits == 64,
              "the worksheet needs the x87 80-bit extended format for long double");
static_assert(std::numeric_limits<long double>::max_exponent == 16384,
              "the worksheet needs the x87 80-bit extended format for long double");
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");

// The four operations, each result rounded to extended.
ext add(ext a, ext b);
ext sub(ext a, ext b);
ext mul(ext a, ext b);
ext div(ext a, ext b);

// The nearest double, ties to even ("as a double"). A rounded magnitude
// beyond the largest finite double is an overflow failure; a value too small
// becomes a denormal double or zero without failure.
double as_double(ext v);

// Drops the fraction, toward zero; exact. -0.5 gives a negative zero.
ext truncate(ext v);

// Natural logarithm: ln 2 x log2 v, as the x87 computes it (fyl2x).
ext ln(ext v);

// Exponential: 2^(v log2 e), split into an integer and a fraction as the x87
// computes it (f2xm1, fscale). Overflow failure beyond the extended range,
// and also when v log2 e itself is beyond it (|v| above about 8.2E4931, of
// either sign: that multiplication overflows); denormal or 0 when too small.
ext exp(ext v);

// Loads the x87 control word that every figure is computed under: 64-bit
// significand, rounding to nearest (ties to even), every exception masked
// (failures are read from the values above). Run once at start-up, so that
// nothing a library did to the control word before can shift a figure.
void set_floating_point_environment();

}  // namespace engine
