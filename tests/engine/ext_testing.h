// Helpers of the number tests: exact comparison and printing of extended
// values, and the generated case files in tests/data.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/xfloat.h"

namespace ext_testing {

// The same extended value bit for bit: a negative zero differs from zero.
inline bool same(engine::ext a, engine::ext b) {
  return a.negative() == b.negative() && a.biased_exponent() == b.biased_exponent() &&
         a.significand() == b.significand();
}

// A hexadecimal float, exact: "-0x1.8000000000000000p+3" style, the
// significand's 64 bits after the point ("0x0.<bits>p-16382" for denormals).
inline std::string hex(engine::ext v) {
  char buffer[64];
  const unsigned biased = v.biased_exponent();
  const int exponent = biased == 0 ? -16382 : static_cast<int>(biased) - 16383;
  const unsigned long long m = v.significand();
  std::snprintf(buffer, sizeof buffer, "%s0x%llu.%016llxp%+d", v.negative() ? "-" : "", m >> 63, m << 1, exponent);
  return buffer;
}

// An exact hexadecimal float ("0x1.8p+3", "-0x0p+0") as an extended value:
// long double holds every extended value exactly on the processors that
// the worksheet is built for (the x87 format, binary128).
inline engine::ext from_hex(const std::string& text) {
  char* end = nullptr;
  const long double v = std::strtold(text.c_str(), &end);
  if (end != text.c_str() + text.size()) std::abort();
  return v;
}

// The extended value as a long double, exactly (the x87 format and
// binary128 hold every extended value), for the C library's printing.
inline long double to_long_double(engine::ext v) {
  const unsigned biased = v.biased_exponent() == 0 ? 1 : v.biased_exponent();
  const long double magnitude =
      std::ldexp(static_cast<long double>(v.significand()), static_cast<int>(biased) - 16383 - 63);
  return v.negative() ? -magnitude : magnitude;
}

// The lines of tests/data/NAME split at tabs; lines starting with '#' and
// empty lines are left out. `fields` fields: the first fields - 1 tabs and
// the last tab separate them, so the middle field may hold tabs.
inline std::vector<std::vector<std::string>> data_rows(const char* name, int fields) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(std::string(BRACKWOOD_TEST_DATA) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> row;
    std::size_t start = 0;
    for (int i = 0; i + 2 < fields; ++i) {
      std::size_t tab = line.find('\t', start);
      row.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    std::size_t last = line.rfind('\t');
    row.push_back(line.substr(start, last - start));
    row.push_back(line.substr(last + 1));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace ext_testing
