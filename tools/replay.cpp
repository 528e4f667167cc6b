/*
 * Plays a script of line commands on a worksheet application and writes the results to a stream.
 * play() hands each line to run_line(), which parses it and calls the matching Player method;
 * edits of a cell go through the sheet's user_edit(). Reports, dumps and explanations share the
 * one output stream, so they stand in the order they arise. The first line that cannot be run ends
 * the script.
 */
#include "tools/replay.h"

#include <charconv>
#include <istream>
#include <limits>
#include <ostream>

#include "catalogue/cells.h"
#include "engine/cells.h"
#include "engine/utf8.h"
#include "engine/working.h"
#include "tools/message.h"

namespace replay {

class Player::OutReporter : public engine::Reporter {
 public:
  explicit OutReporter(std::ostream& out) : out_(out) {}
  // As a message shows it: the typed texts it quotes may hold bytes that
  // a terminal cannot show.
  void report(const std::string& text) override { out_ << "! " << tools::shown(text) << '\n'; }

 private:
  std::ostream& out_;
};

// application_ is built from *reporter_, so reporter_ must be declared before it in the class.
Player::Player(std::ostream& out)
    : out_(out), reporter_(std::make_unique<OutReporter>(out)), application_(*reporter_) {}

Player::~Player() = default;

bool Player::type(int cell, std::string_view text) {
  if (engine::cell_read_only(cell)) return false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = engine::utf8::char_length(text, i);
    // Read afresh for each character, so that the next one is appended to whatever the sheet holds
    // after the previous edit: "12" on an empty cell is the edit "1", then that result with "2"
    // added.
    std::string typed = sheet().text(cell);
    typed.append(text.substr(i, n));
    sheet().user_edit(cell, typed);
    i += n;
  }
  return true;
}

bool Player::set(int cell, std::string_view text) { return sheet().user_edit(cell, text); }

bool Player::back(int cell, long count) {
  if (engine::cell_read_only(cell)) return false;
  // Stops at an empty cell, so a count larger than the text is no error.
  for (long i = 0; i < count && !sheet().empty(cell); ++i) {
    std::string_view current = sheet().text(cell);
    // Copied, so that the edit is not handed a view into the text it replaces.
    std::string shorter(current.substr(0, engine::utf8::last_char_start(current)));
    sheet().user_edit(cell, shorter);
  }
  return true;
}

bool Player::clear(int cell) { return sheet().user_edit(cell, {}); }

void Player::reset() { application_.reset(); }

void Player::decimal(std::string_view separator) { application_.set_decimal_separator(separator); }

void Player::dump() {
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
    out_ << "Edit" << cell << '=' << sheet().text(cell) << '\n';
  }
}

// Returns a message for a line that cannot be run, and nullopt for one that was run or is blank or
// a comment.
std::optional<std::string> Player::run_line(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  // The blank test comes first because front() needs a line that is not empty.
  if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') return std::nullopt;

  // Words are separated by one space or one tab; the text is all after it.
  constexpr std::string_view kBlank = " \t";
  const std::size_t space = line.find_first_of(kBlank);
  const std::string_view command = line.substr(0, space);
  // Only one separator is dropped, so a second blank before a text belongs to that text.
  std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
  const bool has_rest = space != std::string_view::npos;

  if (command == "reset" || command == "dump") {
    if (has_rest) return "'" + std::string(command) + "' takes nothing after it";
    if (command == "reset")
      reset();
    else
      dump();
    return std::nullopt;
  }
  if (command == "decimal") {
    if (!engine::utf8::is_one_char(rest)) return std::string("'decimal' needs exactly one character");
    decimal(rest);
    return std::nullopt;
  }
  if (command != "type" && command != "set" && command != "back" && command != "clear") {
    return "unknown command '" + std::string(command) + "'";
  }
  if (!has_rest) return "'" + std::string(command) + "' needs a cell";

  const std::size_t cell_end = rest.find_first_of(kBlank);
  const std::string_view cell_name = rest.substr(0, cell_end);
  const std::string_view text = cell_end == std::string_view::npos ? std::string_view{} : rest.substr(cell_end + 1);
  const std::optional<int> cell = engine::parse_cell_name(cell_name);
  if (!cell) return "unknown cell '" + std::string(cell_name) + "'";

  // The results of the edits are dropped: a read-only cell that type() refuses does not end the
  // script.
  if (command == "type") {
    type(*cell, text);
  } else if (command == "set") {
    set(*cell, text);
  } else if (command == "clear") {
    if (cell_end != std::string_view::npos) return std::string("'clear' takes only a cell");
    clear(*cell);
  } else {
    long count = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    // from_chars reads all the digits even when the value overflows, so `end` tells a plain number
    // that is too large from one with other characters after it, which gets the message below.
    if (ec == std::errc::result_out_of_range && end == text.data() + text.size() && !text.starts_with('-')) {
      return "'back' has a count too large: at most " + std::to_string(std::numeric_limits<long>::max());
    }
    if (cell_end == std::string_view::npos || text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
        count < 0) {
      return "'back' needs a count of zero or more";
    }
    back(*cell, count);
  }
  return std::nullopt;
}

// Dereferences sheet.working(), so the sheet must be keeping its working; play() asks for that
// before the first line runs.
std::string explained(const engine::Sheet& sheet, int cell, bool json) {
  engine::working::Labels labels;
  labels.label = [](int c) { return catalogue::cell(c).accessible_name; };
  labels.current_text = [&sheet](int c) { return sheet.text(c); };
  labels.separator = sheet.decimal_separator();
  const engine::working::Working& working = sheet.working()->of(cell);
  return json ? engine::working::working_json(working, cell, labels) + "\n"
              : engine::working::working_text(working, cell, labels);
}

// Returns 2 at a bad line, without any explanations, otherwise 0. Failed output also gives 0, so
// the caller has to check `out`.
int play(std::istream& script, std::ostream& out, std::ostream& err, const Explain& explain) {
  Player player(out);
  if (!explain.cells.empty()) player.sheet().keep_working();
  std::string line;
  long number = 0;
  // Once the output has failed nothing more can be shown.
  while (out && std::getline(script, line)) {
    ++number;
    // A UTF-8 byte-order mark, as some editors write, starts no command.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (std::optional<std::string> error = player.run_line(line)) {
      // Flushed first, so that what the earlier lines wrote comes before the message where both
      // streams share a terminal.
      out.flush();
      err << "line " << number << ": " << *error << '\n';
      return 2;
    }
  }
  for (const int cell : explain.cells) {
    if (!out) break;
    // Compares addresses, not cell numbers, so a cell listed twice still gets its blank line;
    // `cell` must stay a reference for this.
    if (!explain.json && &cell != &explain.cells.front()) out << '\n';
    out << explained(player.sheet(), cell, explain.json);
  }
  return 0;
}

}  // namespace replay
