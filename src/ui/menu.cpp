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
    if (caption.at(i) == u'&') text += u'&';
    text += caption.at(i);
  }
  return text;
}

}  // namespace ui
