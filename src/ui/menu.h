// The main menu MainMenu1 as data: the tree of 97 items in display order,
// each with its caption exactly as stored, its name, and the command it runs
// (only "reset", "exit" and "Printer Setup" run one; "Print" is disabled; the
// advice and about items do nothing).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include <QString>

namespace ui {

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

// Access keys for the captions of one menu, in order: for each caption the
// index of its first letter or digit not yet taken (regardless of case) by an
// earlier caption of the same menu, or -1 when it has none left.
std::vector<int> access_key_positions(const std::vector<QString>& captions);

// The text of a menu action: the caption with its literal ampersands doubled
// and "&" before the access key at `key_position` (-1: none).
QString action_text(const QString& caption, int key_position);

}  // namespace ui
