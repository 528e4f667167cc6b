// The software extended arithmetic against the x87 instructions: the input's
// bytes, eight at a time, are the words from which x87::Operands draws its
// operands (random fields and the boundaries: denormals, the overflow
// edges, ties, neighbours of powers of two, doubles and the ties between
// them). Every operation must agree bit for bit with the x87 (+ - x /,
// comparisons, conversions, rounding to a double, truncation, nearest
// integer, and the failures of the worksheet's forms), and the x87's
// transcendental steps must lie within one unit of the correctly rounded
// ones that the engine gives.
#include <cstring>

#include "tests/x87/compare.h"
#include "fuzz/harness.h"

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
  if (tally.mismatches != 0 || tally.largest_ulps >= 2) harness::broken(x87::summary(tally));
  return 0;
}
