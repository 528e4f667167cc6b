// The printer setup lives in a module of its own, brackwood-printing, which
// the program loads the first time the "Printer Setup" command needs it. The
// window starts without Qt's print support library: loading it is most of
// what a bare window with the same widgets doesn't pay at start-up, in time
// and in memory, for a command that most runs never use.
#pragma once

#include <QLibrary>
#include <QString>

class QWidget;

namespace ui {

// Where an installed program finds the module: LIBDIR/brackwood/plugins
// beside the program's BINDIR, whatever the prefix.
QString installed_printing_module_path();

// Every desktop environment made after this call loads the module from
// `path` instead: programs run from the build tree, such as the tests.
void set_printing_module_path(const QString& path);
QString printing_module_path();

class PrintingModule {
 public:
  explicit PrintingModule(const QString& path);

  // Whether the desktop names a default printer; false when the module
  // can't be loaded (a warning says why).
  bool has_default_printer();
  // The modal printer setup dialog (ui/printer_setup.h); nothing when the
  // module can't be loaded.
  void run_printer_setup_dialog(QWidget* parent);

 private:
  bool load();

  QLibrary library_;
  bool tried_ = false;
  bool (*has_default_printer_)() = nullptr;
  void (*run_dialog_)(QWidget*) = nullptr;
};

}  // namespace ui
