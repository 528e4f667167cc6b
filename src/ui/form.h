// The window layer: the main window Form1 of class TForm1, its widgets built
// from the layout and menu tables, start-up and the window's commands.
//
// A thin layer over the worksheet: the engine's Sheet holds the 71 texts and
// runs the change handlers. The window mirrors every change of a text into
// its edit field, and hands every change that the user makes to a field
// (typing, deleting, cutting, pasting, undo) to the Sheet as one user edit.
// Nothing here computes a figure or keeps one.
#pragma once

#include <QDate>
#include <QMainWindow>
#include <QPalette>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "calc/application.h"
#include "engine/cells.h"
#include "engine/regional.h"
#include "engine/sheet.h"
#include "catalogue/layout.h"
#include "ui/menu.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace ui {

class TitleBar;

// A colour's CIE lightness L* (0 black to 100 white). The result cells'
// background lies at least 8 from the input cells' in any palette.
double lightness(const QColor& colour);

// What the window takes from its surroundings. The defaults are the
// desktop's; tests put their own in place.
struct Environment {
  std::function<engine::RegionalSettings()> regional_settings;  // read at start-up and on change
  std::function<QDate()> today;                                 // the local date of the clock
  calc::Application::Binder bind_handlers;                      // empty: the worksheet's own
  std::function<bool()> has_default_printer;
  std::function<void(QWidget* parent)> run_printer_setup_dialog;  // modal; its answer is not used
  engine::Reporter* reporter = nullptr;                           // nullptr: message boxes

  static Environment desktop();
};

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window from its layout (no handler runs), binds the change
  // handlers and runs FormCreate. The window is not shown.
  explicit TForm1(Environment environment = Environment::desktop(), QWidget* parent = nullptr);
  ~TForm1() override;

  engine::Sheet& sheet() { return application_.sheet(); }
  const engine::Sheet& sheet() const { return application_.sheet(); }
  QLineEdit* cell(int cell) const { return cells_.at(static_cast<std::size_t>(cell)); }
  // The cells that the worksheet writes but the user may type in: a text
  // the program wrote is drawn and told as a result, a typed one as an input.
  static bool is_open_result(int cell);
  bool shows_computed(int cell) const { return computed_.at(static_cast<std::size_t>(cell)); }
  QPlainTextEdit* memo() const { return memo_; }
  QPushButton* exit_button() const { return button_; }
  // The client area under the menu bar.
  QWidget* client() const { return client_; }
  // The window's own title bar, where the program draws the window's
  // decoration (ui/title_bar.h); nullptr where the window system does.
  TitleBar* title_bar() const { return title_bar_; }

  // The window's commands.
  void reset1Click();
  void exit1Click();
  void Button1Click();
  void PrinterSetup1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct PlacedLabel {
    QLabel* label;
    const catalogue::Control* control;
  };

  void build_layout();
  QWidget* create_control(const catalogue::Control& control, QWidget* parent, std::vector<PlacedLabel>& labels);
  void fit_label_faces(const std::vector<PlacedLabel>& labels);
  void fit_label_face(const std::vector<PlacedLabel>& labels, bool large);
  void set_tab_order();
  void show_results_as_results();
  void show_who_wrote(int cell, bool program);
  QString accessible_description(int cell) const;
  void build_menu();
  QAction* create_menu_action(const catalogue::MenuItem& item, const QString& text, bool has_children, QWidget* owner);
  void connect_cells();
  void name_for_assistive_technology();
  void apply_regional_settings();
  void FormCreate();
  void run(catalogue::Command command);
  void report(const std::string& message);

  Environment environment_;
  calc::Application application_;
  std::unique_ptr<engine::Reporter> message_boxes_;
  engine::DateSettings date_settings_;
  QWidget* client_ = nullptr;
  TitleBar* title_bar_ = nullptr;
  std::array<QLineEdit*, engine::kLastCell + 1> cells_{};
  QPlainTextEdit* memo_ = nullptr;
  QPushButton* button_ = nullptr;
  QPalette results_palette_;
  bool memo_tabbed_into_ = false;
  // Per open result cell: whether its text is the program's (drawn and told
  // as a result) rather than the user's.
  std::array<bool, engine::kLastCell + 1> computed_{};
  class AssistiveTechnologyListener;
  std::unique_ptr<AssistiveTechnologyListener> assistive_technology_listener_;
};

}  // namespace ui
