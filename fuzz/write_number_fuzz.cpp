// Writing a number. The first byte picks how the value is made and the
// separator; the value is any finite extended value: its ten bytes as they
// come (the integer bit made consistent with the exponent, as arithmetic
// leaves it), a double widened to extended (what the "as a double" points
// hand on), or a decimal text read by the C library. Denormals and both zeros
// are included; NaN and infinity are skipped, since every operation that
// would make one fails first.
//
// The text must equal the reference's, never be "-0" nor carry a "+", fit
// max_number_text, agree between write_number and write_number_to, and read
// back within the rounding to 15 significant digits (of the 18 leading
// digits, so slightly more than 5e-15 relative).
#include <cfloat>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/number_text.h"
#include "fuzz/harness.h"
#include "fuzz/oracle.h"
#include "fuzz/worksheet_check.h"
#include "oracle/x87/x87_oracle.h"

namespace {

std::optional<long double> value_from(const std::uint8_t* data, std::size_t size, int mode) {
  switch (mode) {
    case 0: {
      unsigned char bytes[sizeof(long double)] = {};
      std::memcpy(bytes, data, size < 10 ? size : 10);
      const unsigned exponent = (bytes[8] | (bytes[9] << 8)) & 0x7FFFu;
      if (exponent == 0x7FFF) return std::nullopt;
      // The integer bit is set exactly for normal values.
      if (exponent == 0)
        bytes[7] &= 0x7F;
      else
        bytes[7] |= 0x80;
      long double v;
      std::memcpy(&v, bytes, sizeof v);
      return v;
    }
    case 1: {
      double d = 0;
      std::memcpy(&d, data, size < 8 ? size : 8);
      if (!std::isfinite(d)) return std::nullopt;
      return static_cast<long double>(d);
    }
    default: {
      const std::string text(reinterpret_cast<const char*>(data), size);
      const long double v = std::strtold(text.c_str(), nullptr);
      if (!std::isfinite(v)) return std::nullopt;
      return v;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  const std::string_view separator = harness::kSeparators[(data[0] / 3) % harness::kSeparatorCount];
  const std::optional<long double> maybe = value_from(data + 1, size - 1, mode);
  if (!maybe) return 0;
  const long double v = *maybe;
  const std::string where = "writing " + oracle::hex(v) + " with separator " + harness::shown(separator);

  const check::FpControl fp = check::fp_control();
  const std::string text = engine::write_number(v, separator);
  if (check::fp_control() != fp) harness::broken(where + ": the floating-point control state changed");
  const std::string shown = harness::shown(text);
  if (text.empty()) harness::broken(where + ": gave the empty text");

  std::vector<char> buffer(engine::max_number_text(separator.size()) + 8, '#');
  const std::size_t n = engine::write_number_to(buffer.data(), v, separator);
  if (n > engine::max_number_text(separator.size()) || std::string(buffer.data(), n) != text) {
    harness::broken(where + ": write_number_to gives " + harness::shown(std::string_view(buffer.data(), n)) +
                    " but write_number " + shown);
  }
  if (text.size() > engine::max_number_text(separator.size())) harness::broken(where + ": too long: " + shown);
  if (text == "-0" || text.find('+') != std::string::npos) harness::broken(where + ": gave " + shown);
  const bool zero_text = text == "0";
  if (!zero_text && (text.front() == '-') != std::signbit(v)) harness::broken(where + ": wrong sign: " + shown);

  if (const std::optional<std::string> want = oracle::write_number(v, separator); want && *want != text) {
    harness::broken(where + ": gave " + shown + ", expected " + harness::shown(*want));
  }

  // Reading the text back.
  if (std::fabs(v) < LDBL_MIN) {
    if (!zero_text) harness::broken(where + ": zero or denormal written as " + shown);
    return 0;
  }
  const std::optional<engine::ext> read_back = engine::parse_number(text, separator);
  const std::optional<long double> back =
      read_back ? std::optional<long double>(x87::to_long_double(*read_back)) : std::nullopt;
  if (!back) {
    // Only the rounding up of the very largest values leaves the range.
    if (std::fabs(v) < LDBL_MAX * (1 - 5e-15L)) harness::broken(where + ": " + shown + " does not read back");
    return 0;
  }
  // The 18 leading digits are rounded to an integer before they are rounded
  // to 15, so the text may lie up to 500.5 (plus the scaling's few units of
  // 2^-64) in units of the 18th digit from the value, and the 18 digits are
  // at least 10^17: 5.007e-15 relative at most. An example at the edge is
  // 1.000233333333334995, whose 18 digits ...499.497 scale to ...499.5 in
  // extended and round to ...500, so it is written 1.00023333333334.
  const long double error = std::fabs((*back - v) / v);
  if (!(error <= 5.01e-15L)) {
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.4Lg", error);
    harness::broken(where + ": " + shown + " reads back with relative error " + figure);
  }
  return 0;
}
