// A headless worksheet (replay::Player) driven one user action at a time,
// with the properties that must hold after every action checked at once.
// The worksheet fuzz harness and the soak share it.
//
// After every action:
//   - the x87 control word and the SSE control bits are what they were
//     before (a calculation must not leave a changed precision or rounding
//     behind it);
//   - a user's edit of an editable cell leaves exactly the edited text in
//     that cell (a failing ripple does not undo it); an edit of a read-only
//     cell changes nothing and reports nothing;
//   - every text that a handler writes is empty or a number exactly as
//     writing a number gives it (so never "-0", "inf", "nan" or "1e+15");
//   - when the action reported no failure: Edit56 = Edit47, Edit58 = Edit55,
//     Edit60 = Edit59, and Edit63 = Edit62 unless the user has typed into
//     Edit63 since Edit62 last changed;
//   - after reset: all 71 cells are empty, whatever failed on the way.
// The first broken property is kept as a message; later actions still run.
#pragma once

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "tools/replay.h"

namespace check {

// Counts the "! ..." lines that the player prints for reported failures and
// keeps the last one (cut short), without growing with the run.
class ReportCounter : public std::streambuf {
 public:
  long reports() const { return reports_; }
  const std::string& last() const { return last_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  void put(char c);
  bool line_start_ = true;
  bool in_report_ = false;
  long reports_ = 0;
  std::string line_;
  std::string last_;
};

struct FpControl {
  std::uint16_t x87 = 0;
  std::uint32_t sse = 0;  // MXCSR without its sticky exception flags
  bool operator==(const FpControl&) const = default;
};
FpControl fp_control();

class CheckedWorksheet {
 public:
  CheckedWorksheet();
  CheckedWorksheet(const CheckedWorksheet&) = delete;
  CheckedWorksheet& operator=(const CheckedWorksheet&) = delete;

  // One keystroke: types the code point `key` at the end of the cell's text.
  void key(int cell, std::string_view key);
  // Types each code point of `text`, one keystroke each.
  void type(int cell, std::string_view text);
  // Replaces the cell's whole text in one edit (a paste over a selection).
  void set(int cell, std::string_view text);
  // One press of Backspace at the end of the text.
  void back(int cell);
  void clear(int cell);
  void reset();
  void decimal(std::string_view separator);

  bool ok() const { return problem_.empty(); }
  // The first broken property, with the action that broke it.
  const std::string& problem() const { return problem_; }
  long actions() const { return actions_; }
  long reports() const { return counter_.reports(); }
  const engine::Sheet& sheet() { return player_.sheet(); }
  // Every action is also written here as a line of a replay script.
  void set_trace(std::ostream* trace) { trace_ = trace; }

 private:
  void edit(int cell, const std::string& expected, const std::string& line, bool accepted_by_player);
  void after(const std::string& line, long reports_before);
  void fail(const std::string& line, const std::string& what);
  void on_write(int cell, const std::string& text);
  std::string cell_state(int cell);

  ReportCounter counter_;
  std::ostream out_;
  replay::Player player_;
  FpControl fp_;
  std::ostream* trace_ = nullptr;
  std::string problem_;
  std::string write_problem_;
  int user_cell_ = 0;        // the cell of the edit in progress, until its text is stored
  bool typed_loan_ = false;  // the user typed into Edit63 since Edit62 last changed
  long actions_ = 0;
};

// Twins. The same session on a second worksheet whose decimal separator is
// swapped with "." everywhere, in its separator setting and in every typed
// text. Nothing but the reading and writing of numbers knows the separator,
// so the twin must hold the first sheet's texts with the two swapped, and
// report as many failures; this finds any place that takes "." for the
// separator.

// The text with "." and `twin` (one code point) swapped.
std::string swap_separator(std::string_view text, std::string_view twin);
// Empty when `twin` holds every text of `sheet` swapped and reported as
// often; otherwise what differs.
std::string compare_twins(CheckedWorksheet& sheet, CheckedWorksheet& twin, std::string_view separator);

}  // namespace check
