// Shared pieces of the window tests: a reporter that records what a message
// box would show, and the window's surroundings with a fixed date, the
// defaults of the regional settings and a printer that the test controls.
#pragma once

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "calc/application.h"
#include "engine/cells.h"
#include "engine/failure.h"
#include "ui/form.h"
#include "ui/printing.h"

namespace uitest {

// The tests run from the build tree, where the printing module does not lie
// where an installed program looks for it.
inline const bool printing_module_in_build_tree = [] {
  ui::set_printing_module_path(QStringLiteral(BRACKWOOD_PRINTING_MODULE));
  return true;
}();

class RecordingReporter final : public engine::Reporter {
 public:
  void report(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

struct Printer {
  bool has_default = false;
  int dialogs_run = 0;
};

// 5 March 2007, a Monday.
inline QDate fixed_today() { return {2007, 3, 5}; }

inline ui::Environment test_environment(RecordingReporter& reporter, Printer& printer) {
  ui::Environment environment;
  environment.regional_settings = [] { return engine::RegionalSettings{}; };
  environment.today = fixed_today;
  environment.has_default_printer = [&printer] { return printer.has_default; };
  environment.run_printer_setup_dialog = [&printer](QWidget*) { ++printer.dialogs_run; };
  environment.reporter = &reporter;
  return environment;
}

// A shown, active form with a recording reporter.
struct ShownForm {
  RecordingReporter reporter;
  Printer printer;
  ui::TForm1 form{test_environment(reporter, printer)};

  ShownForm() {
    form.show();
    QApplication::setActiveWindow(&form);
    (void)QTest::qWaitForWindowActive(&form);
  }

  // Types into a cell as the user would: focus, then one key a character.
  void type(int cell, const QString& keys) {
    QLineEdit* edit = form.cell(cell);
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, keys);
  }
};

inline QString shown_text(const ui::TForm1& form, int cell) { return form.cell(cell)->text(); }

}  // namespace uitest
