/*
 * Turns the depth-first menu table into action texts with access keys. menu_texts keeps a stack of
 * open menus as item indices; when a menu ends, access_key_positions picks its keys and
 * action_text writes each text at its item's own index, so the result keeps the table's order.
 */
#include "ui/menu.h"

namespace ui {

namespace {

bool is_key_character(QChar c) { return c.isLetterOrNumber(); }

}  // namespace

std::vector<int> access_key_positions(const std::vector<QString>& captions) {
  std::vector<int> positions;
  positions.reserve(captions.size());
  QString taken;
  for (const QString& caption : captions) {
    int position = -1;
    for (int i = 0; i < caption.size(); ++i) {
      const QChar c = caption.at(i);
      // After "Edit" has taken e, "Exit" gets x at index 1.
      if (is_key_character(c) && !taken.contains(c.toLower())) {
        position = i;
        taken += c.toLower();
        break;
      }
    }
    positions.push_back(position);
  }
  return positions;
}

QString action_text(const QString& caption, int key_position) {
  QString text;
  text.reserve(caption.size() + 2);
  for (int i = 0; i < caption.size(); ++i) {
    if (i == key_position) text += u'&';
    // With the key at 0, "R&D" becomes "&R&&D": the first ampersand marks the key, the doubled one
    // shows as itself.
    if (caption.at(i) == u'&') text += u'&';
    text += caption.at(i);
  }
  return text;
}

std::vector<QString> menu_texts(std::span<const catalogue::MenuItem> items) {
  std::vector<QString> captions;
  for (const catalogue::MenuItem& item : items) {
    captions.push_back(QString::fromUtf8(item.caption.data(), static_cast<qsizetype>(item.caption.size())));
  }
  std::vector<QString> texts(items.size());
  std::vector<std::vector<std::size_t>> open{{}};  // the items of each open menu, the menu bar first
  const auto close = [&] {
    std::vector<QString> menu;
    for (std::size_t i : open.back()) menu.push_back(captions[i]);
    const std::vector<int> keys = access_key_positions(menu);
    for (std::size_t k = 0; k < open.back().size(); ++k) texts[open.back()[k]] = action_text(menu[k], keys[k]);
    open.pop_back();
  };
  // An item at depth d belongs to the menu at stack position d, so deeper menus close first: going
  // from depth 2 to 0 closes two.
  for (std::size_t i = 0; i < items.size(); ++i) {
    while (static_cast<int>(open.size()) > items[i].depth + 1) close();
    open.back().push_back(i);
    const bool has_children = i + 1 < items.size() && items[i + 1].depth > items[i].depth;
    if (has_children) open.emplace_back();
  }
  while (!open.empty()) close();
  return texts;
}

}  // namespace ui
