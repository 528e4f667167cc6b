// Program start: what main does once the application object exists.
#pragma once

#include <memory>

#include "ui/form.h"

namespace ui {

// Has Qt's accessibility bridge join the desktop's AT-SPI bus at start-up
// wherever one runs, as GTK's programs do, and not only where a screen
// reader is on already: Qt reads org.a11y.Status once, as it starts, and
// would never learn of a screen reader started after the window. Where the
// bus runs, the window is thus named for assistive technology at start-up;
// without it, it is not. NO_AT_BRIDGE=1, the desktop's opt-out, is
// respected. Runs before the application object exists.
void join_accessibility_bus();

// Names the application to the desktop, builds Form1 (which runs FormCreate)
// and shows it centred on the screen. The caller runs the event loop; the
// window lives as long as the returned object.
std::unique_ptr<TForm1> start_application();

}  // namespace ui
