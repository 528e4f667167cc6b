/*
 * Converts between cell numbers and their "Edit" names and answers whether a cell is read-only,
 * from a table built at compile time.
 */
#include "engine/cells.h"

#include <array>
#include <charconv>

namespace engine {

namespace {

constexpr std::array<bool, kLastCell + 1> make_read_only_table() {
  std::array<bool, kLastCell + 1> table{};
  for (int cell : {4,  6,  7,  8,  11, 15, 20, 21, 22, 23, 28, 29, 30, 32, 33, 34,
                   35, 36, 37, 38, 39, 44, 45, 46, 47, 54, 55, 56, 58, 59, 60, 62}) {
    table[static_cast<std::size_t>(cell)] = true;
  }
  return table;
}

constexpr auto kReadOnly = make_read_only_table();

}  // namespace

// The range test comes first, so a number outside 1..71 gives false and never indexes the table.
bool cell_read_only(int cell) { return is_cell(cell) && kReadOnly[static_cast<std::size_t>(cell)]; }

std::string cell_name(int cell) { return "Edit" + std::to_string(cell); }

std::optional<int> parse_cell_name(std::string_view name) {
  constexpr std::string_view prefix = "Edit";
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  // At most two characters remain, none a leading zero. "Edit7x" then fails on the unread "x",
  // "Edit72" on is_cell.
  if (name.empty() || name.front() == '0' || name.size() > 2) return std::nullopt;
  int cell = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), cell);
  if (ec != std::errc{} || end != name.data() + name.size() || !is_cell(cell)) return std::nullopt;
  return cell;
}

}  // namespace engine
