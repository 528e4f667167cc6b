#include "ui/screen_fit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>
#include <algorithm>

#include "ui/form.h"

namespace ui {

namespace {

// The frame that the window system puts around the window, where the
// platform tells it before the window is mapped (the X11 window managers
// tell it only afterwards); otherwise a title bar of the style's height. A
// frameless window has none: where it draws its own title bar
// (ui/title_bar.h), the window's size holds it.
QMargins frame_of(TForm1& form) {
  if (form.windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
  form.winId();  // the platform window, which the show would create anyway
  const QMargins known = form.windowHandle() != nullptr ? form.windowHandle()->frameMargins() : QMargins();
  if (!known.isNull()) return known;
  return {0, form.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &form), 0, 0};
}

// A Wayland compositor sizes its windows itself: it may configure the
// window maximised, full screen or tiled at a size of its choosing, and the
// surface must then take that size. The window there accepts any size; the
// worksheet keeps its own, centred in more room and scrolling in less.
bool compositor_sizes_windows() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The least the window may be made on Wayland: a menu and a corner of the
// worksheet.
constexpr QSize kSmallestWindow(160, 120);

// Where a platform reports no work area (Wayland's tells only the output's
// size), the room its panels may take: weston's, GNOME's and KDE's default
// panels are 24 to 44 pixels high.
constexpr int kPanelAllowance = 48;

QSize work_area(const QScreen& screen) {
  if (screen.availableGeometry() != screen.geometry() || !compositor_sizes_windows()) return screen.availableSize();
  return screen.size() - QSize(0, kPanelAllowance);
}

// Scrolls one direction so that [start, end) is in view where it fits, and
// its beginning where it doesn't.
void scroll_into_view(QScrollBar& bar, int start, int end, int length) {
  if (end - start > length || start < bar.value()) {
    bar.setValue(start);
  } else if (end > bar.value() + length) {
    bar.setValue(end - length);
  }
}

// The focused control shown whole, with room around it for its label (as
// much room as QScrollArea::ensureWidgetVisible leaves): a Tab into a
// control below the fold (the memo, 49 pixels high) scrolls until all of it
// is in view. QScrollArea::ensureWidgetVisible shows only a field's text
// cursor, and would leave the memo's lower lines hidden.
void keep_focus_in_view(QScrollArea& area) {
  constexpr int kMargin = 50;
  QObject::connect(qApp, &QApplication::focusChanged, &area, [&area](QWidget*, QWidget* now) {
    QWidget* sheet = area.widget();
    if (now == nullptr || sheet == nullptr || !sheet->isAncestorOf(now)) return;
    const QRect wanted = QRect(now->mapTo(sheet, QPoint(0, 0)), now->size())
                             .adjusted(-kMargin, -kMargin, kMargin, kMargin)
                             .intersected(sheet->rect());
    scroll_into_view(*area.horizontalScrollBar(), wanted.left(), wanted.right() + 1, area.viewport()->width());
    scroll_into_view(*area.verticalScrollBar(), wanted.top(), wanted.bottom() + 1, area.viewport()->height());
  });
}

}  // namespace

void show_on_screen(TForm1& form, bool scrolls) {
  const QScreen* screen = form.screen();
  const bool frame_known = form.windowHandle() != nullptr && !form.windowHandle()->frameMargins().isNull();
  if (screen != nullptr && (frame_known || !scrolls)) {
    form.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, form.size(), screen->availableGeometry()));
  }
  form.show();
}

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
  const QSize fitted = fitted_window_size(natural, frame_of(form), work_area(*screen), scroll_bar);
  const bool any_size = compositor_sizes_windows();
  if (fitted == natural && !any_size) return false;

  auto* area = new QScrollArea;
  area->setObjectName("ClientScroller");
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);  // the Tab cycle stays the worksheet's
  area->setWidgetResizable(false);
  area->setAlignment(Qt::AlignCenter);
  area->viewport()->setBackgroundRole(QPalette::Window);
  area->setWidget(form.takeCentralWidget());
  keep_focus_in_view(*area);
  form.setCentralWidget(area);
  form.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
  if (any_size) {
    form.setMinimumSize(kSmallestWindow);
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form.resize(fitted);
  } else {
    form.setFixedSize(fitted);
  }
  return fitted != natural;
}

}  // namespace ui
