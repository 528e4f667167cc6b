// Replaying user actions against a fresh headless worksheet.
//
// A fresh worksheet is the state after start-up: every handler bound, the
// layout's texts cleared by two passes of ClearAllCells, every cell empty,
// the decimal separator ".", and failures reported (not thrown) from then on.
//
// Script format, one command a line, its words separated by one space or
// one tab ('#' lines and blank lines ignored; a UTF-8 byte-order mark at
// the start is skipped):
//   type CELL TEXT   types TEXT at the end of CELL, one code point a keystroke
//   set CELL TEXT    replaces CELL's whole text in one edit
//   back CELL N      presses Backspace N times at the end of the text
//   clear CELL       selects all and deletes
//   reset            the reset command: ClearAllCells twice
//   decimal C        the decimal separator becomes the one character C
//   dump             prints EditN=TEXT for N = 1..71
// Each reported failure prints "! TEXT" (TEXT with its full stop, and the
// bytes a terminal cannot show escaped as tools/message.h shows them) when
// it is reported. Edits of read-only cells change nothing and print nothing.
// A malformed line is a script error: nothing after it runs.
//
// With `explain`, the worksheet keeps the working of every figure while the
// script runs (engine/working.h), and after the whole script each named
// cell's working is printed: in words, or as one JSON object a line.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/application.h"
#include "engine/sheet.h"

namespace replay {

class Player {
 public:
  // Reports and dumps go to `out`.
  explicit Player(std::ostream& out);
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  ~Player();

  engine::Sheet& sheet() { return application_.sheet(); }

  // The user's actions. Each returns whether the cell accepted the edit
  // (read-only cells refuse it).
  bool type(int cell, std::string_view text);
  bool set(int cell, std::string_view text);
  bool back(int cell, long count);
  bool clear(int cell);
  void reset();
  void decimal(std::string_view separator);
  void dump();

  // Runs one line of a script; returns the error message of a malformed line.
  std::optional<std::string> run_line(std::string_view line);

 private:
  class OutReporter;
  std::ostream& out_;
  std::unique_ptr<OutReporter> reporter_;
  calc::Application application_;
};

// The cells whose working is printed after the script, in this order.
struct Explain {
  std::vector<int> cells;
  bool json = false;
};

// The working of `cell` as it stands, in words or as JSON, with the cells'
// labels as the window shows them.
std::string explained(const engine::Sheet& sheet, int cell, bool json);

// Plays a whole script from a fresh worksheet, or until `out` fails. A
// script error is written to `err` as "line N: MESSAGE" and gives 2;
// otherwise 0.
int play(std::istream& script, std::ostream& out, std::ostream& err, const Explain& explain = {});

}  // namespace replay
