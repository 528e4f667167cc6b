// The 71 cells Edit1 to Edit71: their names and read-only flags. The engine
// owns the read-only flag because it enforces it: a user edit of a read-only
// cell is refused in every program, with a window or without. How the window
// presents each cell (its label, step, row and Tab place) is the catalogue's
// (catalogue/cells.h), which reads the flag from here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kFirstCell = 1;
inline constexpr int kLastCell = 71;
inline constexpr int kCellCount = 71;

constexpr bool is_cell(int cell) { return cell >= kFirstCell && cell <= kLastCell; }

// Read-only cells are written by the calculations only; the window refuses
// every edit of the user in them. 32 of the 71 cells are read-only.
bool cell_read_only(int cell);

// "Edit12" for 12.
std::string cell_name(int cell);
// 12 for "Edit12"; nothing for anything else ("Edit0", "Edit072", "edit1").
std::optional<int> parse_cell_name(std::string_view name);

}  // namespace engine
