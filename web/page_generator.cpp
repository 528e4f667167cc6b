// Writes the web page's structure from the window's catalogue: the title,
// the menu bar with its 97 items, the six step boxes with their captions and
// labels, the 71 cells, the memo and the button, each with its name as its
// id, the results bar, and the stylesheet that puts every control where the
// window has it.
//
//   brackwood-page TEMPLATE PAGE LAYOUT_CSS
//
// TEMPLATE is the page with "<!-- title -->" where the window's caption
// goes and the line "<!-- worksheet -->" where the menu bar and the
// worksheet go; PAGE is written with them in their places. Nothing in the
// page is copied by hand from the window, and what the page's script needs
// to know of a control it reads from the control's attributes:
//   data-cell     the cell's number; its id is the cell's name
//   data-kind     "input", "result" or "two-way" (an input that the
//                 calculations also write)
//   data-command  on a menu item or button: "reset", "exit" or "printer-setup"
//   data-shows    on a figure of the results bar: the id of the cell shown
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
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
    case catalogue::Command::Reset: return "reset";
    case catalogue::Command::Exit: return "exit";
    case catalogue::Command::PrinterSetup: return "printer-setup";
    case catalogue::Command::None: break;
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
      out << "\n" << std::string(static_cast<std::size_t>(item.depth + 2) * 2, ' ')
          << "<ul role=\"menu\" aria-label=\"" << escaped(caption) << "\" hidden>\n";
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
    case catalogue::Face::Large: return "large";
    case catalogue::Face::LargeBold: return "large bold";
    case catalogue::Face::Window: break;
  }
  return "";
}

// The cell that a label names alone (not a heading of the grid), or 0.
int named_cell(const catalogue::Control& label) {
  int found = 0;
  for (const catalogue::Control& c : catalogue::controls()) {
    if (c.kind == catalogue::ControlKind::Cell && c.label == label.name && c.row_label.empty()) {
      if (found != 0) return 0;
      found = *engine::parse_cell_name(c.name);
    }
  }
  return found;
}

std::string step_description_id(int box) { return "Step" + std::to_string(box) + "Description"; }
std::string computed_description_id(int box) { return step_description_id(box) + "Computed"; }

const char* cell_kind(const catalogue::Cell& cell) {
  if (cell.read_only) return "result";
  return cell.open_result ? "two-way" : "input";
}

void write_label(std::ostream& out, const catalogue::Control& label) {
  const int cell = named_cell(label);
  const std::string tag = cell != 0 ? "label" : "span";
  out << '<' << tag << " id=\"" << label.name << "\" class=\"label " << face_class(label.face) << '"';
  if (cell != 0) out << " for=\"" << engine::cell_name(cell) << '"';
  out << '>' << kept_blanks(catalogue::displayed_caption(label.caption)) << "</" << tag << ">\n";
}

void write_focusable(std::ostream& out, const catalogue::Control& control) {
  switch (control.kind) {
    case catalogue::ControlKind::Cell: {
      const int cell = *engine::parse_cell_name(control.name);
      const catalogue::Cell& facts = catalogue::cell(cell);
      const bool read_only = facts.read_only;
      // On a narrow screen each cell stands on a line of its own with its
      // name beside it (the name that assistive technology already reads).
      out << "<span class=\"field\"><span class=\"field-name\" aria-hidden=\"true\">"
          << escaped(catalogue::accessible_cell_name(cell)) << "</span>";
      out << "<input id=\"" << control.name << "\" class=\"cell" << (read_only ? " result" : "")
          << "\" data-cell=\"" << cell << "\" data-kind=\"" << cell_kind(facts) << "\" type=\"text\" inputmode=\"" << (whole_number_cell(cell) ? "numeric" : "decimal")
          << "\" autocomplete=\"off\" spellcheck=\"false\" disabled"
          << " aria-label=\"" << escaped(catalogue::accessible_cell_name(cell)) << '"'
          << " aria-describedby=\"" << step_description_id(catalogue::cell_step_box(cell)) << '"'
          << (read_only ? " readonly" : "") << "></span>\n";
      break;
    }
    case catalogue::ControlKind::Button:
      // The window's only button runs its exit command.
      out << "<button id=\"" << control.name << "\" type=\"button\" data-command=\"exit\">" << escaped(catalogue::displayed_caption(control.caption))
          << "</button>\n";
      break;
    case catalogue::ControlKind::Memo:
      // The window's default text is a hint here: typing starts a note of
      // the user's own.
      out << "<textarea id=\"" << control.name << "\" aria-label=\"" << escaped(catalogue::kMemoAccessibleName)
          << "\" rows=\"3\" placeholder=\"" << escaped(control.caption) << "\"></textarea>\n";
      break;
    default: break;
  }
}

void write_children(std::ostream& out, int box);

void write_box(std::ostream& out, const catalogue::Control& group) {
  const int box = catalogue::group_box_number(group.name);
  out << "<fieldset id=\"" << group.name << "\" class=\"step\">\n<legend>" << kept_blanks(catalogue::displayed_caption(group.caption))
      << "</legend>\n";
  write_children(out, box);
  out << "</fieldset>\n";
}

// The labels of a parent first, then its focusable controls in the window's
// Tab order, a box's own in its place.
void write_children(std::ostream& out, int box) {
  for (const catalogue::Control& c : catalogue::controls()) {
    if (c.box == box && c.kind == catalogue::ControlKind::Label) write_label(out, c);
  }
  std::vector<const catalogue::Control*> children;
  for (const catalogue::Control& c : catalogue::controls()) {
    if (c.box == box && c.tab_order != catalogue::kNoTabStop) children.push_back(&c);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const catalogue::Control* a, const catalogue::Control* b) { return a->tab_order < b->tab_order; });
  for (const catalogue::Control* c : children) {
    if (c->kind == catalogue::ControlKind::GroupBox) {
      write_box(out, *c);
    } else {
      write_focusable(out, *c);
    }
  }
}

void write_worksheet(std::ostream& out) {
  out << "<main id=\"Form1\">\n";
  // What a screen reader tells of a cell besides its name: its step.
  for (int box = 1; box <= 6; ++box) {
    int cell = engine::kFirstCell;
    while (catalogue::cell_step_box(cell) != box) ++cell;
    const std::string description = catalogue::accessible_cell_description(cell);
    out << "<span id=\"" << step_description_id(box) << "\" hidden>" << escaped(description) << "</span>\n"
        << "<span id=\"" << computed_description_id(box) << "\" hidden>"
        << escaped(description + catalogue::kComputedDescriptionSuffix) << "</span>\n";
  }
  write_children(out, 0);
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

// --- the layout ----------------------------------------------------------------

// Where the window has each control, for a screen wide enough to show the
// worksheet as the window does; narrower screens stack the steps instead.
void write_layout(std::ostream& out) {
  const catalogue::Rect client = catalogue::client_rect();
  out << "/* The window's arrangement, from its layout table. */\n"
      << "@media (min-width: " << client.width + 20 << "px), print {\n"
      << "  #Form1 { position: relative; width: " << client.width << "px; height: " << client.height << "px; }\n";
  for (const catalogue::Control& c : catalogue::controls()) {
    if (c.kind == catalogue::ControlKind::Label && c.caption.empty()) continue;
    out << "  #" << c.name << " { position: absolute; left: " << c.rect.left << "px; top: " << c.rect.top
        << "px; width: " << c.rect.width << "px;";
    if (c.kind != catalogue::ControlKind::Label) out << " height: " << c.rect.height << "px;";
    out << " }\n";
  }
  out << "}\n";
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: brackwood-page TEMPLATE PAGE LAYOUT_CSS\n";
    return 2;
  }
  try {
    std::string page = read_file(argv[1]);
    constexpr std::string_view kMark = "<!-- worksheet -->\n";
    const std::size_t at = page.find(kMark);
    if (at == std::string::npos) throw std::runtime_error("the template has no worksheet mark");
    std::ostringstream worksheet;
    write_menu(worksheet);
    write_worksheet(worksheet);
    write_results_bar(worksheet);
    page.replace(at, kMark.size(), worksheet.str());
    constexpr std::string_view kTitleMark = "<!-- title -->";
    const std::size_t title_at = page.find(kTitleMark);
    if (title_at == std::string::npos) throw std::runtime_error("the template has no title mark");
    page.replace(title_at, kTitleMark.size(), escaped(catalogue::kFormCaption));
    write_file(argv[2], page);
    std::ostringstream layout;
    write_layout(layout);
    write_file(argv[3], layout.str());
  } catch (const std::exception& e) {
    std::cerr << "brackwood-page: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
