// Reading a 32-bit integer: the whole input is the text. The engine must
// accept exactly the decimal and hexadecimal texts within range that the
// reference accepts, with the same value, and throw the conversion failure
// naming the whole text where it rejects.
#include <optional>

#include "engine/failure.h"
#include "engine/number_text.h"
#include "fuzz/harness.h"
#include "fuzz/oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string where = "reading the integer " + harness::shown(text);

  const std::optional<std::int32_t> got = engine::parse_integer(text);
  const std::optional<std::int32_t> want = oracle::read_integer(text);
  if (got != want) {
    harness::broken(where + ": got " + (got ? std::to_string(*got) : "a rejection") + ", expected " +
                    (want ? std::to_string(*want) : "a rejection"));
  }

  try {
    const std::int32_t value = engine::read_integer(text);
    if (!got || value != *got) harness::broken(where + ": read_integer and parse_integer differ");
  } catch (const engine::Failure& failure) {
    if (got) harness::broken(where + ": read_integer threw for an accepted text");
    const std::string message = "'" + std::string(text) + "' is not a valid integer value";
    if (failure.kind() != engine::FailureKind::Conversion || failure.message() != message) {
      harness::broken(where + ": wrong failure " + harness::shown(failure.message()));
    }
  }
  return 0;
}
