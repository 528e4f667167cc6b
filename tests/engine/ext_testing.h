// Helpers of the number tests: exact comparison and printing of extended
// values, and the generated case files in tests/data.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/xfloat.h"

namespace ext_testing {

// The same extended value bit for bit: a negative zero differs from zero.
inline bool same(engine::ext a, engine::ext b) { return std::memcmp(&a, &b, 10) == 0; }

// A hexadecimal float, exact: "0x8p-3" style as printf %La writes it.
inline std::string hex(engine::ext v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%La", v);
  return buffer;
}

// An exact hexadecimal float ("0x1.8p+3", "-0x0p+0") as an extended value.
inline engine::ext from_hex(const std::string& text) {
  char* end = nullptr;
  engine::ext v = std::strtold(text.c_str(), &end);
  if (end != text.c_str() + text.size()) std::abort();
  return v;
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
