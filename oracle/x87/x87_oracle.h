// The x87 unit's own extended arithmetic, as a test oracle for the software
// arithmetic of engine/xfloat.h (x86-64 only; never part of the product).
//
// Every function runs the x87 instruction that the worksheet's rules name
// on `long double`, the x87 80-bit format on x86-64. They assume the
// control word that load_control_word() loads; the comparison programs load
// it once at start.
//
// operand() draws the operands that the comparisons use: random fields,
// and the boundaries where rounding goes wrong first (denormals, the
// overflow edges, exact ties, neighbours of powers of two, doubles and the
// ties between them).
#pragma once

#include <cstdint>
#include <string>

#include "engine/xfloat.h"

namespace x87 {

static_assert(sizeof(long double) == 16 && __LDBL_MANT_DIG__ == 64, "the oracle needs the x87 80-bit long double");

// The same value: the x87 register format and engine::ext share the fields.
long double to_long_double(engine::ext v);
engine::ext from_long_double(long double v);

// Precision control 64 bits, rounding to nearest (ties to even), every
// exception masked: each result is rounded to extended and an overflowing
// one is an infinity, which the comparisons read like the engine does.
void load_control_word();

long double add(long double a, long double b);       // fadd
long double sub(long double a, long double b);       // fsub
long double mul(long double a, long double b);       // fmul
long double div(long double a, long double b);       // fdiv
double to_double(long double v);                     // fstp to a double
long double truncate(long double v);                 // frndint toward zero
long double nearest_integer(long double v);          // frndint to nearest
long double two_to_the_f_minus_one(long double f);   // f2xm1, |f| <= 1
long double y_log2_x(long double y, long double x);  // fyl2x
long double ln2();                                   // fldln2
long double log2e();                                 // fldl2e

// The worksheet's logarithm and exponential, step by step, on the x87
// instructions; not finite where the engine fails.
long double ln(long double v);
long double exp(long double v);

// Same fields (so 0 and -0 differ).
bool same(engine::ext a, long double b);
std::string hex(engine::ext v);

// A stream of operands from a source of 64-bit words.
class Operands {
 public:
  explicit Operands(std::uint64_t (*next)(void*), void* state) : next_(next), state_(state) {}
  // Any finite extended value, most of them from the boundaries.
  engine::ext any();
  // A second operand near the first one: ties of a sum or a difference,
  // cancellation, quotients and products at the range edges.
  engine::ext partner(engine::ext a);
  // A value near a double or between two doubles: the roundings to a double.
  engine::ext near_double();
  // A value for the exponential's 2^f - 1: |f| <= 1/2.
  engine::ext fraction();
  std::uint64_t word() { return next_(state_); }

 private:
  std::uint64_t (*next_)(void*);
  void* state_;
};

}  // namespace x87
