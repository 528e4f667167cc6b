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
// writes a cell, the steps that led to the written value, with the text
// tests the run made before it, are that cell's working (made from the
// record when asked for); a copy handler's write names the cell copied, a
// typed text says it was typed.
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
// give its figures the same record and the same panel: the page reads only
// the JSON of working_json (each step's op, operands {step, shown, exact},
// result and rounding in words), so a Working with a Step per operation
// (new Ops for its roundings: half away from zero to the cent, up to the
// cent, to 0.01 %) and Operand.step naming earlier steps renders as the
// cells' do. Its exact money is no extended value: Operand would then carry
// the value as an exact decimal text beside or in place of `ext`.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bits.h"
#include "engine/cells.h"
#include "engine/xfloat.h"

namespace engine::working {

enum class Op : std::uint8_t {
  Number,   // a cell's text read as a number
  Integer,  // a cell's text read as a 32-bit integer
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

// Keeps the record compactly while handlers run: one entry per operation,
// text test, run and write, appended to a log of the top-level change that
// started them (a keystroke, a clearing), with the texts read beside it.
// Each cell keeps only where its last write stands in a log; a log is kept
// while a cell's working is in it, and used again once none is. The
// Working of a cell is made from its log when asked for.
class Recorder {
 public:
  // `texts`: the sheet's texts, by cell number (Sheet::texts), which
  // outlive the recorder.
  explicit Recorder(const std::string* texts);

  // The working of a cell's current text; valid until the next change.
  const Working& of(int cell) const;
  // Whether a handler run is being recorded.
  bool running() const { return !frames_.empty(); }

  // --- called by the engine (in the keystroke's path: kept small, inline;
  // the page's module, built for size, leaves them out of line) ---------------
  ext read(Op op, int cell, std::string_view text, ext result) {
    Log& l = log();
    Entry& e = append(op, result);
    e.cell = static_cast<std::uint8_t>(cell);
    e.text = static_cast<std::uint32_t>(l.texts.size());
    e.text_size = static_cast<std::uint32_t>(text.size());
    e.a_step = e.b_step = 0;
    l.texts.append(text);
    return e.result.with_origin(static_cast<std::uint32_t>(l.used));
  }
  ext operation(Op op, ext a, ext result) {
    const std::uint32_t a_step = a.origin();
    Entry& e = append(op, result);
    e.a_step = a_step;
    e.b_step = 0;
    e.a = a;
    return e.result.with_origin(static_cast<std::uint32_t>(log_->used));
  }
  ext operation(Op op, ext a, ext b, ext result) {
    const std::uint32_t a_step = a.origin();
    const std::uint32_t b_step = b.origin();
    Entry& e = append(op, result);
    e.a_step = a_step;
    e.b_step = b_step;
    e.a = a;
    e.b = b;
    return e.result.with_origin(static_cast<std::uint32_t>(log_->used));
  }
  // A rounding to a double: the double is kept as it is, and made an
  // extended value only when the working is made.
  std::uint32_t rounded(ext a, double result) {
    const std::uint32_t a_step = a.origin();
    Log& l = *log_;
    if (l.used == l.entries.size()) l.entries.resize(l.entries.size() * 2 + 256);
    Entry& e = l.entries[l.used++];
    e.op = Op::Double;
    e.source = Source::None;
    e.a_step = a_step;
    e.b_step = 0;
    e.a = a;
    e.result = ext::from_fields(false, 0, bit_cast<std::uint64_t>(result));
    return static_cast<std::uint32_t>(l.used);
  }
  void test(int cell, Test::Kind kind, bool held) {
    mark(static_cast<std::uint16_t>(cell | (static_cast<int>(kind) << 7) | (held ? 0x100 : 0)));
  }

  void typed(int cell);
  void wrote_number(int cell, ext value) { write(cell, Source::Number, 0, value); }
  void wrote_text(int cell, int copied_from) {
    write(cell, copied_from != 0 ? Source::Copy : Source::Text, copied_from, ext{});
  }
  void cleared(int cell);
  void forget();  // texts put back as a whole: nothing known

  void begin_run(int trigger) {
    if (frames_.empty() && log_->used != 0) next_log();
    frames_.push_back({trigger, order_});
    mark(static_cast<std::uint16_t>(kBegin | trigger));
  }
  // `failure`: the report of the failure that ended the run, or nothing.
  void end_run(const std::string* failure) {
    const Frame frame = frames_.back();
    frames_.pop_back();
    mark(kEnd);
    if (failure != nullptr || stopped_ != 0) ended(frame, failure);
  }

 private:
  // An operation, or a write with its value and text.
  struct Entry {
    Op op;
    Source source;         // a write's; None for an operation
    std::uint8_t cell;     // read, write
    std::uint8_t other;    // write: the cell copied
    std::uint8_t trigger;  // write: the cell whose change started its run
    std::uint32_t a_step, b_step;
    std::uint32_t text, text_size;  // read: in Log::texts
    ext a, b;
    ext result;  // for Op::Double the double's bits as its significand (result_of)
  };
  // The text tests in the order they were made, among the runs' starts
  // and ends: a test is its cell, its kind (bit 7) and whether it held
  // (bit 8); a run's start is kBegin with its trigger, its end kEnd.
  static constexpr std::uint16_t kBegin = 0x8000;
  static constexpr std::uint16_t kEnd = 0xC000;
  struct Log {
    std::vector<Entry> entries;  // the first `used` of them, the rest made ready
    std::size_t used = 0;
    std::vector<std::uint16_t> marks;  // tests and runs, the first `marked`; a write keeps how many came before it
    std::size_t marked = 0;
    std::string texts;
  };
  struct Place {
    Source source = Source::None;
    std::uint16_t log = 0;
    std::uint32_t entry = 0;  // the write's entry, from 1 (0: none)
    std::uint64_t order = 0;
  };
  struct Frame {
    int trigger = 0;
    std::uint64_t order = 0;
  };
  Log& log() { return *log_; }
  void mark(std::uint16_t m) {
    Log& l = *log_;
    if (l.marked == l.marks.size()) l.marks.resize(l.marks.size() * 2 + 512);
    l.marks[l.marked++] = m;
  }
  Entry& append(Op op, ext result) {
    Log& l = *log_;
    if (l.used == l.entries.size()) l.entries.resize(l.entries.size() * 2 + 256);
    Entry& e = l.entries[l.used++];
    e.op = op;
    e.source = Source::None;
    e.result = result.with_origin(0);
    return e;
  }
  // An operand's step as recorded is its value's origin, checked when the
  // working is made (step_of).
  static std::uint32_t step_of(const Log& l, std::uint32_t at, std::uint32_t k, ext v);
  static ext result_of(const Entry& e);
  void place(int cell, Source source, std::uint32_t entry) {
    Place& p = places_[static_cast<std::size_t>(cell)];
    p.source = source;
    p.log = entry != 0 ? current_ : 0;
    p.entry = entry;
    p.order = ++order_;
    if (stopped_ != 0) unstop(cell);
  }
  void write(int cell, Source source, int other, ext value) {
    if (frames_.empty()) {
      place(cell, Source::Typed, 0);  // set from outside any run: as typed
      return;
    }
    Log& l = *log_;
    if (l.used == l.entries.size()) l.entries.resize(l.entries.size() * 2 + 256);
    Entry& e = l.entries[l.used++];
    e.op = Op::Number;
    e.source = source;
    e.cell = static_cast<std::uint8_t>(cell);
    e.other = static_cast<std::uint8_t>(other);
    e.trigger = static_cast<std::uint8_t>(frames_.back().trigger);
    e.b_step = static_cast<std::uint32_t>(l.marked);
    e.a_step = value.origin();
    e.a = value;
    place(cell, source, static_cast<std::uint32_t>(l.used));
  }
  void unstop(int cell);
  void next_log();
  void ended(const Frame& frame, const std::string* failure);
  void make(int cell) const;

  const std::string* texts_;
  std::vector<Log> logs_;
  std::uint16_t current_ = 0;
  Log* log_ = nullptr;      // logs_[current_]
  std::vector<char> held_;  // scratch: the logs that workings stand in
  std::vector<Frame> frames_;
  std::array<Place, kLastCell + 1> places_;
  std::array<std::optional<Stop>, kLastCell + 1> stops_;
  int stopped_ = 0;  // cells with a stop
  std::uint64_t order_ = 0;
  mutable std::array<Working, kLastCell + 1> made_;
  mutable std::array<std::uint64_t, kLastCell + 1> made_order_{};
  mutable std::vector<std::uint32_t> chosen_;
};

// The recorder of the handler run in progress on this thread, or null; the
// arithmetic records into it. Set by the sheet around each run.
extern constinit thread_local Recorder* active_recorder;
inline Recorder* active() noexcept { return active_recorder; }

class Activation {
 public:
  explicit Activation(Recorder* recorder) noexcept : previous_(active_recorder) { active_recorder = recorder; }
  ~Activation() { active_recorder = previous_; }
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
