// Replays the case tables in tests/data/calc/*.cases against a fresh
// worksheet each.
//
// A case file holds several cases:
//   # a comment line; blank lines are ignored
//   === NAME            starts a case
//   type Edit1 4        any worksheet-replay command
//   ! TEXT              a report expected since the previous check, in order
//   Edit4=200           the text Edit4 must hold now ("Edit9=" for empty)
// A run of consecutive "!" and "EditN=" lines is one check: the reports that
// the commands before it printed must be exactly its "!" lines (none when it
// has none). At the end of a case no report may be left unchecked.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cells.h"
#include "tools/replay.h"

namespace {

struct Line {
  int number;
  std::string text;
};

struct Case {
  std::string file;
  std::string name;
  std::vector<Line> lines;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file << ".cases: " << c.name; }

bool is_report(const std::string& line) { return line.starts_with("! "); }

bool is_cell_check(const std::string& line) {
  const auto equals = line.find('=');
  return equals != std::string::npos && engine::parse_cell_name(line.substr(0, equals)).has_value();
}

bool is_expectation(const std::string& line) { return is_report(line) || is_cell_check(line); }

std::vector<Case> load_cases() {
  const std::filesystem::path folder = std::filesystem::path(BRACKWOOD_TEST_DATA) / "calc";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".cases") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Case> cases;
  for (const auto& path : files) {
    std::ifstream in(path);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      ++number;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.starts_with("=== ")) {
        cases.push_back({path.stem().string(), text.substr(4), {}});
      } else if (!text.empty() && text.front() != '#' && !cases.empty()) {
        cases.back().lines.push_back({number, text});
      }
    }
  }
  return cases;
}

// The report lines that the player printed since `seen` characters.
std::vector<std::string> new_reports(const std::string& out, std::size_t& seen) {
  std::vector<std::string> reports;
  std::istringstream in(out.substr(seen));
  seen = out.size();
  for (std::string line; std::getline(in, line);) reports.push_back(line);
  return reports;
}

class ReplayCase : public testing::TestWithParam<Case> {};

TEST_P(ReplayCase, GivesTheExpectedReportsAndTexts) {
  const Case& c = GetParam();
  std::ostringstream out;
  replay::Player player(out);
  std::size_t seen = 0;
  const auto& lines = c.lines;
  for (std::size_t i = 0; i < lines.size();) {
    const std::string where = c.file + ".cases:" + std::to_string(lines[i].number);
    if (!is_expectation(lines[i].text)) {
      const auto error = player.run_line(lines[i].text);
      ASSERT_FALSE(error.has_value()) << where << ": " << *error;
      ++i;
      continue;
    }
    std::vector<std::string> expected_reports;
    const std::vector<std::string> reports = new_reports(out.str(), seen);
    for (; i < lines.size() && is_expectation(lines[i].text); ++i) {
      const std::string& line = lines[i].text;
      if (is_report(line)) {
        expected_reports.push_back(line);
        continue;
      }
      const auto equals = line.find('=');
      const int cell = *engine::parse_cell_name(line.substr(0, equals));
      EXPECT_EQ(player.sheet().text(cell), line.substr(equals + 1))
          << c.file << ".cases:" << lines[i].number << ": " << line;
    }
    EXPECT_EQ(reports, expected_reports) << where << ": the reports before this check";
  }
  EXPECT_EQ(new_reports(out.str(), seen), std::vector<std::string>{})
      << c.file << ".cases, " << c.name << ": reports after the last check";
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.file + "_" + std::to_string(info.index) + "_";
  for (const char ch : info.param.name) {
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Worksheet, ReplayCase, testing::ValuesIn(load_cases()), case_name);

}  // namespace
