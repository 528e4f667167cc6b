// The worksheet for the web page: one calc::Application behind a small C
// API that the page's JavaScript calls. The page hands every input event to
// edit() as the cell's whole new text, as the window's textEdited does; the
// figures and every text that the worksheet writes come from here.
//
// One edit runs to its end before edit() returns. The failures that it
// reports are kept in order, with the cells whose texts changed, and the
// page reads both afterwards: it writes the changed cells into their fields
// and shows the reports beside the edited cell.
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "calc/application.h"
#include "calc/routines.h"
#include "engine/cells.h"
#include "engine/failure.h"
#include "engine/number_text.h"

namespace {

class Collector : public engine::Reporter {
 public:
  void report(const std::string& text) override { reports.push_back(text); }
  std::vector<std::string> reports;
};

struct Page {
  Collector collector;
  calc::Application application{collector};
  std::vector<int> changed;
  std::string separator = ".";

  Page() {
    application.sheet().set_observer([this](int cell, const std::string&) { note_changed(cell); });
  }

  void note_changed(int cell) {
    for (int c : changed) {
      if (c == cell) return;
    }
    changed.push_back(cell);
  }

  // Forgets what the previous edit reported and changed.
  void begin() {
    collector.reports.clear();
    changed.clear();
  }
};

Page& page() {
  static Page the_page;
  return the_page;
}

}  // namespace

extern "C" {

// The user's edit of a cell: its whole new text (UTF-8). Returns 1 when the
// cell took it, 0 when the cell is read-only or no cell.
EMSCRIPTEN_KEEPALIVE int bw_edit(int cell, const char* text) {
  page().begin();
  if (!engine::is_cell(cell)) return 0;
  return page().application.sheet().user_edit(cell, text) ? 1 : 0;
}

// The reset command.
EMSCRIPTEN_KEEPALIVE void bw_reset() {
  page().begin();
  page().application.reset();
}

// The regional decimal separator, one character (UTF-8).
EMSCRIPTEN_KEEPALIVE void bw_set_decimal_separator(const char* separator) {
  page().separator = separator;
  page().application.set_decimal_separator(separator);
}

// The cell's text, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* bw_text(int cell) {
  if (!engine::is_cell(cell)) return "";
  return page().application.sheet().text(cell).c_str();
}

// 1 when the cell's text reads as its number (the loan period as a whole
// number, every other cell with the regional decimal separator), or is
// empty; 0 when reading it would fail.
EMSCRIPTEN_KEEPALIVE int bw_reads_as_number(int cell) {
  if (!engine::is_cell(cell)) return 0;
  const std::string& text = page().application.sheet().text(cell);
  if (text.empty()) return 1;
  if (cell == calc::kPeriod) return engine::parse_integer(text) ? 1 : 0;
  return engine::parse_number(text, page().separator) ? 1 : 0;
}

// The cells whose texts the last edit or reset changed, in the order of
// their first change.
EMSCRIPTEN_KEEPALIVE int bw_changed_count() { return static_cast<int>(page().changed.size()); }
EMSCRIPTEN_KEEPALIVE int bw_changed(int i) {
  const auto& changed = page().changed;
  return i >= 0 && i < static_cast<int>(changed.size()) ? changed[static_cast<std::size_t>(i)] : 0;
}

// The failures the last edit or reset reported, in order, each as its
// message box shows it.
EMSCRIPTEN_KEEPALIVE int bw_report_count() { return static_cast<int>(page().collector.reports.size()); }
EMSCRIPTEN_KEEPALIVE const char* bw_report(int i) {
  const auto& reports = page().collector.reports;
  return i >= 0 && i < static_cast<int>(reports.size()) ? reports[static_cast<std::size_t>(i)].c_str() : "";
}

}  // extern "C"
