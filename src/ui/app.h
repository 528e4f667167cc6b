// Program start: what main does once the application object exists.
#pragma once

#include <memory>

#include "ui/form.h"

namespace ui {

// Names the application to the desktop, builds Form1 (which runs FormCreate)
// and shows it centred on the screen. The caller runs the event loop; the
// window lives as long as the returned object.
std::unique_ptr<TForm1> start_application();

}  // namespace ui
