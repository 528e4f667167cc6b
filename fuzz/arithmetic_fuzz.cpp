// The software extended arithmetic against the x87 instructions: the input's
// bytes, eight at a time, are the words from which x87::Operands draws its
// operands (random fields and the boundaries: denormals, the overflow
// edges, ties, neighbours of powers of two, doubles and the ties between
// them). Every operation must agree bit for bit with the x87 (+ - x /,
// comparisons, conversions, rounding to a double, truncation, nearest
// integer, and the failures of the worksheet's forms), the x87's
// transcendental steps must lie within one unit of the correctly rounded
// ones that the engine gives, and the engine's y log2 x and 2^f - 1 must be
// MPFR's correctly rounded values bit for bit.
#include <cstring>

#include <string>

#include "engine/xfloat.h"
#include "fuzz/harness.h"
#include "oracle/mpfr/mpfr_oracle.h"
#include "oracle/x87/compare.h"

namespace {

struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
};

// The next eight bytes (zeros once the input is used up, then again from
// the start, so that short inputs still give many operands).
std::uint64_t next(void* state) {
  auto& bytes = *static_cast<Bytes*>(state);
  std::uint64_t word = 0;
  const std::size_t n = bytes.size < 8 ? bytes.size : 8;
  std::memcpy(&word, bytes.data, n);
  bytes.data += n;
  bytes.size -= n;
  return word;
}

bool loaded = false;

bool same(engine::ext a, engine::ext b) {
  return a.negative() == b.negative() && a.biased_exponent() == b.biased_exponent() &&
         a.significand() == b.significand();
}

std::string fields(engine::ext v) {
  return std::to_string(v.negative()) + ":" + std::to_string(v.biased_exponent()) + ":" +
         std::to_string(v.significand());
}

// y log2 x for finite y and x > 0, and 2^f - 1 for |f| <= 1, against MPFR.
void compare_with_mpfr(x87::Operands& operands) {
  const engine::ext x = engine::abs(operands.any());
  const engine::ext y = operands.any();
  if (x.is_finite() && !x.is_zero() && y.is_finite()) {
    const engine::ext got = engine::y_log2_x(y, x);
    const engine::ext expected = mpfr_oracle::y_log2_x(y, x);
    if (!same(got, expected)) harness::broken("y log2 x of y " + fields(y) + ", x " + fields(x) + ": " + fields(got));
  }
  const engine::ext f = operands.fraction();
  const engine::ext got = engine::two_to_the_f_minus_one(f);
  if (!same(got, mpfr_oracle::two_to_the_f_minus_one(f)))
    harness::broken("2^f - 1 of " + fields(f) + ": " + fields(got));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!loaded) {
    x87::load_control_word();
    loaded = true;
  }
  Bytes bytes{data, size};
  x87::Operands operands(next, &bytes);
  x87::Tally tally;
  // Rounds of the exact comparisons while the input lasts, and one of the
  // transcendental steps.
  do {
    x87::compare_exact(operands, tally);
  } while (bytes.size != 0);
  x87::compare_transcendental(operands, tally);
  compare_with_mpfr(operands);
  if (tally.mismatches != 0 || tally.largest_ulps >= 2) harness::broken(x87::summary(tally));
  return 0;
}
