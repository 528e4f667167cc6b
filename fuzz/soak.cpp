// worksheet-soak: a long session of random keystrokes on one headless
// worksheet, checked after every keystroke (worksheet_check.h), with the
// resident memory printed at checkpoints.
//
//   worksheet-soak [KEYSTROKES [SEED]] [--checkpoint N] [--max-growth-kib K] [--trace FILE]
//
// KEYSTROKES defaults to 1000000, SEED to 1, the checkpoint interval to
// 100000 keystrokes. The user is modelled as typing into one cell for a
// while (mostly digits, sometimes the separator, a sign, an exponent letter,
// a blank, a letter, a separator of another locale), pressing Backspace
// (more often while the text is not a number),
// clearing, pasting a whole text, now and then moving to another cell (rarely
// a read-only one), and very rarely resetting the sheet or switching the
// decimal separator. Texts stay short, so the sheet's own memory is bounded
// and any growth of the resident set is a leak. Every keystroke also goes to
// a twin worksheet with "," and "." swapped, which must agree text for text
// (check::compare_twins).
//
// Exit status: 0 when every property held and the resident set grew by no
// more than K KiB (default 1024) from the first checkpoint to the last (not
// judged under AddressSanitizer, whose quarantine grows by design); 1
// otherwise, with the first broken property; 2 for bad arguments. --trace
// writes every action as a replay script line, so a failing run can be
// replayed with worksheet-replay.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cells.h"
#include "fuzz/oracle.h"
#include "fuzz/worksheet_check.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif

namespace {

// splitmix64: small, fast, and the same sequence on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= result < n
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // true with probability per_mille / 1000
  bool chance(unsigned per_mille) { return next() % 1000 < per_mille; }

 private:
  std::uint64_t state_;
};

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages_total = 0;
  long pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
}

constexpr std::string_view kOtherKeys[] = {"-", "+", "E", "e", " ", "a", "x", "$", ",", ".", "\xD9\xAB"};
constexpr std::string_view kPastes[] = {"0", "00", "0.0", "100", "12.5", "-5", "1E600", "1e-5", "abc", " 7", "360", ""};
constexpr std::string_view kDecimals[] = {".", ",", "\xD9\xAB"};
constexpr std::size_t kLongText = 12;
constexpr std::string_view kTwin = ",";

std::string_view pick_key(Random& random, const std::string& separator) {
  static constexpr std::string_view kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  const std::size_t roll = random.below(100);
  if (roll < 88) return kDigits[random.below(10)];
  if (roll < 94) return separator;
  return kOtherKeys[random.below(std::size(kOtherKeys))];
}

struct Options {
  long keystrokes = 1'000'000;
  std::uint64_t seed = 1;
  long checkpoint = 100'000;
  long max_growth_kib = 1024;
  std::string trace;
};

bool parse_long(const char* text, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && out >= 0;
}

bool parse_options(int argc, char** argv, Options& options) {
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--checkpoint" || arg == "--max-growth-kib" || arg == "--trace") {
      if (i + 1 >= argc) return false;
      const char* value = argv[++i];
      if (arg == "--trace") {
        options.trace = value;
      } else if (!parse_long(value, arg == "--checkpoint" ? options.checkpoint : options.max_growth_kib)) {
        return false;
      }
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() > 2) return false;
  long value = 0;
  if (!positional.empty()) {
    if (!parse_long(positional[0].data(), value)) return false;
    options.keystrokes = value;
  }
  if (positional.size() == 2) {
    if (!parse_long(positional[1].data(), value)) return false;
    options.seed = static_cast<std::uint64_t>(value);
  }
  return options.checkpoint > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) {
    std::cerr << "usage: worksheet-soak [KEYSTROKES [SEED]] [--checkpoint N] [--max-growth-kib K] [--trace FILE]\n";
    return 2;
  }
  std::ofstream trace;
  if (!options.trace.empty()) trace.open(options.trace);

  std::vector<int> editable;
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
    if (!engine::cell_read_only(cell)) editable.push_back(cell);
  }

  Random random(options.seed);
  check::CheckedWorksheet sheet;
  check::CheckedWorksheet twin;
  twin.decimal(kTwin);
  std::string twin_problem;
  if (trace.is_open()) sheet.set_trace(&trace);
  int focus = 3;  // the focus is in Edit3 at start-up
  long first_rss = -1;
  long last_rss = 0;
  const auto start = std::chrono::steady_clock::now();

  std::printf("worksheet-soak: %ld keystrokes, seed %llu\n", options.keystrokes,
              static_cast<unsigned long long>(options.seed));
  for (long done = 0; done < options.keystrokes && sheet.ok() && twin.ok() && twin_problem.empty();) {
    if (random.chance(120)) {
      focus = random.chance(30) ? engine::kFirstCell + static_cast<int>(random.below(engine::kCellCount))
                                : editable[random.below(editable.size())];
    }
    const std::string current = sheet.sheet().text(focus);
    const std::size_t roll = random.below(1000);
    if (roll < 1) {
      sheet.reset();
      twin.reset();
    } else if (roll < 2 && random.chance(100)) {
      // Back to the default half of the time, so that most of the run
      // computes rather than fails on texts with the other separator.
      const std::string_view decimal = random.chance(500) ? "." : kDecimals[random.below(std::size(kDecimals))];
      sheet.decimal(decimal);
      twin.decimal(check::swap_separator(decimal, kTwin));
    } else if (roll < 40) {
      sheet.clear(focus);
      twin.clear(focus);
    } else if (roll < 80) {
      const std::string_view paste = kPastes[random.below(std::size(kPastes))];
      sheet.set(focus, paste);
      twin.set(focus, check::swap_separator(paste, kTwin));
    } else if (roll < 200 || current.size() >= kLongText ||
               (random.chance(500) && !oracle::read_number(current, sheet.sheet().decimal_separator()))) {
      sheet.back(focus);
      twin.back(focus);
    } else {
      const std::string_view key = pick_key(random, sheet.sheet().decimal_separator());
      sheet.key(focus, key);
      twin.key(focus, check::swap_separator(key, kTwin));
    }
    if (std::string problem = check::compare_twins(sheet, twin, kTwin); !problem.empty() && twin_problem.empty()) {
      twin_problem = std::move(problem);
    }
    ++done;
    if (done % options.checkpoint == 0 || done == options.keystrokes) {
      last_rss = resident_kib();
      if (first_rss < 0) first_rss = last_rss;
      int filled = 0;
      for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) filled += !sheet.sheet().empty(cell);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("keystrokes %9ld  rss_kib %7ld  reports %8ld  filled_cells %2d  elapsed_s %7.1f\n", done, last_rss,
                  sheet.reports(), filled, seconds);
      std::fflush(stdout);
    }
  }

  if (!sheet.ok() || !twin.ok() || !twin_problem.empty()) {
    const std::string problem = !sheet.ok()  ? sheet.problem()
                                : !twin.ok() ? "on the twin with the separator \",\": " + twin.problem()
                                             : twin_problem;
    std::printf("BROKEN after %ld actions: %s\n", sheet.actions(), problem.c_str());
    return 1;
  }
  const long growth = last_rss - first_rss;
#ifdef SOAK_UNDER_ASAN
  std::printf("ok; rss growth %ld KiB (not judged under AddressSanitizer)\n", growth);
#else
  if (growth > options.max_growth_kib) {
    std::printf("MEMORY GREW by %ld KiB from the first checkpoint to the last (limit %ld KiB)\n", growth,
                options.max_growth_kib);
    return 1;
  }
  std::printf("ok; rss growth %ld KiB from the first checkpoint to the last\n", growth);
#endif
  return 0;
}
