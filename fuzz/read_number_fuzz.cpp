// Reading a number: the first byte picks the decimal separator, the rest is
// the text. The engine must accept exactly the texts that the reference
// accepts, give the same extended value bit for bit (the sign of zero too),
// throw the conversion failure naming the whole text where it rejects, and
// leave the floating-point control state as it found it.
#include <optional>

#include "engine/failure.h"
#include "engine/number_text.h"
#include "fuzz/harness.h"
#include "fuzz/oracle.h"
#include "fuzz/worksheet_check.h"
#include "oracle/x87/x87_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view separator = harness::kSeparators[data[0] % harness::kSeparatorCount];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string where = "reading " + harness::shown(text) + " with separator " + harness::shown(separator);

  const check::FpControl fp = check::fp_control();
  const std::optional<engine::ext> parsed = engine::parse_number(text, separator);
  const std::optional<long double> got =
      parsed ? std::optional<long double>(x87::to_long_double(*parsed)) : std::nullopt;
  if (check::fp_control() != fp) harness::broken(where + ": the floating-point control state changed");
  const std::optional<long double> want = oracle::read_number(text, separator);

  if (got.has_value() != want.has_value()) {
    harness::broken(where + (got ? ": accepted, but the text is not a number in range (grammar " +
                                       std::string(oracle::number_grammar(text, separator) ? "matches" : "fails") + ")"
                                 : ": rejected, but it reads as " + oracle::hex(*want)));
  }
  if (got && !oracle::same(*got, *want)) {
    harness::broken(where + ": read as " + oracle::hex(*got) + ", expected " + oracle::hex(*want));
  }

  try {
    const long double value = x87::to_long_double(engine::read_number(text, separator));
    if (!got) harness::broken(where + ": read_number accepted what parse_number rejects");
    if (!oracle::same(value, *got)) harness::broken(where + ": read_number and parse_number differ");
  } catch (const engine::Failure& failure) {
    if (got) harness::broken(where + ": read_number threw for an accepted text");
    const std::string message = "'" + std::string(text) + "' is not a valid floating point value";
    if (failure.kind() != engine::FailureKind::Conversion || failure.message() != message) {
      harness::broken(where + ": wrong failure " + harness::shown(failure.message()));
    }
  }
  if (check::fp_control() != fp) harness::broken(where + ": the floating-point control state changed");
  return 0;
}
