// The layout of the main window Form1 as data: every control with its
// parent, rectangle, tab order and caption. The window builds its widgets
// from this table in one loop; nothing else places a control. Programs
// without the window (worksheet-batch, the browser edition) name, order and
// place the cells from the same table (catalogue/cells.h).
//
// Coordinates are pixels at 96 dpi: a control on the window is placed in the
// window's client coordinates, a control in a group box relative to the
// box's top-left corner. Qt scales them on high-DPI screens.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

enum class ControlKind { Label, GroupBox, Cell, Memo, Button };

// The faces of the labels: the window's font, or the large one (14 points
// where the window's is 8), plain or bold.
enum class Face { Window, Large, LargeBold };

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  constexpr int right() const { return left + width; }
  constexpr int bottom() const { return top + height; }
  constexpr bool operator==(const Rect&) const = default;
};

inline constexpr int kNoTabStop = -1;

struct Control {
  ControlKind kind;
  std::string_view name;     // Edit12, Label27, GroupBox3, Memo1, Button1
  int box;                   // 0: the window; 1..6: GroupBox1..GroupBox6
  Rect rect;                 // relative to the parent; a label's is its nominal size
  int tab_order;             // among the parent's children; kNoTabStop for labels
  std::string_view caption;  // as stored: a doubled "&&" shows one ampersand
  Face face = Face::Window;  // labels only
  // Cells: the label that names the cell (the column heading in the grid of
  // box 1) and, in the grid, the label of its row.
  std::string_view label = {};
  std::string_view row_label = {};
};

// The window's controls in creation order. A group box comes before its
// children, and a windowed control created later is drawn above one created
// earlier (Edit1, Edit12 and Edit13 lie over GroupBox1).
std::span<const Control> controls();

// The control of that name, or nullptr.
const Control* find_control(std::string_view name);

// The cell's entry in the table; cells are 1..71.
const Control& cell_control(int cell);

// 3 for "GroupBox3": the number by which the box's children name it.
int group_box_number(std::string_view name);

// The control's rectangle in the window's client coordinates.
Rect window_rect(const Control& control);

inline constexpr std::string_view kFormCaption = "Calculator: Real Estate buying for rental purposes";
inline constexpr int kInnerMargin = 10;

// The auto-sized client area: the bounding rectangle of the window's direct
// children plus the inner margin on each side (909 x 645).
Rect client_rect();

// The Tab cycle, walked depth first: the window's children by tab order, a
// group box's children by their own tab order in the box's place. Names of
// the controls that take the focus (cells, memo, button).
std::vector<std::string_view> tab_cycle();

// The room of a label, in window coordinates: from its top-left corner to
// the nearest control to its right on its line, and down to the nearest
// control below it or the bottom of its parent. A label sized to its
// caption in the window's face must fit in it, or it would be clipped or
// covered.
Rect label_room(const Control& label);

// A stored caption as the window shows it: "&&" is one ampersand, a single
// "&" marks an access key and is not shown.
std::string displayed_caption(std::string_view stored);

// The name a screen reader gives a cell: its label, and for the grid of box 1
// the column heading with the row ("sq m./unit, row 1").
std::string accessible_cell_name(int cell);

// The group box whose step a cell belongs to (1..6): the box that holds it,
// or for a cell on the window the box that it lies in (Edit1, Edit12 and
// Edit13 over box 1) or right below in the same column (Edit55, the yearly
// total under the expenses of box 2).
int cell_step_box(int cell);

// What a screen reader tells of a cell besides its name: its step, as the
// box's caption says it ("Step 5: Loan Payment").
std::string accessible_cell_description(int cell);

}  // namespace catalogue
