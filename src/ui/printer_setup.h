// The printer setup dialog: the desktop's printers, the choice of one and that
// printer's properties, as the print support offers them. The program never
// prints, so the dialog says nothing of printing: its title is
// "Printer Setup", its buttons OK and Cancel, and it holds no job options
// (copies, page ranges, output to a file). Whatever is chosen ends with the
// dialog; confirming and cancelling leave the window as it was.
#pragma once

class QWidget;

namespace ui {

inline constexpr const char* kPrinterSetupTitle = "Printer Setup";

// Whether the desktop names a default printer.
bool desktop_has_default_printer();

// Runs the dialog modally for the default printer and returns when it is
// closed. Its answer is not used.
void run_desktop_printer_setup_dialog(QWidget* parent);

}  // namespace ui
