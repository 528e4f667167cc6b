#include "ui/app.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>

namespace ui {

std::unique_ptr<TForm1> start_application() {
  // No application name or display name is set: the message boxes carry the
  // program file's name as their caption.
  QGuiApplication::setDesktopFileName("io.brackwood.Brackwood");
  QGuiApplication::setWindowIcon(QIcon(":/icons/io.brackwood.Brackwood.svg"));

  auto form = std::make_unique<TForm1>();
  form->adjustSize();
  if (const QScreen* screen = form->screen()) {
    form->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, form->size(),
                                          screen->availableGeometry()));
  }
  form->show();
  return form;
}

}  // namespace ui
