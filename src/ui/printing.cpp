/*
 * Loads the printer setup module on first use and forwards calls to its two C entry points. Both
 * public methods go through load(), which remembers its outcome, failure included.
 */
#include "ui/printing.h"

#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>

namespace ui {

namespace {

QString& module_path_override() {
  static QString path;
  return path;
}

}  // namespace

QString installed_printing_module_path() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(BRACKWOOD_PRINTING_MODULE_RELATIVE));
}

void set_printing_module_path(const QString& path) { module_path_override() = path; }

QString printing_module_path() {
  const QString& path = module_path_override();
  return path.isEmpty() ? installed_printing_module_path() : path;
}

PrintingModule::PrintingModule(const QString& path) : library_(path) {}

bool PrintingModule::load() {
  // A failed load is not tried again by this object, so its warning appears once.
  if (tried_) return has_default_printer_ != nullptr && run_dialog_ != nullptr;
  tried_ = true;
  // The names and signatures must match the exports in printing_module.cpp, since the cast hides
  // any mismatch from the compiler.
  has_default_printer_ = reinterpret_cast<bool (*)()>(library_.resolve("brackwood_has_default_printer"));
  run_dialog_ = reinterpret_cast<void (*)(QWidget*)>(library_.resolve("brackwood_run_printer_setup_dialog"));
  if (has_default_printer_ == nullptr || run_dialog_ == nullptr) {
    qWarning("brackwood: no printer setup: %s", qPrintable(library_.errorString()));
    return false;
  }
  return true;
}

// The short circuit keeps a null pointer from being called.
bool PrintingModule::has_default_printer() { return load() && has_default_printer_(); }

void PrintingModule::run_printer_setup_dialog(QWidget* parent) {
  if (load()) run_dialog_(parent);
}

}  // namespace ui
