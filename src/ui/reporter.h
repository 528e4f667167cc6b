// Failure reports in a modal message box: the text with its full stop, the
// error icon, one OK button and the application title as caption.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QWidget>
#include <deque>
#include <string>

#include "engine/failure.h"

namespace ui {

// The application title: the program file's name without its folder and
// without everything from its first full stop on, every letter after the
// first in lower case ("/opt/bin/BRACKWOOD.bin" gives "Brackwood").
QString application_title(const QString& program_path);

// The title of the running program (from QCoreApplication::applicationFilePath).
QString application_title();

class MessageBoxReporter final : public engine::Reporter {
 public:
  explicit MessageBoxReporter(QWidget* parent) : parent_(parent) {}
  // Shows the box and returns when the user has closed it; the control that
  // had the focus has it again. A failure reported while a box is open
  // (from a timer, say) never opens a box inside it: it waits, and its box
  // opens when the open one closes, in the order of the reports.
  void report(const std::string& text) override;

 private:
  QPointer<QWidget> parent_;
  std::deque<std::string> waiting_;
  bool showing_ = false;
  // The OK button's icon, one for every box under one style: a box's own
  // would be a new icon each time, and Qt's pixmap cache keeps what each
  // new icon draws (about 2 kB a box) until the cache is full.
  QIcon ok_icon_;
  QPointer<QStyle> ok_icon_style_;
};

}  // namespace ui
