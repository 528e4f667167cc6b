// Input-method text while a modal window is open.
//
// Qt keeps keys, the pointer and touch away from a window that a modal
// window blocks, where they come in from the window system. An input
// method's text comes another way: the platform's input context (ibus,
// fcitx, the Wayland text input) sends it as a QInputMethodEvent straight to
// QGuiApplication::focusObject(), the focus object of the window that the
// window system last activated, with no check for a modal window. While a
// message box opens that window is still the one behind it; the input
// context also commits the text being composed to the old focus object as
// the focus moves to the box; and a window manager may give the window
// behind the focus again while the box is open. Each time the text would
// reach the cell behind the box, and the failure it causes would open a
// box inside the box.
//
// keep_input_methods_to_the_modal_window() makes that text reach only the
// modal window: an input-method event for a widget in a blocked window is
// dropped, and any text being composed in that widget is cleared, so the
// widget's text stays as it was. Call it once the QApplication exists; more
// calls change nothing.
#pragma once

class QObject;

namespace ui {

void keep_input_methods_to_the_modal_window();

// Whether a modal window keeps input away from the widget `object` (false
// for anything that is not a widget).
bool blocked_by_modal_window(const QObject* object);

}  // namespace ui
