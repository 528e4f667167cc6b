// x87-compare ROUNDS [SEED] [TRANSCENDENTAL-EVERY]: ROUNDS rounds of the
// exact comparisons (about 14 comparisons each), and one round of the
// transcendental steps every TRANSCENDENTAL-EVERY rounds (default 100).
// Exits 1 when an exact comparison disagrees or an x87 transcendental
// result lies 2 or more units from the correctly rounded one.
#include <cstdio>
#include <cstdlib>
#include <random>

#include "oracle/x87/compare.h"

namespace {

std::uint64_t next(void* state) { return (*static_cast<std::mt19937_64*>(state))(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: x87-compare ROUNDS [SEED] [TRANSCENDENTAL-EVERY]\n");
    return 2;
  }
  const unsigned long long rounds = std::strtoull(argv[1], nullptr, 10);
  std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
  const unsigned long long every = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 100;
  x87::load_control_word();
  x87::Operands operands(next, &random);
  x87::Tally tally;
  for (unsigned long long i = 0; i < rounds; ++i) {
    x87::compare_exact(operands, tally);
    if (every != 0 && i % every == 0) x87::compare_transcendental(operands, tally);
  }
  std::printf("%s\n", x87::summary(tally).c_str());
  return tally.mismatches == 0 && tally.largest_ulps < 2 ? 0 : 1;
}
