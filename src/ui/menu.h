// The menu bar's access keys: the texts of the menu actions that the window
// builds from the menu table (catalogue/menu.h). The keys need QString, and
// stay out of the Qt-free catalogue.
#pragma once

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

}  // namespace ui
