// Writes the web page's structure from the window's catalogue: the title,
// the menu bar with its 97 items, the six step boxes with their captions and
// labels, the 71 cells, the memo and the button, each with its name as its
// id, the results bar, and the stylesheet that puts every control where the
// window has it.
//
//   brackwood-page TEMPLATE PAGE LAYOUT_CSS STYLE_CSS STYLE_CSS_OUT
//
// TEMPLATE is the page with marks where the generated parts go, each on a
// line of its own but the title's: "<!-- title -->" (the window's
// caption, wherever it stands), "<!-- worksheet -->" (the menu bar, the
// worksheet and the results bar), in the printed report's first page
// "<!-- report loan -->", "<!-- report year 1 -->" and "<!-- report hold -->",
// and in the hold-and-sell part "<!-- hold inputs -->", "<!-- hold
// summary -->" and "<!-- hold table -->"; the headings and prose around
// them are the template's. PAGE is written with them in their places.
// LAYOUT_CSS gets the window's arrangement for a wide screen, and
// STYLE_CSS_OUT is STYLE_CSS with its "@media (--narrow)" rules given the
// screens below that width: the breakpoint is written in one place.
// Nothing in the page is copied
// by hand from the window, and what the page's script needs to know of a
// control it reads from the control's attributes:
//   data-cell     the cell's number; its id is the cell's name
//   data-kind     "input", "result" or "two-way" (an input that the
//                 calculations also write)
//   data-command  on a menu item or button: "reset", "exit" or "printer-setup"
//   data-shows    on a figure of the results bar: the id of the cell shown
//   data-how      on a cell's "how?" button: the cell whose working it opens
// and, below the worksheet, the "Hold and sell" part: its eight inputs (each
// with its column name as id, its default as placeholder, and an element
// "NAME-message" for its failure), its summary and year table (each figure
// in an element whose data-field is the analysis' JSON key; data-cell-text
// on a worksheet figure shown there), and the places for its notes, charts
// and schedule; after it "What to offer" (its targets, figures and stress
// grid); the printed report's first page; and the analysis' field table
// (analysis/fields.h) as JSON in <script type="application/json"
// id="analysis-fields">, from which the script takes the labels of the
// comparison, the list and the schedule. What is out of view follows a
// keystroke's frame: while #Hold, #hold-summary, #hold-table or
// #whatif-chart is aria-busy its figures are not all current yet; once
// #whatif-chart is not, every one is.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/fields.h"
#include "analysis/offer.h"
#include "calc/routines.h"
#include "engine/cells.h"
#include "catalogue/cells.h"
#include "catalogue/layout.h"
#include "catalogue/menu.h"

namespace {

// The loan period is read as a whole number; every other cell takes a
// decimal number (the keyboard a phone offers).
bool whole_number_cell(int cell) { return cell == calc::kPeriod; }

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Blanks that the window shows as they are stored (the boxes' captions line
// their step up with runs of blanks).
std::string kept_blanks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' && ((i + 1 < text.size() && text[i + 1] == ' ') || (i > 0 && text[i - 1] == ' '))) {
      out += "&#160;";
    } else {
      out += escaped(text.substr(i, 1));
    }
  }
  return out;
}

const char* command_name(catalogue::Command command) {
  switch (command) {
    case catalogue::Command::Reset:
      return "reset";
    case catalogue::Command::Exit:
      return "exit";
    case catalogue::Command::PrinterSetup:
      return "printer-setup";
    case catalogue::Command::None:
      break;
  }
  return "";
}

// --- the menu bar ------------------------------------------------------------

void write_menu(std::ostream& out) {
  const auto items = catalogue::menu_items();
  out << "<nav id=\"MainMenu1\" aria-label=\"Main menu\">\n"
      << "<ul role=\"menubar\" aria-label=\"Main menu\">\n";
  int depth = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const catalogue::MenuItem& item = items[i];
    const bool has_children = i + 1 < items.size() && items[i + 1].depth > item.depth;
    const std::string caption = catalogue::displayed_caption(item.caption);
    out << std::string(static_cast<std::size_t>(item.depth + 1) * 2, ' ') << "<li role=\"none\">"
        << "<button type=\"button\" role=\"menuitem\" tabindex=\"-1\"";
    if (!item.name.empty()) out << " id=\"" << item.name << '"';
    if (item.command != catalogue::Command::None) out << " data-command=\"" << command_name(item.command) << '"';
    if (caption.empty()) out << " class=\"blank\"";
    if (!item.enabled) out << " aria-disabled=\"true\"";
    if (has_children) out << " aria-haspopup=\"menu\" aria-expanded=\"false\"";
    // The blank item shows and is called what it is.
    out << '>' << (caption.empty() ? std::string("(empty)") : kept_blanks(caption)) << "</button>";
    if (has_children) {
      // On a narrow screen the menu is a panel over its parent's, and its
      // first row goes back there.
      out << "\n"
          << std::string(static_cast<std::size_t>(item.depth + 2) * 2, ' ') << "<ul role=\"menu\" aria-label=\""
          << escaped(caption) << "\" hidden>\n"
          << std::string(static_cast<std::size_t>(item.depth + 3) * 2, ' ')
          << "<li role=\"none\" class=\"back-row\"><button type=\"button\" role=\"menuitem\" tabindex=\"-1\" "
             "class=\"back\">"
          << "&#8249; Back from " << kept_blanks(caption) << "</button></li>\n";
      ++depth;
      continue;
    }
    out << "</li>\n";
    // Close the menus that end here.
    const int next_depth = i + 1 < items.size() ? items[i + 1].depth : 0;
    while (depth > next_depth) {
      --depth;
      out << std::string(static_cast<std::size_t>(depth + 2) * 2, ' ') << "</ul></li>\n";
    }
  }
  out << "</ul>\n</nav>\n";
}

// --- the worksheet -----------------------------------------------------------

const char* face_class(catalogue::Face face) {
  switch (face) {
    case catalogue::Face::Large:
      return "large";
    case catalogue::Face::LargeBold:
      return "large bold";
    case catalogue::Face::Window:
      break;
  }
  return "";
}

std::string step_description_id(int box) { return "Step" + std::to_string(box) + "Description"; }
std::string computed_description_id(int box) { return step_description_id(box) + "Computed"; }

const char* cell_kind(const catalogue::Cell& cell) {
  if (cell.read_only) return "result";
  return cell.open_result ? "two-way" : "input";
}

// The control's place in the window's Tab cycle, which the page keeps on a
// wide screen (data-tab).
int tab_position(std::string_view name) {
  const std::vector<std::string_view> cycle = catalogue::tab_cycle();
  for (std::size_t i = 0; i < cycle.size(); ++i) {
    if (cycle[i] == name) return static_cast<int>(i);
  }
  throw std::logic_error("not in the Tab cycle: " + std::string(name));
}

const catalogue::Control& control_named(std::string_view name) {
  const catalogue::Control* control = catalogue::find_control(name);
  if (control == nullptr) throw std::logic_error("no control " + std::string(name));
  return *control;
}

void write_cell(std::ostream& out, int cell) {
  const catalogue::Cell& facts = catalogue::cell(cell);
  out << "<input id=\"" << facts.name << "\" class=\"cell" << (facts.read_only ? " result" : "") << "\" data-cell=\""
      << cell << "\" data-kind=\"" << cell_kind(facts) << "\" data-tab=\"" << tab_position(facts.name)
      << "\" type=\"text\" inputmode=\"" << (whole_number_cell(cell) ? "numeric" : "decimal")
      << "\" autocomplete=\"off\" spellcheck=\"false\" disabled aria-label=\"" << escaped(facts.accessible_name)
      << "\" aria-describedby=\"" << step_description_id(facts.step) << '"' << (facts.read_only ? " readonly" : "")
      << " aria-keyshortcuts=\"F1\">";
}

// A cell with its "how?" button, which opens the working of its figure
// (web/page/working.js; F1 in the cell does the same).
void write_figure(std::ostream& out, int cell) {
  out << "<span class=\"figure\">";
  write_cell(out, cell);
  out << "<button type=\"button\" class=\"how\" data-how=\"" << cell << "\" tabindex=\"-1\" aria-label=\"How "
      << escaped(catalogue::cell(cell).accessible_name) << " is computed\">?</button></span>";
}

std::string caption_of(std::string_view name) { return catalogue::displayed_caption(control_named(name).caption); }

// --- Step 1: the grid, a table ------------------------------------------------

// The grid of a box: its column headings left to right (the first heads the
// row labels) and its row labels top to bottom, and the cells of each row
// (0 where the row has none in that column). The cells on the window that
// lie over the box belong to its rows too.
struct Grid {
  std::vector<const catalogue::Control*> columns;
  std::vector<const catalogue::Control*> rows;
  std::vector<std::vector<int>> cells;
};

Grid grid_of(int box) {
  Grid grid;
  for (const catalogue::Control& c : catalogue::controls()) {
    if (c.kind != catalogue::ControlKind::Cell || c.row_label.empty()) continue;
    if (catalogue::cell_step_box(*engine::parse_cell_name(c.name)) != box) continue;
    const catalogue::Control* column = &control_named(c.label);
    const catalogue::Control* row = &control_named(c.row_label);
    if (std::find(grid.columns.begin(), grid.columns.end(), column) == grid.columns.end())
      grid.columns.push_back(column);
    if (std::find(grid.rows.begin(), grid.rows.end(), row) == grid.rows.end()) grid.rows.push_back(row);
  }
  // The heading over the row labels: the box's label on the headings' line
  // that names no cell.
  for (const catalogue::Control& c : catalogue::controls()) {
    if (c.box == box && c.kind == catalogue::ControlKind::Label && !c.caption.empty() && !grid.columns.empty() &&
        c.rect.top == grid.columns.front()->rect.top &&
        std::find(grid.columns.begin(), grid.columns.end(), &c) == grid.columns.end()) {
      grid.columns.push_back(&c);
    }
  }
  const auto by_left = [](const catalogue::Control* a, const catalogue::Control* b) {
    return a->rect.left < b->rect.left;
  };
  const auto by_top = [](const catalogue::Control* a, const catalogue::Control* b) {
    return a->rect.top < b->rect.top;
  };
  std::stable_sort(grid.columns.begin(), grid.columns.end(), by_left);
  std::stable_sort(grid.rows.begin(), grid.rows.end(), by_top);
  for (const catalogue::Control* row : grid.rows) {
    std::vector<int> cells;
    for (const catalogue::Control* column : grid.columns) {
      int found = 0;
      for (const catalogue::Control& c : catalogue::controls()) {
        if (c.kind == catalogue::ControlKind::Cell && c.label == column->name && c.row_label == row->name) {
          found = *engine::parse_cell_name(c.name);
        }
      }
      cells.push_back(found);
    }
    grid.cells.push_back(cells);
  }
  return grid;
}

// A real table: the column headings and the row labels are its headers. On
// a narrow screen each row becomes a group of its own, what the user types
// first and then what follows from it; each cell then shows its column's
// heading beside it.
void write_grid(std::ostream& out, int box) {
  const Grid grid = grid_of(box);
  out << "<table class=\"grid\">\n<thead><tr>";
  for (const catalogue::Control* column : grid.columns) {
    out << "<th scope=\"col\" id=\"" << column->name << "\" class=\"label\">" << escaped(caption_of(column->name))
        << "</th>";
  }
  out << "</tr></thead>\n<tbody>\n";
  for (std::size_t r = 0; r < grid.rows.size(); ++r) {
    const catalogue::Control* row = grid.rows[r];
    out << "<tr>";
    for (std::size_t c = 0; c < grid.columns.size(); ++c) {
      const int cell = grid.cells[r][c];
      const bool heading_column = std::none_of(grid.cells.begin(), grid.cells.end(),
                                               [c](const std::vector<int>& cells) { return cells[c] != 0; });
      if (heading_column) {
        out << "<th scope=\"row\" id=\"" << row->name << "\" class=\"label " << face_class(row->face) << "\">"
            << escaped(caption_of(row->name)) << "</th>";
      } else if (cell == 0) {
        out << "<td class=\"none\"></td>";
      } else {
        const bool typed = !catalogue::cell(cell).read_only && !catalogue::cell(cell).open_result;
        out << "<td class=\"" << (typed ? "in" : "out") << "\"><span class=\"field-name\" aria-hidden=\"true\">"
            << escaped(catalogue::cell(cell).label) << "</span>";
        write_figure(out, cell);
        out << "</td>";
      }
    }
    out << "</tr>\n";
  }
  out << "</tbody>\n</table>\n";
}

// --- Steps 2 to 6: a label beside each cell -------------------------------------

void write_rows(std::ostream& out, int box) {
  std::vector<int> cells;
  for (int cell : catalogue::tab_order_cells()) {
    if (catalogue::cell(cell).step == box) cells.push_back(cell);
  }
  out << "<div class=\"rows\">\n";
  for (int cell : cells) {
    const catalogue::Control& label = control_named(catalogue::cell_control(cell).label);
    out << "<label id=\"" << label.name << "\" for=\"" << engine::cell_name(cell) << "\" class=\"label "
        << face_class(label.face) << "\">" << escaped(caption_of(label.name)) << "</label>";
    write_figure(out, cell);
    out << "\n";
  }
  out << "</div>\n";
}

void write_step(std::ostream& out, const catalogue::Control& group) {
  const int box = catalogue::group_box_number(group.name);
  out << "<fieldset id=\"" << group.name << "\" class=\"step\">\n<legend>"
      << kept_blanks(catalogue::displayed_caption(group.caption)) << "</legend>\n";
  if (grid_of(box).rows.empty()) {
    write_rows(out, box);
  } else {
    write_grid(out, box);
  }
  out << "</fieldset>\n";
}

// The boxes below the grid stand in columns, as in the window: boxes whose
// left and right edges overlap share one, top to bottom; a button joins the
// column it lies in.
std::vector<std::vector<const catalogue::Control*>> columns_below(const catalogue::Control& top) {
  std::vector<const catalogue::Control*> boxes;
  for (const catalogue::Control& c : catalogue::controls()) {
    if (c.kind == catalogue::ControlKind::GroupBox && &c != &top) boxes.push_back(&c);
  }
  std::stable_sort(boxes.begin(), boxes.end(), [](auto* a, auto* b) { return a->rect.left < b->rect.left; });
  std::vector<std::vector<const catalogue::Control*>> columns;
  for (const catalogue::Control* b : boxes) {
    if (!columns.empty() && b->rect.left < columns.back().front()->rect.right()) {
      columns.back().push_back(b);
    } else {
      columns.push_back({b});
    }
  }
  for (const catalogue::Control& c : catalogue::controls()) {
    if (c.kind != catalogue::ControlKind::Button) continue;
    for (auto& column : columns) {
      if (c.rect.left >= column.front()->rect.left && c.rect.left < column.front()->rect.right()) column.push_back(&c);
    }
  }
  for (auto& column : columns) {
    std::stable_sort(column.begin(), column.end(), [](auto* a, auto* b) { return a->rect.top < b->rect.top; });
  }
  return columns;
}

void write_button(std::ostream& out, const catalogue::Control& button) {
  // The window's only button runs its exit command.
  out << "<div class=\"actions\"><button id=\"" << button.name << "\" type=\"button\" data-command=\"exit\" data-tab=\""
      << tab_position(button.name) << "\">" << escaped(catalogue::displayed_caption(button.caption))
      << "</button></div>\n";
}

void write_memo(std::ostream& out, const catalogue::Control& memo) {
  // The window's default text is a hint here: typing starts a note of the
  // user's own.
  out << "<div class=\"memo\"><textarea id=\"" << memo.name << "\" data-tab=\"" << tab_position(memo.name)
      << "\" aria-label=\"" << escaped(catalogue::kMemoAccessibleName) << "\" rows=\"3\" placeholder=\""
      << escaped(memo.caption) << "\"></textarea></div>\n";
}

const catalogue::Control& top_box() {
  for (const catalogue::Control& c : catalogue::controls()) {
    if (c.kind == catalogue::ControlKind::GroupBox) return c;
  }
  throw std::logic_error("no group box");
}

void write_worksheet(std::ostream& out) {
  out << "<main id=\"Form1\" class=\"sheet\">\n";
  // What a screen reader tells of a cell besides its name: its step.
  for (int box = 1; box <= 6; ++box) {
    int cell = engine::kFirstCell;
    while (catalogue::cell_step_box(cell) != box) ++cell;
    const std::string description = catalogue::accessible_cell_description(cell);
    out << "<span id=\"" << step_description_id(box) << "\" hidden>" << escaped(description) << "</span>\n"
        << "<span id=\"" << computed_description_id(box) << "\" hidden>"
        << escaped(description + catalogue::kComputedDescriptionSuffix) << "</span>\n";
  }
  const catalogue::Control& top = top_box();
  write_step(out, top);
  out << "<div class=\"columns\">\n";
  for (const auto& column : columns_below(top)) {
    out << "<div class=\"column\">\n";
    for (const catalogue::Control* c : column) {
      if (c->kind == catalogue::ControlKind::GroupBox) {
        write_step(out, *c);
      } else {
        write_button(out, *c);
      }
    }
    out << "</div>\n";
  }
  out << "</div>\n";
  for (const catalogue::Control& c : catalogue::controls()) {
    if (c.kind == catalogue::ControlKind::Memo) write_memo(out, c);
  }
  out << "</main>\n";
}

// The figures a buyer looks for first, as the cells show them.
void write_results_bar(std::ostream& out) {
  out << "<aside id=\"Results\" aria-label=\"Results\">\n<dl>\n";
  for (int cell : {calc::kPurchasePrice, calc::kPaybackPerMonth, calc::kProfit, calc::kCashOnCash}) {
    const std::string name = engine::cell_name(cell);
    out << "<div><dt>" << escaped(catalogue::cell(cell).label) << "</dt><dd id=\"Result" << name << "\" data-shows=\""
        << name << "\"></dd></div>\n";
  }
  out << "</dl>\n</aside>\n";
}

// The window's arrangement for a screen wide enough for it (and print):
// the columns below the grid, and each cell as wide as the window has it.
// Narrower screens stack the steps in reading order (style.css). The script
// reads which of the two is in force from --layout.
// The width from which a screen takes the window's arrangement: the
// window's client area and the page's margins. Below it (style.css's
// "@media (--narrow)", which this program writes out) the steps stack.
int wide_from() { return catalogue::client_rect().width + 20; }

std::string narrow_query() { return "screen and (width < " + std::to_string(wide_from()) + "px)"; }

void write_layout(std::ostream& out) {
  out << "/* The window's arrangement, from its layout table. */\n"
      << ":root { --layout: narrow; }\n"
      << "@media (min-width: " << wide_from() << "px), print {\n"
      << "  :root { --layout: wide; }\n"
      << "  .columns { grid-template-columns: repeat(" << columns_below(top_box()).size() << ", auto); }\n";
  for (const catalogue::Control& c : catalogue::controls()) {
    if (c.kind == catalogue::ControlKind::Cell || c.kind == catalogue::ControlKind::Memo) {
      out << "  #" << c.name << " { width: " << c.rect.width << "px; }\n";
    }
  }
  out << "}\n";
}

// --- the hold-and-sell part ---------------------------------------------------

struct HoldInput {
  std::string_view name;  // analysis::kInputNames
  std::string_view label;
  std::string_view placeholder;  // the default
};

// In kInputNames' order; the price paid's default is the worksheet's
// Purchase Price, which the script writes as its placeholder.
constexpr std::array<HoldInput, 8> kHoldInputs = {{
    {"price_paid", "Price paid", ""},
    {"income_growth", "Income growth % / year", "0"},
    {"expense_growth", "Expense growth % / year", "0"},
    {"value_growth", "Value growth % / year", "0"},
    {"hold_years", "Hold, years (1 to 40)", "10"},
    {"selling_costs", "Selling costs % of the sale price", "0"},
    {"purchase_costs", "Purchase costs (closing, repairs)", "0"},
    {"extra_principal", "Extra principal / month", "0"},
}};

const char* kind_name(analysis::Kind kind) {
  switch (kind) {
    case analysis::Kind::money:
      return "money";
    case analysis::Kind::percent:
      return "percent";
    case analysis::Kind::ratio:
      return "ratio";
    case analysis::Kind::count:
      return "count";
    case analysis::Kind::month:
      return "month";
    case analysis::Kind::rates:
      return "rates";
    case analysis::Kind::rate:
      return "rate";
  }
  return "";
}

const char* level_name(analysis::Level level) {
  switch (level) {
    case analysis::Level::summary:
      return "summary";
    case analysis::Level::year:
      return "year";
    case analysis::Level::schedule:
      return "schedule";
    case analysis::Level::offer:
      return "offer";
  }
  return "";
}

// The analysis' fields for the page's script (compare.js, dealList.js,
// hold.js): [{key, label, kind, level, definition}, ...], as JSON in a
// script element that is never run. Only ASCII is written, and "<" never.
void write_field_table(std::ostream& out) {
  const auto string = [&out](std::string_view text) {
    out << '"';
    for (char c : text) {
      if (c == '"' || c == '\\')
        out << '\\' << c;
      else if (c == '<')
        out << "\\u003c";
      else
        out << c;
    }
    out << '"';
  };
  out << "<script type=\"application/json\" id=\"analysis-fields\">[";
  bool first = true;
  for (const analysis::Field& field : analysis::kFields) {
    if ((field.outputs & analysis::kOnPage) == 0) continue;
    out << (first ? "" : ",") << "{\"key\":";
    first = false;
    string(field.key);
    out << ",\"label\":";
    string(field.label);
    out << ",\"kind\":\"" << kind_name(field.kind) << "\",\"level\":\"" << level_name(field.level)
        << "\",\"definition\":";
    string(field.definition);
    out << '}';
  }
  out << "]</script>\n";
}

void check_hold_inputs() {
  static_assert(kHoldInputs.size() == analysis::kInputNames.size());
  for (std::size_t k = 0; k < kHoldInputs.size(); ++k) {
    if (kHoldInputs[k].name != analysis::kInputNames[k]) throw std::logic_error("the hold inputs' order");
  }
}

void write_hold_inputs(std::ostream& out) {
  check_hold_inputs();
  out << "<div class=\"hold-inputs\">\n";
  for (const HoldInput& input : kHoldInputs) {
    const std::string name(input.name);
    out << "<div class=\"hold-input\"><label for=\"" << name << "\">" << escaped(input.label) << "</label>"
        << "<input id=\"" << name << "\" type=\"text\" inputmode=\""
        << (input.name == "hold_years" ? "numeric" : "decimal") << "\" autocomplete=\"off\" spellcheck=\"false\""
        << " placeholder=\"" << escaped(input.placeholder) << "\" aria-describedby=\"" << name << "-message\" disabled>"
        << "<span id=\"" << name << "-message\" class=\"input-message\"></span></div>\n";
  }
  out << "</div>\n";
}

void write_hold_summary(std::ostream& out) {
  out << "<dl id=\"hold-summary\" class=\"hold-summary\">\n";
  out << "<div><dt>" << escaped(catalogue::cell(calc::kPaybackPerMonth).label)
      << " (worksheet, whole units)</dt><dd data-cell-text=\"" << calc::kPaybackPerMonth << "\"></dd></div>\n";
  for (const analysis::Field& field : analysis::kFields) {
    if (field.level != analysis::Level::summary || (field.outputs & analysis::kOnPage) == 0) continue;
    out << "<div><dt>" << escaped(field.label) << "</dt><dd data-field=\"" << field.key << "\"></dd></div>\n";
  }
  out << "</dl>\n";
}

void write_hold_table(std::ostream& out) {
  out << "<table id=\"hold-table\">\n<thead><tr>";
  for (const analysis::Field& column : analysis::kFields) {
    if (column.level != analysis::Level::year || (column.outputs & analysis::kOnPage) == 0) continue;
    out << "<th scope=\"col\" data-key=\"" << column.key << "\">" << escaped(column.label) << "</th>";
  }
  out << "</tr></thead>\n<tbody></tbody>\n</table>\n";
}

// --- the printed report's first page --------------------------------------------

// The label the analysis' field table gives the figure `key` at `level`.
std::string_view label_of(analysis::Level level, std::string_view key) {
  if (const analysis::Field* field = analysis::find_field(level, key)) return field->label;
  throw std::logic_error("no field " + std::string(key));
}

// What a lender reads first, in the report's first page (its headings
// and the places for the property's name, memo and date are the
// template's): the price paid and the loan, year 1 as a lender looks at
// it, and the hold's summary, a <dl> each. Each figure's element says
// where its text comes from: data-report-cell, a worksheet cell;
// data-report-field, the analysis' key; data-report-year, year 1's;
// data-report-input, a hold input (its text, or the default it shows).
void report_item(std::ostream& out, std::string_view label, const std::string& attribute) {
  out << "<div><dt>" << escaped(label) << "</dt><dd " << attribute << "></dd></div>\n";
}
void report_field(std::ostream& out, std::string_view key) {
  report_item(out, label_of(analysis::Level::summary, key), "data-report-field=\"" + std::string(key) + '"');
}

void write_report_loan(std::ostream& out) {
  out << "<dl>\n";
  report_item(out, kHoldInputs[0].label, "data-report-input=\"" + std::string(kHoldInputs[0].name) + '"');
  for (int number : {calc::kPurchasePrice, calc::kLoanAmount, calc::kDeposit, calc::kInterest, calc::kPeriod,
                     calc::kPaybackPerMonth}) {
    report_item(out, catalogue::cell(number).label, "data-report-cell=\"" + std::to_string(number) + '"');
  }
  report_field(out, "payment");
  out << "</dl>\n";
}

void write_report_year1(std::ostream& out) {
  out << "<dl>\n";
  for (std::string_view key : {"income", "expenses", "noi", "debt_service", "cash_flow", "cash_on_cash"}) {
    report_item(out, label_of(analysis::Level::year, key), "data-report-year=\"" + std::string(key) + '"');
  }
  for (std::string_view key : {"debt_cover", "loan_to_value", "break_even_occupancy", "cap_rate", "rent_multiplier"}) {
    report_field(out, key);
  }
  out << "</dl>\n";
}

// The targets as typed (or "none") and what to offer for them:
// data-report-offer, the offer's key.
void write_report_offer(std::ostream& out) {
  out << "<dl>\n";
  for (const analysis::TargetInfo& target : analysis::kTargets) {
    report_item(out, target.prompt, "data-report-input=\"" + std::string(target.key) + '"');
  }
  for (const analysis::Field& field : analysis::kFields) {
    if (field.level != analysis::Level::offer || (field.outputs & analysis::kInCsv) == 0) continue;
    report_item(out, field.label, "data-report-offer=\"" + std::string(field.key) + '"');
  }
  out << "</dl>\n";
}

void write_report_hold(std::ostream& out) {
  out << "<dl>\n";
  for (std::string_view key : {"hold_years", "invested", "irr", "total_profit", "equity_multiple", "cash_to_receive",
                               "payoff_month", "total_interest"}) {
    report_field(out, key);
  }
  out << "</dl>\n";
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + path);
}

// Puts `text` where `mark` stands in `page` (every place it stands).
void replace_mark(std::string& page, std::string_view mark, const std::string& text) {
  std::size_t at = page.find(mark);
  if (at == std::string::npos) throw std::runtime_error("the template has no mark " + std::string(mark));
  for (; at != std::string::npos; at = page.find(mark, at + text.size())) page.replace(at, mark.size(), text);
}

template <typename Write>
std::string written(Write write) {
  std::ostringstream out;
  write(out);
  return out.str();
}

}  // namespace

// The "What to offer" part: an input for each target (analysis/offer.h),
// the offer's figures from the field table, its notes, and the stress
// grid, which offer.js fills.
void write_offer(std::ostream& out) {
  out << "<section id=\"Offer\" class=\"hold offer\" aria-labelledby=\"OfferTitle\">\n"
      << "<h2 id=\"OfferTitle\">What to offer</h2>\n"
      << "<p class=\"hold-lead\">The most you can pay and still meet your targets, each judged exactly on the "
         "first year's figures with the loan being the price paid less the deposit, and how far the interest rate "
         "can rise. A target left empty is not asked.</p>\n<div class=\"hold-inputs offer-inputs\">\n";
  for (const analysis::TargetInfo& target : analysis::kTargets) {
    const std::string key(target.key);
    out << "<div class=\"hold-input\"><label for=\"" << key << "\">" << escaped(target.prompt) << "</label>"
        << "<input id=\"" << key << "\" type=\"text\" inputmode=\"decimal\" autocomplete=\"off\" "
        << "spellcheck=\"false\" placeholder=\"none\" aria-describedby=\"" << key << "-message\" disabled>"
        << "<span id=\"" << key << "-message\" class=\"input-message\"></span></div>\n";
  }
  out << "</div>\n<dl id=\"offer-figures\" class=\"hold-summary\">\n";
  for (const analysis::Field& field : analysis::kFields) {
    if (field.level != analysis::Level::offer || (field.outputs & analysis::kOnPage) == 0) continue;
    out << "<div><dt>" << escaped(field.label) << "</dt><dd data-field=\"" << field.key << "\"></dd></div>\n";
  }
  out << "</dl>\n<ul id=\"offer-notes\" class=\"hold-notes\" aria-label=\"Notes on what to offer\" hidden></ul>\n"
      << "<div id=\"offer-grid-part\" class=\"offer-grid-part\">\n"
      << "<h3 id=\"GridTitle\">Stress grid: the hold's IRR and the year-1 cash flow</h3>\n"
      << "<p class=\"grid-controls\"><label for=\"grid-axis\">Rows change</label> <select id=\"grid-axis\" "
         "disabled></select> <span id=\"offer-grid-state\" class=\"grid-state\" role=\"status\"></span></p>\n"
      << "<div class=\"table-frame\" tabindex=\"0\" role=\"region\" aria-labelledby=\"GridTitle\">"
         "<table id=\"offer-grid\"><caption>Each cell: the hold's IRR (IRR) and the year-1 cash flow (CF) with "
         "the price paid of its column and the change of its row, the whole worksheet and analysis run again; "
         "&#x2713; where it meets every target given.</caption></table></div>\n"
      << "</div>\n</section>\n";
}

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: brackwood-page TEMPLATE PAGE LAYOUT_CSS STYLE_CSS STYLE_CSS_OUT\n";
    return 2;
  }
  try {
    std::string page = read_file(argv[1]);
    replace_mark(page, "<!-- worksheet -->\n", written([](std::ostream& out) {
                   write_menu(out);
                   write_worksheet(out);
                   write_results_bar(out);
                 }));
    replace_mark(page, "<!-- report loan -->\n", written(write_report_loan));
    replace_mark(page, "<!-- report year 1 -->\n", written(write_report_year1));
    replace_mark(page, "<!-- report hold -->\n", written(write_report_hold));
    replace_mark(page, "<!-- report offer -->\n", written(write_report_offer));
    replace_mark(page, "<!-- hold inputs -->\n", written(write_hold_inputs));
    replace_mark(page, "<!-- hold summary -->\n", written(write_hold_summary));
    replace_mark(page, "<!-- hold table -->\n", written(write_hold_table));
    replace_mark(page, "<!-- offer -->\n", written([](std::ostream& out) {
                   write_offer(out);
                   write_field_table(out);
                 }));
    replace_mark(page, "<!-- title -->", escaped(catalogue::kFormCaption));
    write_file(argv[2], page);
    write_file(argv[3], written(write_layout));
    // The style sheet's narrow layout, below the width of the wide one.
    std::string style = read_file(argv[4]);
    replace_mark(style, "@media (--narrow)", "@media " + narrow_query());
    write_file(argv[5], style);
  } catch (const std::exception& e) {
    std::cerr << "brackwood-page: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
