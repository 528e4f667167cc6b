// The working of a figure: a record of the computation that gave a cell its
// text, kept while the computation runs, never a second formula beside it.
//
// While a sheet keeps its working (Sheet::keep_working), every handler run
// numbers what it does: each read of a cell as a number, each operation of
// the worksheet's arithmetic (add, sub, mul, div, as_double, truncate, ln,
// exp; engine/xfloat.h), and each test of a text (empty, exactly "0"). The
// operations record themselves, and the value they give carries its step
// number (ext::origin, Double), so every operand says where it came from:
// a cell read, a constant of the formula, or an earlier step. When the run
// writes a cell, the steps that led to the written value are copied to that
// cell, with the text tests the run made before it; a copy handler's write
// names the cell copied, a typed text says it was typed.
//
// A run that fails leaves the cells it did not reach with an earlier run's
// texts: each such cell whose working reads the cell whose change started
// the failing run (or a cell so left) is marked with the failure, until it
// is written again or a later run from that cell ends normally.
//
// Recording keeps values and texts only; words are made when a working is
// rendered (working_json, working_text), with the labels the caller gives.
//
// Another computation that writes figures (the hold-and-sell analysis) can
// fill the same Working: a Step per operation, Operand.step naming earlier
// steps, Step::rounding naming its rounding, `value` the figure written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cells.h"
#include "engine/xfloat.h"

namespace engine::working {

enum class Op : std::uint8_t {
  Number,    // a cell's text read as a number
  Integer,   // a cell's text read as a 32-bit integer
  Add,
  Sub,
  Mul,
  Div,
  Double,    // rounded to a double
  Truncate,  // toward zero
  Ln,
  Exp,
};

struct Operand {
  ext value;               // exactly as used
  std::uint32_t step = 0;  // 0: a constant; k: step k (from 1) of the same working
};

struct Step {
  Op op = Op::Number;
  int cell = 0;      // Number, Integer: the cell read
  std::string text;  // Number, Integer: its text as read
  Operand a, b;      // a for every operation but the reads; b for Add to Div
  ext result;
};

// A test of a cell's text that the run made before the write.
struct Test {
  enum class Kind : std::uint8_t { Empty, ZeroText };
  int cell = 0;
  Kind kind = Kind::Empty;
  bool held = false;  // the text was empty / was exactly "0"
  std::string text;   // the text tested
};

enum class Source : std::uint8_t {
  None,     // nothing known (start-up, or texts put back as a whole)
  Typed,    // the user's edit
  Number,   // a value written as a number
  Copy,     // another cell's text copied
  Text,     // a text written as it is ("0", or "")
  Cleared,  // emptied by clearing the sheet (start-up, reset)
};

// A later run that would have written the cell failed first.
struct Stop {
  std::string failure;  // as the report shows it
  int trigger = 0;      // the cell whose change started the failing run
};

struct Working {
  Source source = Source::None;
  std::string text;         // the text written
  int trigger = 0;          // the cell whose change started the run (0: none)
  int copied_from = 0;      // Copy: the cell copied
  Operand value;            // Number: the value written (a step of `steps`, or a constant)
  std::vector<Step> steps;  // Number: the steps that gave it, in the order they ran
  std::vector<Test> tests;  // the text tests of the run before the write
  std::optional<Stop> stop;
  std::uint64_t order = 0;  // when it was written, in the order of writes

  // Whether this working reads `cell` (as a number, a copy or a text test).
  bool reads(int cell) const;
};

class Recorder {
 public:
  Recorder();

  // The working of a cell's current text.
  const Working& of(int cell) const { return cells_[static_cast<std::size_t>(cell)]; }
  // Whether a handler run is being recorded.
  bool running() const { return !frames_.empty(); }

  // --- called by the engine ------------------------------------------------
  ext read(Op op, int cell, std::string_view text, ext result);
  ext operation(Op op, ext a, ext result);
  ext operation(Op op, ext a, ext b, ext result);
  void test(int cell, Test::Kind kind, bool held, std::string_view text);

  void typed(int cell, std::string_view text);
  void wrote_number(int cell, ext value, std::string_view text);
  void wrote_text(int cell, std::string_view text, int copied_from);
  void cleared(int cell);
  void forget();  // texts put back as a whole: nothing known

  void begin_run(int trigger);
  // `failure`: the report of the failure that ended the run, or nothing.
  void end_run(const std::string* failure);

 private:
  struct Frame {
    std::size_t log_base;
    std::size_t test_base;
    int trigger;
    std::uint64_t order;
  };
  Working& start(int cell, Source source, std::string_view text);
  ext numbered(Step step);
  Operand operand(ext v) const;

  std::vector<Step> log_;
  std::vector<Test> tests_;
  std::vector<Frame> frames_;
  std::vector<std::uint32_t> chosen_;  // scratch for wrote_number
  std::array<Working, kLastCell + 1> cells_;
  std::uint64_t order_ = 0;
};

// The recorder of the handler run in progress on this thread, or null; the
// arithmetic records into it. Set by the sheet around each run.
Recorder* active() noexcept;

class Activation {
 public:
  explicit Activation(Recorder* recorder) noexcept;
  ~Activation();
  Activation(const Activation&) = delete;
  Activation& operator=(const Activation&) = delete;

 private:
  Recorder* previous_;
};

// --- rendering ---------------------------------------------------------------

// What the rendering says of a cell: its label ("Purchase Price",
// "sq m./unit, row 1") and its current text.
struct Labels {
  std::function<std::string(int cell)> label;
  std::function<std::string(int cell)> current_text;
  std::string separator = ".";
};

// The exact value in decimal ("0.08000000000000000000108420217248550443400745280086994171142578125"),
// or the shown digits with "≈" for magnitudes far beyond the worksheet's.
std::string exact_decimal(ext v);

// The working of `cell` as one JSON object (web/page/working.js and
// tests/working read it; working_json's comment in working.cpp lists the keys).
std::string working_json(const Working& working, int cell, const Labels& labels);

// The working of `cell` in words, one step a line, for worksheet-replay.
std::string working_text(const Working& working, int cell, const Labels& labels);

}  // namespace engine::working
