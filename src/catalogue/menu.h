// The main menu MainMenu1 as data: the tree of 97 items in display order,
// each with its caption exactly as stored, its name, and the command it runs
// (only "reset", "exit" and "Printer Setup" run one; "Print" is disabled).
// Every other item is advice, read and not run: its caption is the advice
// text, and choosing it does nothing. The window builds its menu bar from
// this table (ui/menu.h adds the access keys); the browser edition shows the
// same tree.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace catalogue {

// The window's commands; the menu items and the "exit" button are bound to
// them by identity, never by caption.
enum class Command { None, Reset, Exit, PrinterSetup };

struct MenuItem {
  int depth;                 // 0: on the menu bar; an item's children follow it at depth + 1
  std::string_view caption;  // exactly as stored, without access-key marks
  std::string_view name;     // the object name; empty for the blank item
  Command command = Command::None;
  bool enabled = true;
};

// The whole tree, depth first in display order.
std::span<const MenuItem> menu_items();

// Whether item `index` of menu_items() opens a submenu: the item after it is
// one of its children.
bool has_children(std::size_t index);

}  // namespace catalogue
