// Extended-precision arithmetic with failures detected from the values.
//
// `long double` on x86-64 is the x87 80-bit format and GCC computes with the
// x87 unit, whose default control word (precision 64 bits, rounding to
// nearest, every exception masked) is what the worksheet's 0x1332 amounts to
// once the unmasked conditions are detected here from operands and results.
// No code here reads or changes the floating-point environment: the masked
// exception flags that the operations leave behind mean nothing to anyone.
#include "engine/xfloat.h"

#include <cmath>

#include "engine/failure.h"

namespace engine {

namespace {

// A result that is not finite. NaN: an operation without a defined result
// (only reachable from non-finite operands, which never occur). Infinity
// from finite operands: overflow.
[[noreturn]] void fail_not_finite(ext result) {
  if (std::isnan(result)) throw_invalid_operation();
  throw_overflow();
}

bool finite(ext v) { return std::isfinite(v); }

// The x87 transcendental steps, each one instruction on the register stack.

// y * log2(x) with y the x87 constant ln 2 (fldln2, rounded to nearest).
ext ln2_times_log2(ext x) {
  ext result;
  asm("fldln2\n\t"
      "fxch %%st(1)\n\t"
      "fyl2x"
      : "=t"(result)
      : "0"(x)
      : "st(1)");
  return result;
}

// The x87 constant log2 e (fldl2e, rounded to nearest).
ext log2e() {
  ext result;
  asm("fldl2e" : "=t"(result));
  return result;
}

// Nearest integer, ties to even (frndint under rounding to nearest).
ext round_to_integer(ext x) {
  asm("frndint" : "+t"(x));
  return x;
}

// 2^f - 1 for |f| <= 1 (f2xm1).
ext two_to_the_minus_one(ext f) {
  asm("f2xm1" : "+t"(f));
  return f;
}

// r * 2^i for an integer i (fscale); infinite beyond the extended range,
// denormal or zero below it.
ext scale_by_power_of_two(ext r, ext i) {
  ext result;
  asm("fscale" : "=t"(result) : "0"(r), "u"(i));
  return result;
}

}  // namespace

ext add(ext a, ext b) {
  ext result = a + b;
  if (!finite(result) && finite(a) && finite(b)) fail_not_finite(result);
  return result;
}

ext sub(ext a, ext b) {
  ext result = a - b;
  if (!finite(result) && finite(a) && finite(b)) fail_not_finite(result);
  return result;
}

ext mul(ext a, ext b) {
  ext result = a * b;
  if (!finite(result) && finite(a) && finite(b)) fail_not_finite(result);
  return result;
}

ext div(ext a, ext b) {
  if (b == 0) {
    if (a == 0 || std::isnan(a)) throw_invalid_operation();
    throw_division_by_zero();
  }
  ext result = a / b;
  if (!finite(result) && finite(a) && finite(b)) fail_not_finite(result);
  return result;
}

double as_double(ext v) {
  double result = static_cast<double>(v);
  if (std::isinf(result) && finite(v)) throw_overflow();
  return result;
}

ext truncate(ext v) { return std::trunc(v); }

ext ln(ext v) {
  if (v == 0) throw_division_by_zero();  // either sign
  if (v < 0 || std::isnan(v)) throw_invalid_operation();
  return ln2_times_log2(v);
}

ext exp(ext v) {
  if (std::isnan(v)) throw_invalid_operation();
  // 1. t = v log2 e, rounded to extended. Its overflow (|v| beyond about
  //    8E4931) is an overflow failure of the multiplication, whatever the
  //    sign, as on the x87 with overflow unmasked.
  ext t = v * log2e();
  if (!finite(t)) {
    if (finite(v) || v > 0) throw_overflow();
    return 0;  // exp of -infinity, which the worksheet never produces
  }
  // 2. i = t rounded to the nearest integer, ties to even; f = t - i, exact.
  ext i = round_to_integer(t);
  ext f = t - i;
  // 3. r = (2^f - 1) + 1.
  ext r = two_to_the_minus_one(f) + 1;
  // 4. r 2^i: infinite beyond the extended range, denormal or zero below it.
  ext result = scale_by_power_of_two(r, i);
  if (!finite(result)) throw_overflow();
  return result;
}

void set_floating_point_environment() {
  // Precision control 11 (64 bits), rounding control 00 (nearest), all six
  // exception masks set.
  const unsigned short control_word = 0x037F;
  asm volatile("fnclex\n\tfldcw %0" : : "m"(control_word));
}

}  // namespace engine
