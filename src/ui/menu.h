// The main menu's access keys and action texts (the tree itself is in
// menu_items.h).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include <QString>

#include "ui/menu_items.h"

namespace ui {

// Access keys for the captions of one menu, in order: for each caption the
// index of its first letter or digit not yet taken (regardless of case) by an
// earlier caption of the same menu, or -1 when it has none left.
std::vector<int> access_key_positions(const std::vector<QString>& captions);

// The text of a menu action: the caption with its literal ampersands doubled
// and "&" before the access key at `key_position` (-1: none).
QString action_text(const QString& caption, int key_position);

}  // namespace ui
