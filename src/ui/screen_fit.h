// Screens smaller than the window. The client area keeps its fixed 909 x 645;
// where the framed window would not fit in the screen's work area, the
// window takes the work area instead and the client area scrolls inside it.
// On a screen large enough nothing changes.
#pragma once

#include <QMargins>
#include <QSize>

namespace ui {

class TForm1;

// The window's size (without its frame) on a work area of `available`:
// `natural` where the framed window fits; otherwise, in each direction that
// does not fit, the work area less the frame, and in a direction that fits
// room for the other direction's scroll bar (`scroll_bar` wide) as far as
// the work area allows.
QSize fitted_window_size(QSize natural, QMargins frame, QSize available, int scroll_bar);

// Fits Form1 to the work area of its screen before it is shown. Where the
// window fits this only compares sizes; otherwise its client area is put in
// a scroll area and the window fixed at the fitted size. On Wayland, where
// the compositor may give the window any size (maximised, full screen,
// tiled), the client area is always in the scroll area, centred, and the
// window takes the fitted size without being fixed at it; there the work
// area, which the platform doesn't report, is the screen less room for a
// panel. Returns whether the client area scrolls at the fitted size.
bool fit_to_screen(TForm1& form);

// Shows Form1, centred in its screen's work area. A window that scrolls
// fills the work area, and where the window system tells its frame only
// once it is shown (the X11 window managers) a centred window would have its
// title bar above the screen: the window manager, which knows its frame and
// the panels, places it instead.
void show_on_screen(TForm1& form, bool scrolls);

}  // namespace ui
