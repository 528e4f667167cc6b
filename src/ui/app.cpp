#include "ui/app.h"

#include "engine/xfloat.h"
#include "ui/screen_fit.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>

namespace ui {

std::unique_ptr<TForm1> start_application() {
  // The application object and its plug-ins are loaded: from here on the
  // worksheet computes under its own floating-point control word.
  engine::set_floating_point_environment();
  // No application name or display name is set: the message boxes carry the
  // program file's name as their caption.
  QGuiApplication::setDesktopFileName("io.brackwood.Brackwood");
  QGuiApplication::setWindowIcon(QIcon(":/icons/io.brackwood.Brackwood.svg"));

  auto form = std::make_unique<TForm1>();
  fit_to_screen(*form);
  form->adjustSize();
  if (const QScreen* screen = form->screen()) {
    form->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, form->size(),
                                          screen->availableGeometry()));
  }
  form->show();
  return form;
}

}  // namespace ui
