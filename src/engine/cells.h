// The 71 cells Edit1 to Edit71: their names and read-only flags.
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
