#include "ui/screen_fit.h"

#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>
#include <algorithm>

#include "ui/form.h"

namespace ui {

namespace {

// The frame that the window system puts around the window, where the
// platform tells it before the window is mapped (the X11 window managers
// tell it only afterwards); otherwise a title bar of the style's height.
QMargins frame_of(TForm1& form) {
  form.winId();  // the platform window, which the show would create anyway
  const QMargins known = form.windowHandle() != nullptr ? form.windowHandle()->frameMargins() : QMargins();
  if (!known.isNull()) return known;
  return {0, form.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &form), 0, 0};
}

}  // namespace

QSize fitted_window_size(QSize natural, QMargins frame, QSize available, int scroll_bar) {
  const int room_width = available.width() - frame.left() - frame.right();
  const int room_height = available.height() - frame.top() - frame.bottom();
  if (natural.width() <= room_width && natural.height() <= room_height) return natural;
  // A scroll bar in one direction takes room in the other, which may then
  // not fit either.
  bool scrolls_vertically = natural.height() > room_height;
  bool scrolls_horizontally = natural.width() > room_width;
  for (int pass = 0; pass < 2; ++pass) {
    scrolls_horizontally = natural.width() + (scrolls_vertically ? scroll_bar : 0) > room_width;
    scrolls_vertically = natural.height() + (scrolls_horizontally ? scroll_bar : 0) > room_height;
  }
  const int width = natural.width() + (scrolls_vertically ? scroll_bar : 0);
  const int height = natural.height() + (scrolls_horizontally ? scroll_bar : 0);
  return {std::min(width, room_width), std::min(height, room_height)};
}

bool fit_to_screen(TForm1& form) {
  const QScreen* screen = form.screen();
  if (screen == nullptr) return false;
  const QSize natural = form.sizeHint();
  const int scroll_bar = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &form);
  const QSize fitted = fitted_window_size(natural, frame_of(form), screen->availableSize(), scroll_bar);
  if (fitted == natural) return false;

  auto* area = new QScrollArea;
  area->setObjectName("ClientScroller");
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);  // the Tab cycle stays the worksheet's
  area->setWidgetResizable(false);
  area->setWidget(form.takeCentralWidget());
  form.setCentralWidget(area);
  form.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
  form.setFixedSize(fitted);
  return true;
}

}  // namespace ui
