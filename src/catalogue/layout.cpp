/*
 * Holds the main window's controls in one constant table and answers questions about them: which
 * control has a given name or cell number, where it sits in window coordinates, how the focus
 * moves, how much room a label has and what a screen reader says of a cell. The queries read the
 * table and never change it; the indexes by cell and by box are built on first use and kept.
 * Controls refer to one another by name or box number, and those references are resolved through
 * find_control and the box name list. Positions inside a box are comparable with others only after
 * window_rect has shifted them.
 */
#include "catalogue/layout.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>

#include "engine/cells.h"

namespace catalogue {

namespace {

using K = ControlKind;

constexpr Control label(std::string_view name, int box, int left, int top, int width, int height,
                        std::string_view caption, Face face = Face::Window) {
  // The values follow the field order of Control; the omitted label and row_label keep their empty
  // defaults. kNoTabStop is what later keeps labels out of the tab walk.
  return {K::Label, name, box, {left, top, width, height}, kNoTabStop, caption, face};
}

// The parent is fixed at 0, so group boxes never nest. window_rect relies on this when it adds a
// single offset.
constexpr Control box(std::string_view name, int left, int top, int width, int height, int tab,
                      std::string_view caption) {
  return {K::GroupBox, name, 0, {left, top, width, height}, tab, caption};
}

// A cell, 21 pixels high, named by its label (and row label in the grid).
// Whether the user may type in it is the engine's (engine::cell_read_only,
// catalogue/cells.h).
constexpr Control cell(std::string_view name, int box, int left, int top, int width, int tab, std::string_view label,
                       std::string_view row_label = {}) {
  // Caption and face are spelled out only because label and row_label come after them in the
  // positional initializer.
  return {K::Cell, name, box, {left, top, width, 21}, tab, {}, Face::Window, label, row_label};
}

// The order of the rows is the creation order and so decides what is drawn on top. Label and row
// label names must match a Label row exactly, since the accessible names look them up without a
// null test. Tab numbers count within one parent and need not follow the position on screen: in
// box 5, Edit71 (6) comes after Edit68 (5) although it sits above it.
constexpr auto kControls = std::to_array<Control>({
    label("Label27", 0, 26, 546, 170, 24, "Total expenses/year", Face::Large),

    box("GroupBox1", 10, 10, 889, 209, 0, "Property income        Step 1"),
    label("Label1", 1, 88, 16, 52, 13, "no. of units"),
    label("Label2", 1, 8, 16, 50, 13, "rooms/unit"),
    label("Label3", 1, 152, 16, 47, 13, "sq m./unit"),
    label("Label4", 1, 304, 16, 45, 13, "total sq m"),
    label("Label5", 1, 208, 16, 74, 13, "rent/unit/month"),
    label("Label6", 1, 360, 16, 65, 13, "rent/unit/year"),
    label("Label7", 1, 520, 16, 82, 13, "tot pot rent / year"),
    label("Label8", 1, 40, 32, 10, 24, "1", Face::Large),
    label("Label9", 1, 616, 16, 84, 13, "Vacancy % / year"),
    label("Label10", 1, 704, 16, 70, 13, "Total rent/year"),
    label("Label11", 1, 784, 16, 97, 13, "Total rent/year/sq m"),
    label("Label12", 1, 440, 16, 67, 13, "tot rent/month"),
    label("Label13", 1, 40, 64, 10, 24, "2", Face::Large),
    label("Label14", 1, 40, 96, 10, 24, "3", Face::Large),
    label("Label15", 1, 40, 128, 10, 24, "4", Face::Large),
    label("Label16", 1, 16, 160, 62, 24, "TOTAL", Face::Large),
    cell("Edit2", 1, 624, 32, 57, 5, "Label9", "Label8"),
    cell("Edit3", 1, 144, 32, 49, 0, "Label3", "Label8"),
    cell("Edit4", 1, 304, 32, 49, 1, "Label4", "Label8"),
    cell("Edit5", 1, 216, 32, 73, 2, "Label5", "Label8"),
    cell("Edit6", 1, 360, 32, 73, 3, "Label6", "Label8"),
    cell("Edit7", 1, 520, 32, 89, 4, "Label7", "Label8"),
    cell("Edit8", 1, 696, 32, 81, 6, "Label10", "Label8"),
    cell("Edit9", 1, 784, 32, 97, 7, "Label11", "Label8"),
    cell("Edit11", 1, 440, 32, 65, 8, "Label12", "Label8"),
    cell("Edit14", 1, 88, 128, 41, 9, "Label1", "Label15"),
    cell("Edit15", 1, 88, 160, 41, 10, "Label1", "Label16"),
    cell("Edit16", 1, 144, 64, 49, 11, "Label3", "Label13"),
    cell("Edit17", 1, 144, 96, 49, 12, "Label3", "Label14"),
    cell("Edit18", 1, 144, 128, 49, 13, "Label3", "Label15"),
    cell("Edit20", 1, 304, 64, 49, 14, "Label4", "Label13"),
    cell("Edit21", 1, 304, 96, 49, 15, "Label4", "Label14"),
    cell("Edit22", 1, 304, 128, 49, 16, "Label4", "Label15"),
    cell("Edit23", 1, 304, 160, 49, 17, "Label4", "Label16"),
    cell("Edit24", 1, 216, 64, 73, 18, "Label5", "Label13"),
    cell("Edit25", 1, 216, 96, 73, 19, "Label5", "Label14"),
    cell("Edit26", 1, 216, 128, 73, 20, "Label5", "Label15"),
    cell("Edit28", 1, 360, 64, 73, 21, "Label6", "Label13"),
    cell("Edit29", 1, 360, 96, 73, 22, "Label6", "Label14"),
    cell("Edit30", 1, 360, 128, 73, 23, "Label6", "Label15"),
    cell("Edit32", 1, 440, 64, 65, 24, "Label12", "Label13"),
    cell("Edit33", 1, 440, 96, 65, 25, "Label12", "Label14"),
    cell("Edit34", 1, 440, 128, 65, 26, "Label12", "Label15"),
    cell("Edit35", 1, 440, 160, 65, 27, "Label12", "Label16"),
    cell("Edit36", 1, 520, 64, 89, 28, "Label7", "Label13"),
    cell("Edit37", 1, 520, 96, 89, 29, "Label7", "Label14"),
    cell("Edit38", 1, 520, 128, 89, 30, "Label7", "Label15"),
    cell("Edit39", 1, 520, 160, 89, 31, "Label7", "Label16"),
    cell("Edit40", 1, 624, 64, 57, 32, "Label9", "Label13"),
    cell("Edit41", 1, 624, 96, 57, 33, "Label9", "Label14"),
    cell("Edit42", 1, 624, 128, 57, 34, "Label9", "Label15"),
    cell("Edit44", 1, 696, 64, 81, 35, "Label10", "Label13"),
    cell("Edit45", 1, 696, 96, 81, 36, "Label10", "Label14"),
    cell("Edit46", 1, 696, 128, 81, 37, "Label10", "Label15"),
    cell("Edit47", 1, 696, 160, 81, 38, "Label10", "Label16"),
    cell("Edit48", 1, 784, 64, 97, 39, "Label11", "Label13"),
    cell("Edit49", 1, 784, 96, 97, 40, "Label11", "Label14"),
    cell("Edit50", 1, 784, 128, 97, 41, "Label11", "Label15"),

    // The "no. of units" cells of rows 1 to 3 belong to the window, not to
    // GroupBox1, and are drawn above it.
    cell("Edit1", 0, 98, 42, 41, 1, "Label1", "Label8"),
    {K::Button, "Button1", 0, {362, 530, 75, 25}, 2, "exit"},
    cell("Edit12", 0, 98, 74, 41, 3, "Label1", "Label13"),
    cell("Edit13", 0, 98, 106, 41, 4, "Label1", "Label14"),

    box("GroupBox2", 26, 226, 249, 313, 5, "Average Expenses per unit / year        Step 2"),
    label("Label17", 2, 8, 32, 104, 13, "Repairs&&Maintenance"),
    label("Label18", 2, 8, 64, 33, 13, "Utilities"),
    label("Label19", 2, 8, 96, 60, 13, "Property Tax"),
    label("Label20", 2, 8, 128, 47, 13, "Insurance"),
    label("Label21", 2, 8, 160, 91, 13, "Replacement costs"),
    label("Label22", 2, 8, 192, 137, 13, "Management/Rental Agency"),
    label("Label23", 2, 8, 216, 73, 13, "Levy if charged"),
    label("Label24", 2, 8, 248, 85, 13, "Diverse Expenses"),
    label("Label25", 2, 8, 280, 95, 13, "Total Expenses/unit"),
    label("Label26", 2, 8, 320, 3, 13, ""),
    cell("Edit10", 2, 152, 24, 65, 0, "Label17"),
    cell("Edit19", 2, 152, 56, 65, 1, "Label18"),
    cell("Edit27", 2, 152, 88, 65, 2, "Label19"),
    cell("Edit31", 2, 152, 120, 65, 3, "Label20"),
    cell("Edit43", 2, 152, 152, 65, 4, "Label21"),
    cell("Edit51", 2, 152, 184, 65, 5, "Label22"),
    cell("Edit52", 2, 152, 216, 65, 6, "Label23"),
    cell("Edit53", 2, 152, 248, 65, 7, "Label24"),
    cell("Edit54", 2, 152, 280, 65, 8, "Label25"),

    cell("Edit55", 0, 202, 546, 73, 6, "Label27"),

    box("GroupBox3", 290, 234, 273, 153, 7, "Nett Income / year              Step 3"),
    label("Label28", 3, 8, 24, 86, 13, "Total rent per year"),
    label("Label29", 3, 8, 48, 63, 13, "Other income"),
    label("Label30", 3, 24, 88, 51, 13, "- expenses"),
    label("Label31", 3, 16, 120, 80, 13, "Nett total income"),
    cell("Edit56", 3, 112, 16, 105, 0, "Label28"),
    cell("Edit57", 3, 112, 48, 105, 1, "Label29"),
    cell("Edit58", 3, 112, 80, 105, 2, "Label30"),
    cell("Edit59", 3, 112, 112, 105, 3, "Label31"),

    box("GroupBox4", 290, 402, 273, 113, 8, "Purchase Price        Step 4"),
    label("Label32", 4, 16, 24, 106, 13, "Nett Operating income"),
    label("Label33", 4, 16, 48, 105, 13, "Capitalization rate in %"),
    label("Label34", 4, 8, 80, 143, 24, "Purchase Price", Face::LargeBold),
    cell("Edit60", 4, 160, 16, 105, 0, "Label32"),
    cell("Edit61", 4, 160, 48, 105, 1, "Label33"),
    cell("Edit62", 4, 160, 80, 105, 2, "Label34"),

    box("GroupBox5", 602, 234, 225, 241, 9, "Loan Payment    Step 5"),
    label("Label35", 5, 8, 24, 63, 13, "Loan Amount"),
    label("Label36", 5, 8, 56, 36, 13, "Deposit"),
    label("Label37", 5, 8, 88, 57, 13, "Interest in %"),
    label("Label38", 5, 8, 120, 93, 13, "Loan period months"),
    label("Label39", 5, 8, 152, 82, 13, "Payback / month"),
    label("Label43", 5, 8, 184, 73, 13, "Payback / year"),
    label("Label40", 5, 8, 208, 47, 13, "Total paid"),
    cell("Edit63", 5, 120, 16, 89, 0, "Label35"),
    cell("Edit64", 5, 120, 48, 89, 1, "Label36"),
    cell("Edit65", 5, 120, 80, 89, 2, "Label37"),
    cell("Edit66", 5, 120, 112, 89, 3, "Label38"),
    cell("Edit67", 5, 120, 144, 89, 4, "Label39"),
    cell("Edit68", 5, 120, 208, 89, 5, "Label40"),
    cell("Edit71", 5, 120, 176, 89, 6, "Label43"),

    box("GroupBox6", 602, 482, 225, 105, 10, "Profit and cash on cash return  Step 6"),
    label("Label41", 6, 16, 24, 55, 13, "Profit / year"),
    label("Label42", 6, 16, 56, 87, 13, "Cash on cash in %"),
    cell("Edit69", 6, 120, 16, 89, 0, "Label41"),
    cell("Edit70", 6, 120, 56, 89, 1, "Label42"),

    {K::Memo, "Memo1", 0, {26, 586, 553, 49}, 11, "User's Notes - Estate name, Owner's particulars etc...."},
});

// The index is the box number used in Control::box, with 0 standing for the window. Each name from
// 1 on must exist in kControls, because the lookups below dereference the result directly.
constexpr std::string_view kBoxNames[] = {"",          "GroupBox1", "GroupBox2", "GroupBox3",
                                          "GroupBox4", "GroupBox5", "GroupBox6"};

// The table's cells by cell number.
std::array<const Control*, engine::kLastCell + 1> index_cells() {
  // Slot 0 stays null because cell numbers start at 1. A cell absent from the table also stays
  // null, which cell_control turns into an exception.
  std::array<const Control*, engine::kLastCell + 1> cells{};
  for (const Control& control : kControls) {
    if (control.kind != K::Cell) continue;
    const auto number = engine::parse_cell_name(control.name);
    // The null test on the slot catches a second control with the same number, which would
    // otherwise silently replace the first.
    if (!number || cells[static_cast<std::size_t>(*number)] != nullptr) {
      throw std::logic_error("layout: bad or repeated cell " + std::string(control.name));
    }
    // Storing the address is fine because kControls has static storage and outlives every user of
    // the index.
    cells[static_cast<std::size_t>(*number)] = &control;
  }
  return cells;
}

// Appends the focusable controls among the children of `box`, by tab order,
// descending into group boxes in their place.
void walk_tab_order(int box, std::vector<std::string_view>& cycle) {
  std::vector<const Control*> children;
  for (const Control& control : kControls) {
    // Labels drop out here through kNoTabStop. Tab numbers of other parents never mix in, as only
    // direct children are collected.
    if (control.box == box && control.tab_order != kNoTabStop) children.push_back(&control);
  }
  // Sorting is needed because table order is creation order: Label27, GroupBox1 and the cells of
  // box 1 all precede Edit1. Equal tab numbers would keep their table order.
  std::stable_sort(children.begin(), children.end(),
                   [](const Control* a, const Control* b) { return a->tab_order < b->tab_order; });
  for (const Control* child : children) {
    if (child->kind == K::GroupBox) {
      // The box itself is not added, only its children. GroupBox1 has tab number 0, so the cycle
      // opens with its 42 cells, Edit3 first, and only then reaches Edit1, Button1, Edit12, Edit13
      // and the cells of box 2.
      walk_tab_order(group_box_number(child->name), cycle);
    } else {
      cycle.push_back(child->name);
    }
  }
}

}  // namespace

std::span<const Control> controls() { return kControls; }

// A linear search that returns the first match, so names have to be unique. The pointer refers
// into the constant table and stays valid for the whole run.
const Control* find_control(std::string_view name) {
  for (const Control& control : kControls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

const Control& cell_control(int cell) {
  // Built on the first call. If index_cells throws, the static stays uninitialized and the next
  // call tries again.
  static const auto cells = index_cells();
  // The range test has to come first, since it guards the array access in the second half.
  if (!engine::is_cell(cell) || cells[static_cast<std::size_t>(cell)] == nullptr) {
    throw std::out_of_range("layout: no cell " + std::to_string(cell));
  }
  return *cells[static_cast<std::size_t>(cell)];
}

int group_box_number(std::string_view name) {
  // The search starts one past the beginning, so entry 0, the window, is never a match and the
  // result is 1 to 6.
  const auto* it = std::find(std::begin(kBoxNames) + 1, std::end(kBoxNames), name);
  if (it == std::end(kBoxNames)) throw std::out_of_range("layout: no group box " + std::string(name));
  return static_cast<int>(it - std::begin(kBoxNames));
}

// Adds the parent box's corner to a child's own position. Edit3 at (144, 32) in GroupBox1 at (10,
// 10) comes out at (154, 42); width and height are unchanged.
Rect window_rect(const Control& control) {
  // The group boxes' rectangles by number, looked up once.
  static const auto boxes = [] {
    std::array<Rect, std::size(kBoxNames)> rects{};
    // Slot 0 keeps a zero rectangle that is never read, because controls on the window skip the
    // lookup.
    for (std::size_t box = 1; box < rects.size(); ++box) rects[box] = find_control(kBoxNames[box])->rect;
    return rects;
  }();
  Rect rect = control.rect;
  if (control.box != 0) {
    // The checked access throws std::out_of_range for a box number outside the table instead of
    // reading past it.
    const Rect& outer = boxes.at(static_cast<std::size_t>(control.box));
    rect.left += outer.left;
    rect.top += outer.top;
  }
  return rect;
}

// The size follows from the table. GroupBox1 spans 10 to 899 across and starts at 10 from the top,
// and the memo ends at 635, so the result is 889 + 20 = 909 by 625 + 20 = 645. The origin is fixed
// at (0, 0).
Rect client_rect() {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool first = true;
  for (const Control& control : kControls) {
    // Children of a box carry box-relative positions, which would distort the bounds; the box
    // stands for them.
    if (control.box != 0) continue;
    const Rect r = control.rect;
    // The first control seeds all four bounds. Starting from the zeros above would pin left and
    // top to 0.
    left = first ? r.left : std::min(left, r.left);
    top = first ? r.top : std::min(top, r.top);
    right = first ? r.right() : std::max(right, r.right());
    bottom = first ? r.bottom() : std::max(bottom, r.bottom());
    first = false;
  }
  // The children keep their places when their bounding rectangle already
  // starts at the margin, as it does here.
  return {0, 0, right - left + 2 * kInnerMargin, bottom - top + 2 * kInnerMargin};
}

// Narrows the parent's area in two passes, first to the right, then downwards. Label1 starts at
// (98, 26); Label3 at 162 limits it on the right and Edit1 at 42 below, so its room is 64 by 16.
Rect label_room(const Control& label) {
  // Window coordinates let controls of different parents be compared, as with Edit1, which lies on
  // the window but limits a label of box 1.
  const Rect own = window_rect(label);
  // A group box's frame takes two pixels on each side.
  const Rect parent = label.box == 0 ? client_rect() : window_rect(*find_control(kBoxNames[label.box]));
  const int frame = label.box == 0 ? 0 : 2;
  int right = parent.right() - frame;
  int bottom = parent.bottom() - frame;
  for (const Control& other : kControls) {
    if (&other == &label || other.kind == K::GroupBox) continue;
    // A label with no caption shows nothing, so it takes no room from its neighbours.
    if (other.kind == K::Label && other.caption.empty()) continue;
    const Rect r = window_rect(other);
    // Both comparisons are strict, so a control that merely touches the label's top or bottom edge
    // is not on its line.
    const bool on_line = r.top < own.bottom() && own.top < r.bottom();
    if (on_line && r.left > own.left) right = std::min(right, r.left);
  }
  // This pass must run second: it uses the narrowed right edge, so controls beyond the neighbour
  // on the right do not limit the height.
  for (const Control& other : kControls) {
    if (&other == &label || other.kind == K::GroupBox) continue;
    if (other.kind == K::Label && other.caption.empty()) continue;
    const Rect r = window_rect(other);
    const bool in_column = r.left < right && own.left < r.right();
    if (in_column && r.top >= own.bottom()) bottom = std::min(bottom, r.top);
  }
  return {own.left, own.top, right - own.left, bottom - own.top};
}

std::vector<std::string_view> tab_cycle() {
  std::vector<std::string_view> cycle;
  walk_tab_order(0, cycle);
  return cycle;
}

std::string displayed_caption(std::string_view stored) {
  std::string shown;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != '&') {
      shown += stored[i];
    } else if (i + 1 < stored.size() && stored[i + 1] == '&') {
      shown += '&';
      // Steps over the second ampersand of the pair, which would otherwise be examined again as
      // the start of a new one.
      ++i;
    }
  }
  return shown;
}

std::string accessible_cell_name(int cell) {
  const Control& control = cell_control(cell);
  std::string name = displayed_caption(find_control(control.label)->caption);
  // Only cells in the grid of box 1 have a row label. Edit15 becomes "no. of units, row TOTAL",
  // while Edit10 is just "Repairs&Maintenance".
  if (!control.row_label.empty()) {
    name += ", row " + displayed_caption(find_control(control.row_label)->caption);
  }
  return name;
}

int cell_step_box(int cell) {
  const Control& control = cell_control(cell);
  if (control.box != 0) return control.box;
  // From here on the cell is a direct child of the window, so its rectangle and those of the boxes
  // share the same coordinates.
  const Rect own = control.rect;
  int nearest = 0;
  int nearest_bottom = 0;
  for (int box = 1; box < static_cast<int>(std::size(kBoxNames)); ++box) {
    const Rect r = find_control(kBoxNames[box])->rect;
    // The cell must fit entirely within the box's width, edges included. Edit55 ends at 275,
    // exactly where GroupBox2 ends, so it still counts.
    const bool in_column = r.left <= own.left && own.right() <= r.right();
    if (!in_column) continue;
    if (r.top <= own.top && own.bottom() <= r.bottom()) return box;
    // Among the boxes above the cell, the one with the lowest bottom edge wins. For Edit55 at 546,
    // GroupBox1 (bottom 219) is taken first and then replaced by GroupBox2 (bottom 539).
    if (r.bottom() <= own.top && (nearest == 0 || r.bottom() > nearest_bottom)) {
      nearest = box;
      nearest_bottom = r.bottom();
    }
  }
  if (nearest == 0) throw std::logic_error("layout: no step for " + std::string(control.name));
  return nearest;
}

std::string accessible_cell_description(int cell) {
  // The captions end in their step: "Loan Payment    Step 5".
  const std::string caption = displayed_caption(find_control(kBoxNames[cell_step_box(cell)])->caption);
  // Searching from the end picks the step number even if the title itself contained the same word.
  // The spaces that pad the caption before it are trimmed from the title below.
  const std::size_t step = caption.rfind("Step ");
  if (step == std::string::npos) throw std::logic_error("layout: a box caption without its step: " + caption);
  std::string title = caption.substr(0, step);
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return caption.substr(step) + ": " + title;
}

}  // namespace catalogue
