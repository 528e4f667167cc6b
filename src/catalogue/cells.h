// The 71 cells as the window presents them: for each cell its name, step,
// label, row, place in the Tab order, read-only flag, and what a screen
// reader is told of it. The window, worksheet-batch and the browser edition
// name, order and describe the cells from here.
//
// Each fact is stated once. Name, label, row, step and Tab order come from
// the layout table (catalogue/layout.h), the accessible name and
// description are derived from its captions. The read-only flag is the
// engine's (engine::cell_read_only): the engine refuses every user edit of a
// read-only cell, in every program, window or none (worksheet-replay, the
// fuzzers), and it depends on nothing above it; the catalogue reads the flag
// from there and does not repeat it.
#pragma once

#include <string>
#include <vector>

namespace catalogue {

struct Cell {
  int number = 0;               // 1..71
  std::string name;             // "Edit3"
  int step = 0;                 // 1..6: the step, the group box that holds it or that it belongs to
  std::string label;            // the caption of the label that names it, as shown: "sq m./unit"
  std::string row;              // in the grid of Step 1 the row's label as shown ("1" to "4", "TOTAL"); else empty
  int tab_position = 0;         // 0..70: its place among the cells in the Tab cycle
  bool read_only = false;       // written by the calculations only; the user cannot type in it
  bool open_result = false;     // open to the user, but also written by the calculations (a result
                                // while the program's text stands in it)
  std::string accessible_name;  // "sq m./unit, row 1"
  std::string accessible_description;  // "Step 1: Property income"
};

// The record of cell `number` (1..71); std::out_of_range for any other.
const Cell& cell(int number);

// What a screen reader is told of the memo, and what follows a two-way
// cell's description while the program's text stands in it.
inline constexpr const char* kMemoAccessibleName = "User's notes";
inline constexpr const char* kComputedDescriptionSuffix = ", computed";

// The 71 cell numbers in the window's Tab order (Edit3 first).
const std::vector<int>& tab_order_cells();

}  // namespace catalogue
