// transcendental-compare ROUNDS [SEED]: the engine's y log2 x and 2^f - 1
// against MPFR's correctly rounded values, bit for bit, on random and
// boundary arguments: x below 1, near 1 from both sides down to 2^-63,
// above 2 up to the largest extended value, denormal x; huge and tiny y;
// the worksheet's own rates; f near 0, near +-1/2 and near +-1, near the
// points j/64 and halfway between them, and the exponential's reductions
// of the loan step's arguments; results that
// become denormal and results that overflow. Each round makes one
// comparison of each step. Prints how many arguments each pass settled,
// and exits with 1 at the first difference.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/transcendental_passes.h"
#include "engine/xfloat.h"
#include "oracle/mpfr/mpfr_oracle.h"

namespace {

using engine::ext;
namespace passes = engine::transcendental_passes;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr int kPasses = static_cast<int>(std::size(passes::kWidths));

std::string hex(ext v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%04X:%016llX", v.negative() ? "-" : "+", v.biased_exponent(),
                static_cast<unsigned long long>(v.significand()));
  return buffer;
}

bool same(ext a, ext b) {
  return a.negative() == b.negative() && a.biased_exponent() == b.biased_exponent() &&
         a.significand() == b.significand();
}

class Arguments {
 public:
  explicit Arguments(std::uint64_t seed) : random_(seed) {}

  std::uint64_t word() { return random_(); }
  unsigned below(unsigned n) { return static_cast<unsigned>(random_() % n); }
  // A significand with its integer bit, and k low random bits otherwise 0
  // or all 1 (values next to powers of two and to midpoints).
  std::uint64_t significand() {
    switch (below(4)) {
      case 0:
        return kTop | (word() >> below(64));
      case 1:
        return ~(word() >> below(64)) | kTop;
      default:
        return word() | kTop;
    }
  }
  ext normal(unsigned low, unsigned high, bool negative = false) {
    return ext::from_fields(negative, low + below(high - low + 1), significand());
  }

  ext x() {
    switch (below(8)) {
      case 0:
        return normal(1, 0x7FFE);  // anywhere
      case 1: {                    // 1 + k 2^-63
        const unsigned bits = 1 + below(62);
        return ext::from_fields(false, 16383, kTop | (1 + (word() >> (64 - bits))));
      }
      case 2: {  // 1 - k 2^-64
        const unsigned bits = 1 + below(62);
        return ext::from_fields(false, 16382, ~(word() >> (64 - bits)));
      }
      case 3:
        return normal(16383 - 80, 16382);  // below 1
      case 4:
        return below(8) == 0 ? std::numeric_limits<ext>::max() : normal(16384, 0x7FFE);  // above 2
      case 5:
        return ext::from_fields(false, 0, (word() >> below(64)) | 1);  // denormal
      case 6: {                                                        // 1 + rate / 1200
        const ext rate = ext::from_integer(static_cast<std::int64_t>(below(40001))) / ext(100) - ext(200);
        return ext(1) + rate / ext(1200);
      }
      default:
        return normal(16383, 16383);  // [1, 2)
    }
  }

  ext y() {
    const bool negative = below(2) == 0;
    switch (below(6)) {
      case 0:
      case 1:
        return engine::kLn2;  // ln's
      case 2:
        return normal(16383 - 20, 16383 + 20, negative);
      case 3:
        return normal(0x7FFE - 20, 0x7FFE, negative);  // huge: overflow
      case 4:
        return below(2) == 0 ? normal(1, 20, negative)  // tiny: denormal results
                             : ext::from_fields(negative, 0, (word() >> below(64)) | 1);
      default:
        return normal(1, 0x7FFE, negative);
    }
  }

  ext f() {
    const bool negative = below(2) == 0;
    switch (below(8)) {
      case 0:
        return normal(16382 - 70, 16381, negative);  // |f| < 1/2
      case 1:
        return below(2) == 0 ? normal(1, 16382 - 70, negative)  // near 0
                             : ext::from_fields(negative, 0, (word() >> below(64)) | 1);
      case 2: {  // 1/2 -+ k 2^-65 / 2^-64
        const unsigned bits = 1 + below(62);
        const std::uint64_t k = 1 + (word() >> (64 - bits));
        return below(2) == 0 ? ext::from_fields(negative, 16381, ~(k - 1))
                             : ext::from_fields(negative, 16382, kTop | k);
      }
      case 3: {  // 1 - k 2^-64
        const unsigned bits = 1 + below(62);
        return ext::from_fields(negative, 16382, ~(word() >> (64 - bits)));
      }
      case 4:
        return normal(16382, 16382, negative);  // 1/2 <= |f| < 1
      case 5: {                                 // exp's reduction
        const ext v = ext::from_fields(negative, 16383 - 20 + below(34), significand());
        const ext t = v * engine::kLog2E;
        return t - engine::nearest_integer(t);
      }
      case 6: {  // j/64 + r
        // Near the first pass's split: r near 0, near +-1/128 (where j
        // rounds) or anywhere between, and |f| near 1/128.
        const ext point = ext::from_integer(static_cast<std::int64_t>(below(64))) / ext(64);
        const bool r_negative = below(2) == 0;
        ext r;
        switch (below(3)) {
          case 0:
            r = normal(16383 - 128, 16383 - 71, r_negative);
            break;
          case 1:
            r = ext(1) / ext(128) + normal(16383 - 128, 16383 - 71, r_negative);
            break;
          default:
            r = normal(16383 - 71, 16383 - 8, r_negative);
            break;
        }
        const ext v = point + r;
        return negative ? -abs(v) : abs(v);
      }
      default:
        return normal(16382 - 8, 16381, negative);
    }
  }

 private:
  std::mt19937_64 random_;
};

struct Counts {
  std::uint64_t settled[kPasses] = {};
};

template <typename Pass>
ext through_passes(Counts& counts, Pass pass) {
  for (int i = 0; i < kPasses; ++i) {
    if (const auto settled = pass(passes::kWidths[i])) {
      ++counts.settled[i];
      return *settled;
    }
  }
  std::fprintf(stderr, "no pass settled it\n");
  std::exit(1);
}

void print(const char* step, const Counts& counts, std::uint64_t exact) {
  std::printf("%s:", step);
  for (int i = 0; i < kPasses; ++i) {
    std::printf(" %d bits %llu,", 64 * passes::kWidths[i], static_cast<unsigned long long>(counts.settled[i]));
  }
  std::printf(" exact %llu\n", static_cast<unsigned long long>(exact));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: transcendental-compare ROUNDS [SEED]\n");
    return 2;
  }
  const std::uint64_t rounds = std::strtoull(argv[1], nullptr, 10);
  Arguments arguments(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
  Counts log_counts, exp_counts;
  std::uint64_t log_exact = 0, exp_exact = 0;
  for (std::uint64_t round = 0; round < rounds; ++round) {
    const ext x = arguments.x();
    const ext y = arguments.y();
    const ext expected_log = mpfr_oracle::y_log2_x(y, x);
    const bool power_of_two =
        x.significand() == kTop || (x.biased_exponent() == 0 && (x.significand() & (x.significand() - 1)) == 0);
    ext got_log;
    if (power_of_two || y.is_zero()) {
      ++log_exact;
      got_log = engine::y_log2_x(y, x);
    } else {
      got_log = through_passes(log_counts, [&](int words) { return passes::y_log2_x_pass(words, y, x); });
    }
    if (!same(got_log, expected_log) || !same(engine::y_log2_x(y, x), expected_log)) {
      std::printf("y log2 x differs: y %s x %s: engine %s, MPFR %s\n", hex(y).c_str(), hex(x).c_str(),
                  hex(got_log).c_str(), hex(expected_log).c_str());
      return 1;
    }
    const ext f = arguments.f();
    const ext expected_exp = mpfr_oracle::two_to_the_f_minus_one(f);
    ext got_exp;
    if (f.is_zero()) {
      ++exp_exact;
      got_exp = engine::two_to_the_f_minus_one(f);
    } else {
      got_exp = through_passes(exp_counts, [&](int words) { return passes::two_to_the_f_minus_one_pass(words, f); });
    }
    if (!same(got_exp, expected_exp) || !same(engine::two_to_the_f_minus_one(f), expected_exp)) {
      std::printf("2^f - 1 differs: f %s: engine %s, MPFR %s\n", hex(f).c_str(), hex(got_exp).c_str(),
                  hex(expected_exp).c_str());
      return 1;
    }
  }
  std::printf("%llu comparisons, no difference\n", static_cast<unsigned long long>(2 * rounds));
  print("y log2 x", log_counts, log_exact);
  print("2^f - 1", exp_counts, exp_exact);
  return 0;
}
