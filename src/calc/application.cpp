/*
 * Takes one sheet from bound handlers to cleared cells and then to reporting. The snapshot is
 * taken right after the clearing in start(), and restoring copies it back, so start() must have
 * run before any restore.
 */
#include "calc/application.h"

#include <string>

#include "calc/worksheet.h"

namespace calc {

Application::Application(const Binder& bind) {
  if (bind) {
    bind(sheet_);
  } else {
    bind_worksheet(sheet_);
  }
  sheet_.load_layout_texts();
}

Application::Application(engine::Reporter& reporter) : Application() {
  start();
  show(reporter);
}

void Application::start() {
  clear_twice();
  started_ = sheet_.texts();
}

void Application::show(engine::Reporter& reporter) { sheet_.start_reporting(reporter); }

void Application::reset() { clear_twice(); }

void Application::clear_twice() {
  sheet_.ClearAllCells();
  sheet_.ClearAllCells();
}

void Application::set_decimal_separator(std::string_view separator) {
  sheet_.set_decimal_separator(std::string(separator));
}

}  // namespace calc
