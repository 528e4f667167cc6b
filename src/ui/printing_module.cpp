// The entry points of the brackwood-printing module (ui/printing.h).
#include <QtGlobal>

#include "ui/printer_setup.h"

extern "C" Q_DECL_EXPORT bool brackwood_has_default_printer() { return ui::desktop_has_default_printer(); }

extern "C" Q_DECL_EXPORT void brackwood_run_printer_setup_dialog(QWidget* parent) {
  ui::run_desktop_printer_setup_dialog(parent);
}
