// Whole sessions of user actions on a fresh headless worksheet. The input is
// read as a program: each action takes an opcode byte and then a cell byte
// and a few argument bytes. Texts are made of pieces that matter to the
// worksheet: digits, the separators, signs, exponent letters, blanks,
// letters, the texts "0", "00" and "0.0", numbers at the edges of the
// ranges, and stray bytes that are not UTF-8.
//
// Every action runs on two worksheets: one with the separator "." and a twin
// with "," or the arabic separator, where the two are swapped in every
// text. check::CheckedWorksheet checks each of them after every action
// (worksheet_check.h), and the twin must hold the same texts, swapped, with
// as many failures reported. A broken property aborts with the action and
// the cells involved.
#include <string>
#include <vector>

#include "engine/cells.h"
#include "fuzz/harness.h"
#include "fuzz/worksheet_check.h"

namespace {

constexpr std::string_view kPieces[] = {
    "0",          "1",         "2",   "3",     "4",        "5",       "6",        "7",      "8",
    "9",          "00",        "0.0", "0,0",   ".",        ",",       "\xD9\xAB", "-",      "+",
    "E",          "e",         " ",   "a",     "x",        "$",       "12",       "360",    "12.5",
    "1000",       "0.5",       "-0",  "1E600", "1E4932",   "1e-4940", "1E308",    "-1E300", "99999999999999999999",
    "2147483648", "$FFFFFFFF", "1e",  "5.",    "\xC2\xB7", "\xD9",    "\xFF",  // bytes that are not UTF-8 on their own
};
constexpr std::size_t kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);
constexpr std::string_view kDecimals[] = {".", ",", "\xD9\xAB"};

// The editable cells, which take the user's edits; the others refuse them.
const std::vector<int>& editable() {
  static const std::vector<int> cells = [] {
    std::vector<int> list;
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
      if (!engine::cell_read_only(cell)) list.push_back(cell);
    }
    return list;
  }();
  return cells;
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

int cell_from(Reader& in) {
  // Mostly editable cells; a byte of 224 or more lets the next byte pick any
  // cell, so that the refusal of read-only cells is tried too.
  const std::uint8_t b = in.next();
  if (b >= 224) return engine::kFirstCell + in.next() % engine::kCellCount;
  return editable()[b % editable().size()];
}

std::string text_from(Reader& in) {
  std::string text;
  const int pieces = in.next() % 5;
  for (int i = 0; i < pieces; ++i) text += kPieces[in.next() % kPieceCount];
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  const std::string_view separator = size % 2 == 0 ? kDecimals[1] : kDecimals[2];
  check::CheckedWorksheet sheet;
  check::CheckedWorksheet twin;
  twin.decimal(separator);
  auto both = [&](auto&& action) {
    action(sheet, [](std::string_view text) { return std::string(text); });
    action(twin, [&](std::string_view text) { return check::swap_separator(text, separator); });
  };
  while (in.more() && sheet.ok() && twin.ok()) {
    const std::uint8_t op = in.next() % 16;
    if (op < 8) {
      const int cell = cell_from(in);
      const std::string_view piece = kPieces[in.next() % kPieceCount];
      both([&](check::CheckedWorksheet& s, auto map) { s.type(cell, map(piece)); });
    } else if (op < 10) {
      const int cell = cell_from(in);
      const std::string text = text_from(in);
      both([&](check::CheckedWorksheet& s, auto map) { s.set(cell, map(text)); });
    } else if (op < 13) {
      const int cell = cell_from(in);
      const int count = 1 + in.next() % 4;
      both([&](check::CheckedWorksheet& s, auto) {
        for (int i = 0; i < count; ++i) s.back(cell);
      });
    } else if (op == 13) {
      const int cell = cell_from(in);
      both([&](check::CheckedWorksheet& s, auto) { s.clear(cell); });
    } else if (op == 14) {
      both([&](check::CheckedWorksheet& s, auto) { s.reset(); });
    } else {
      const std::string_view decimal = kDecimals[in.next() % 3];
      both([&](check::CheckedWorksheet& s, auto map) { s.decimal(map(decimal)); });
    }
    if (const std::string problem = check::compare_twins(sheet, twin, separator); !problem.empty()) {
      harness::broken(problem);
    }
  }
  if (!sheet.ok()) harness::broken(sheet.problem());
  if (!twin.ok()) harness::broken("with the separator " + harness::shown(separator) + ": " + twin.problem());
  return 0;
}
