// The menu bar's access keys: the texts of the menu actions that the window
// builds from the menu table (catalogue/menu.h). The keys need QString, and
// stay out of the Qt-free catalogue.
#pragma once

#include <span>
#include <vector>

#include <QString>

#include "catalogue/menu.h"

namespace ui {

// Access keys for the captions of one menu, in order: for each caption the
// index of its first letter or digit not yet taken (regardless of case) by an
// earlier caption of the same menu, or -1 when it has none left.
std::vector<int> access_key_positions(const std::vector<QString>& captions);

// The text of a menu action: the caption with its literal ampersands doubled
// and "&" before the access key at `key_position` (-1: none).
QString action_text(const QString& caption, int key_position);

// The action texts of a menu tree given depth first (catalogue::menu_items()):
// each caption with the access key that its menu gives it, the keys of one
// menu chosen among that menu's captions.
std::vector<QString> menu_texts(std::span<const catalogue::MenuItem> items);

}  // namespace ui
