/*
 * Drives a replay player one user action at a time and checks the sheet after each. A single edit
 * notes the report count and the expected text, marks its cell in user_cell_, calls the player,
 * then passes through edit() and after(). During the player's call the observer on_write()
 * inspects what handlers store and leaves its finding in write_problem_, which after() turns into
 * the kept failure. Reported failures are known only through ReportCounter, the buffer under the
 * player's output stream. The functions at the end compare two worksheets fed mirrored input.
 */
#include "fuzz/worksheet_check.h"

#include <xmmintrin.h>

#include <optional>

#include "engine/cells.h"
#include "fuzz/oracle.h"

namespace check {

namespace {

constexpr std::size_t kKeptReport = 160;

std::string name(int cell) { return engine::cell_name(cell); }

// The text less its last code point (valid UTF-8 assumed).
std::string without_last_code_point(const std::string& text) {
  if (text.empty()) return text;
  // Steps back over continuation bytes (10xxxxxx) to the lead byte: for "1\xD9\xAB" start goes
  // from 2 to 1, leaving "1".
  std::size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return text.substr(0, start);
}

}  // namespace

// --- ReportCounter -------------------------------------------------------------

void ReportCounter::put(char c) {
  // Only the first character of a line decides whether it is a report; a '!' further along is
  // ordinary text. The count rises at that '!', while last_ changes only once the newline arrives.
  if (line_start_) {
    in_report_ = c == '!';
    if (in_report_) {
      ++reports_;
      line_.clear();
    }
  }
  line_start_ = c == '\n';
  if (!in_report_) return;
  if (c == '\n') {
    last_ = line_;
  } else if (line_.size() < kKeptReport) {
    line_ += c;
  }
}

// No put area is ever set, so single characters arrive here. not_eof keeps the result from looking
// like a failure, even when c is eof.
ReportCounter::int_type ReportCounter::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) put(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

std::streamsize ReportCounter::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i) put(s[i]);
  // Returning less than n would make the stream set badbit, and later reports would no longer be
  // counted.
  return n;
}

FpControl fp_control() {
  FpControl state;
  __asm__ volatile("fnstcw %0" : "=m"(state.x87));
  // Ordinary inexact arithmetic sets the low six flag bits, so keeping them would show a change
  // where no control setting moved.
  state.sse = _mm_getcsr() & ~0x3Fu;
  return state;
}

// --- CheckedWorksheet ----------------------------------------------------------

CheckedWorksheet::CheckedWorksheet() : out_(&counter_), player_(out_), fp_(fp_control()) {
  // The observer holds this, so the object must stay at its address; the deleted copy operations
  // ensure that.
  player_.sheet().set_observer([this](int cell, const std::string& text) { on_write(cell, text); });
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
    if (!player_.sheet().empty(cell)) fail("(start-up)", name(cell) + " is not empty after start-up");
  }
}

std::string CheckedWorksheet::cell_state(int cell) { return name(cell) + "='" + player_.sheet().text(cell) + "'"; }

void CheckedWorksheet::fail(const std::string& line, const std::string& what) {
  if (!problem_.empty()) return;
  problem_ = "action " + std::to_string(actions_) + " (" + line + "): " + what;
  // The report added here is the latest one printed, which may stem from an earlier action.
  if (!counter_.last().empty()) problem_ += "; last report: " + counter_.last();
}

void CheckedWorksheet::on_write(int cell, const std::string& text) {
  if (cell == user_cell_) {
    // The user's own edit, stored before its handler runs.
    user_cell_ = 0;
    if (cell == 63) typed_loan_ = true;
    return;
  }
  // A handler's write to cell 62 ends the exception for typed text, so cell 63 has to match again.
  if (cell == 62) typed_loan_ = false;
  if (text.empty() || !write_problem_.empty()) return;
  const std::string& separator = player_.sheet().decimal_separator();
  const std::optional<long double> value = oracle::read_number(text, separator);
  std::optional<std::string> canonical;
  if (value) canonical = oracle::write_number(*value, separator);
  // A text passes only if reading it and writing the value back gives the same characters. An
  // unreadable text has no canonical form to show.
  if (!value || (canonical && *canonical != text)) {
    write_problem_ = "a handler wrote '" + text + "' into " + name(cell) + ", which is not a number as " +
                     "writing one gives it" + (canonical ? " (expected '" + *canonical + "')" : "");
  }
}

void CheckedWorksheet::edit(int cell, const std::string& expected, const std::string& line, bool accepted_by_player) {
  const bool read_only = engine::cell_read_only(cell);
  // Acceptance must be the opposite of read_only, so equal values are wrong both ways: true with
  // true, or false with false.
  if (accepted_by_player == read_only) {
    fail(line, read_only ? "a read-only cell accepted the edit" : "an editable cell refused the edit");
  }
  if (!read_only && player_.sheet().text(cell) != expected) {
    fail(line, "the edited cell holds '" + player_.sheet().text(cell) + "' instead of '" + expected + "'");
  }
}

void CheckedWorksheet::after(const std::string& line, long reports_before) {
  ++actions_;
  // A refused edit may never store its text. A mark left standing would make a later handler write
  // pass as the user's.
  user_cell_ = 0;
  if (trace_) *trace_ << line << '\n';
  if (!write_problem_.empty()) {
    fail(line, write_problem_);
    write_problem_.clear();
  }
  if (fp_control() != fp_) fail(line, "the floating-point control state changed");
  // A failure can stop a ripple before the copies are updated, so the equalities below hold only
  // for actions without a new report.
  if (counter_.reports() != reports_before) return;
  const engine::Sheet& s = player_.sheet();
  constexpr int kCopies[][2] = {{47, 56}, {55, 58}, {59, 60}};
  for (const auto& copy : kCopies) {
    if (s.text(copy[0]) != s.text(copy[1])) {
      fail(line, "no failure was reported, yet " + cell_state(copy[1]) + " differs from " + cell_state(copy[0]));
    }
  }
  if (!typed_loan_ && s.text(62) != s.text(63)) {
    fail(line, "no failure was reported and Edit63 was not typed over, yet " + cell_state(63) + " differs from " +
                   cell_state(62));
  }
}

void CheckedWorksheet::key(int cell, std::string_view key) {
  const std::string line = "type " + name(cell) + " " + std::string(key);
  const long before = reports();
  // Built before the player acts, because the call changes the cell's text.
  const std::string expected = player_.sheet().text(cell) + std::string(key);
  user_cell_ = cell;
  const bool accepted = player_.type(cell, key);
  edit(cell, expected, line, accepted);
  if (!accepted && reports() != before) fail(line, "an edit of a read-only cell reported a failure");
  after(line, before);
}

void CheckedWorksheet::type(int cell, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Takes one lead byte plus its continuation bytes, so "1\xD9\xAB" becomes two keys of one and
    // two bytes, each a fully checked action.
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    key(cell, text.substr(i, n));
    i += n;
  }
}

void CheckedWorksheet::set(int cell, std::string_view text) {
  const std::string line = "set " + name(cell) + " " + std::string(text);
  const long before = reports();
  // Marked only when the text will change. If nothing were stored, the mark would exempt the first
  // handler write into this cell from checking.
  if (player_.sheet().text(cell) != text) user_cell_ = cell;
  const bool accepted = player_.set(cell, text);
  edit(cell, std::string(text), line, accepted);
  after(line, before);
}

void CheckedWorksheet::back(int cell) {
  const std::string line = "back " + name(cell) + " 1";
  const long before = reports();
  const std::string expected = without_last_code_point(player_.sheet().text(cell));
  if (!player_.sheet().empty(cell)) user_cell_ = cell;
  const bool accepted = player_.back(cell, 1);
  edit(cell, expected, line, accepted);
  after(line, before);
}

void CheckedWorksheet::clear(int cell) {
  const std::string line = "clear " + name(cell);
  const long before = reports();
  if (!player_.sheet().empty(cell)) user_cell_ = cell;
  const bool accepted = player_.clear(cell);
  edit(cell, std::string(), line, accepted);
  after(line, before);
}

void CheckedWorksheet::reset() {
  const long before = reports();
  player_.reset();
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
    if (!player_.sheet().empty(cell)) {
      fail("reset", cell_state(cell) + " is not empty after reset");
      break;
    }
  }
  // Must precede after(), so that cells 62 and 63 are compared again for this very action.
  typed_loan_ = false;
  after("reset", before);
}

void CheckedWorksheet::decimal(std::string_view separator) {
  const std::string line = "decimal " + std::string(separator);
  const long before = reports();
  player_.decimal(separator);
  after(line, before);
}

// --- twins ---------------------------------------------------------------------

std::string swap_separator(std::string_view text, std::string_view twin) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    const std::string_view point = text.substr(i, n);
    // With twin ",", "1,5." becomes "1.5,", and an arabic separator passes unchanged. Swapping
    // twice restores the text.
    out += point == "." ? twin : point == twin ? std::string_view(".") : point;
    i += n;
  }
  return out;
}

std::string compare_twins(CheckedWorksheet& sheet, CheckedWorksheet& twin, std::string_view separator) {
  const std::string after = "after action " + std::to_string(sheet.actions()) + ", ";
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
    const std::string& text = sheet.sheet().text(cell);
    const std::string& twin_text = twin.sheet().text(cell);
    // Checking one direction is enough, since the swap is its own inverse. Both sheets must
    // already have received the same action.
    if (twin_text != swap_separator(text, separator)) {
      return after + name(cell) + " holds '" + text + "' with the separator \".\" but '" + twin_text + "' with '" +
             std::string(separator) + "'";
    }
  }
  if (sheet.reports() != twin.reports()) {
    return after + std::to_string(sheet.reports()) + " failures were reported with the separator \".\" but " +
           std::to_string(twin.reports()) + " with '" + std::string(separator) + "'";
  }
  return {};
}

}  // namespace check
