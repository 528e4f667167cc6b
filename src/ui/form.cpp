#include "ui/form.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <array>
#include <string>
#include <vector>

#include "calc/worksheet.h"
#include "engine/failure.h"
#include "ui/layout.h"
#include "ui/printer_setup.h"
#include "ui/regional_settings.h"
#include "ui/reporter.h"

namespace ui {

namespace {

// The faces that stand in for the window's 8-point sans serif, in order of
// preference: the first ones have its widths; DejaVu Sans, which nearly every
// desktop has, is wider and is made smaller until the labels fit.
const QStringList kFamilies = {"Liberation Sans", "Arimo", "Nimbus Sans", "Helvetica", "Arial",
                               "DejaVu Sans"};
constexpr int kWindowPixelSize = 11;  // 8 points at 96 dpi
constexpr int kLargePixelSize = 19;   // 14 points at 96 dpi
constexpr int kSmallestStep = 3;      // how far a face may shrink to fit

QFont face_font(Face face, int pixel_size) {
  QFont font;
  font.setFamilies(kFamilies);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_size);
  font.setBold(face == Face::LargeBold);
  return font;
}

// The classic style draws a group box's caption in its top frame line.
QStyle* group_box_style() {
  static QStyle* const style = [] {
    QStyle* classic = QStyleFactory::create("Windows");
    if (classic != nullptr) classic->setParent(QCoreApplication::instance());
    return classic;
  }();
  return style;
}

bool is_large(Face face) { return face != Face::Window; }

QRect qrect(const Rect& r) { return {r.left, r.top, r.width, r.height}; }

constexpr const char* kNoPrinterMessage = "There is no default printer currently selected";

}  // namespace

Environment Environment::desktop() {
  Environment environment;
  environment.regional_settings = read_system_regional_settings;
  environment.today = [] { return QDate::currentDate(); };
  environment.bind_handlers = calc::bind_worksheet;
  environment.has_default_printer = desktop_has_default_printer;
  environment.run_printer_setup_dialog = run_desktop_printer_setup_dialog;
  return environment;
}

TForm1::TForm1(Environment environment, QWidget* parent)
    : QMainWindow(parent), environment_(std::move(environment)) {
  setObjectName("Form1");
  // System menu, close and minimise; no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromUtf8(kFormCaption.data(), static_cast<qsizetype>(kFormCaption.size())));

  apply_regional_settings();

  build_layout();
  build_menu();
  // The window's size follows its fixed client area and the menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  if (environment_.reporter == nullptr) {
    message_boxes_ = std::make_unique<MessageBoxReporter>(this);
    environment_.reporter = message_boxes_.get();
  }
  sheet_.set_reporter(environment_.reporter);

  // The cells get their layout texts before any handler is bound.
  sheet_.set_observer([this](int number, const std::string& text) {
    QLineEdit* edit = cell(number);
    const QString shown = QString::fromStdString(text);
    // Leaves the field alone when it shows the text already (the user's own
    // edit), so its cursor and undo history stay.
    if (edit->text() != shown) edit->setText(shown);
  });
  sheet_.load_layout_texts();
  for (int number = engine::kFirstCell; number <= engine::kLastCell; ++number) {
    QLineEdit* edit = cell(number);
    connect(edit, &QLineEdit::textChanged, this, [this, number, edit](const QString& text) {
      const std::string typed = text.toStdString();
      if (typed == sheet_.text(number)) return;  // the window's own mirror of a write
      if (!sheet_.user_edit(number, typed)) edit->setText(QString::fromStdString(sheet_.text(number)));
    });
  }
  environment_.bind_handlers(sheet_);

  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::build_layout() {
  client_ = new QWidget(this);
  client_->setObjectName("client");
  const Rect client = client_rect();
  client_->setFixedSize(client.width, client.height);
  setCentralWidget(client_);

  std::array<QWidget*, 7> parents{client_};
  std::vector<std::pair<QLabel*, const Control*>> labels;
  for (const Control& control : controls()) {
    QWidget* parent = parents.at(static_cast<std::size_t>(control.box));
    const QString caption = QString::fromStdString(displayed_caption(control.caption));
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::Label: {
        auto* label = new QLabel(caption, parent);
        label->setTextFormat(Qt::PlainText);
        labels.emplace_back(label, &control);
        widget = label;
        break;
      }
      case ControlKind::GroupBox: {
        auto* box = new QGroupBox(caption, parent);
        // The caption sits in the box's top frame line, as the layout has it.
        box->setStyle(group_box_style());
        parents.at(static_cast<std::size_t>(group_box_number(control.name))) = box;
        widget = box;
        break;
      }
      case ControlKind::Cell: {
        auto* edit = new QLineEdit(parent);
        const int number = *engine::parse_cell_name(control.name);
        edit->setReadOnly(control.read_only);
        edit->setAccessibleName(QString::fromStdString(accessible_cell_name(number)));
        cells_.at(static_cast<std::size_t>(number)) = edit;
        widget = edit;
        break;
      }
      case ControlKind::Memo: {
        memo_ = new QPlainTextEdit(caption, parent);
        memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo_->setTabChangesFocus(true);
        widget = memo_;
        break;
      }
      case ControlKind::Button: {
        button_ = new QPushButton(caption, parent);
        button_->setAutoDefault(false);
        button_->setDefault(false);
        connect(button_, &QPushButton::clicked, this, [this] { Button1Click(); });
        widget = button_;
        break;
      }
    }
    widget->setObjectName(QString::fromUtf8(control.name.data(), static_cast<qsizetype>(control.name.size())));
    widget->setGeometry(qrect(control.rect));
  }

  // Labels size themselves to their captions. The face is made smaller,
  // a pixel at a time, only where a caption would not fit in its room.
  for (const bool large : {false, true}) {
    const int nominal = large ? kLargePixelSize : kWindowPixelSize;
    for (int size = nominal; size >= nominal - kSmallestStep; --size) {
      if (!large) client_->setFont(face_font(Face::Window, size));
      bool fits = true;
      for (auto [label, control] : labels) {
        if (is_large(control->face) != large) continue;
        if (large) label->setFont(face_font(control->face, size));
        label->resize(label->sizeHint());
        const QRect room = qrect(label_room(*control));
        const QRect placed(label->mapTo(client_, QPoint(0, 0)), label->size());
        fits = fits && (control->caption.empty() || room.contains(placed));
      }
      if (fits) break;
    }
  }

  // Tab order: the full cycle, and the focus in its first control.
  const std::vector<std::string_view> cycle = tab_cycle();
  QWidget* previous = nullptr;
  for (std::string_view name : cycle) {
    auto* widget = client_->findChild<QWidget*>(
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (previous != nullptr) setTabOrder(previous, widget);
    previous = widget;
  }
  cell(engine::parse_cell_name(cycle.front()).value())->setFocus(Qt::OtherFocusReason);
}

void TForm1::build_menu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");

  // Each menu is built when its items are complete, so that the access keys
  // can be chosen among the captions of one menu.
  struct Open {
    QMenu* menu;  // nullptr: the menu bar
    std::vector<QAction*> actions;
  };
  const auto finish = [](const Open& open) {
    std::vector<QString> captions;
    for (QAction* action : open.actions) captions.push_back(action->property("caption").toString());
    const std::vector<int> keys = access_key_positions(captions);
    for (std::size_t i = 0; i < open.actions.size(); ++i) {
      open.actions[i]->setText(action_text(captions[i], keys[i]));
    }
  };

  std::vector<Open> stack{{nullptr, {}}};
  const auto items = menu_items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    while (static_cast<int>(stack.size()) > item.depth + 1) {
      finish(stack.back());
      stack.pop_back();
    }
    const QString caption = QString::fromUtf8(item.caption.data(), static_cast<qsizetype>(item.caption.size()));
    const QString name = QString::fromUtf8(item.name.data(), static_cast<qsizetype>(item.name.size()));
    const bool has_children = i + 1 < items.size() && items[i + 1].depth > item.depth;
    QWidget* owner = stack.back().menu != nullptr ? static_cast<QWidget*>(stack.back().menu) : bar;

    QAction* action = nullptr;
    QMenu* submenu = nullptr;
    if (has_children) {
      submenu = new QMenu(owner);
      submenu->setObjectName(name);
      action = submenu->menuAction();
    } else {
      action = new QAction(owner);
    }
    action->setObjectName(name);
    action->setProperty("caption", caption);
    action->setMenuRole(QAction::NoRole);
    action->setEnabled(item.enabled);
    if (item.command != Command::None) {
      connect(action, &QAction::triggered, this, [this, command = item.command] { run(command); });
    }
    if (stack.back().menu != nullptr) {
      stack.back().menu->addAction(action);
    } else {
      bar->addAction(action);
    }
    stack.back().actions.push_back(action);
    if (submenu != nullptr) stack.push_back({submenu, {}});
  }
  while (!stack.empty()) {
    finish(stack.back());
    stack.pop_back();
  }
}

void TForm1::apply_regional_settings() {
  const engine::RegionalSettings settings = environment_.regional_settings();
  sheet_.set_decimal_separator(settings.decimal_separator);
  date_settings_ = settings.date;
}

void TForm1::FormCreate() {
  try {
    ClearAllCells();
    ClearAllCells();
    const std::string date = engine::format_short_date(calendar_date(environment_.today()), date_settings_);
    setWindowTitle(windowTitle() + QStringLiteral("  ") + QString::fromStdString(date));
  } catch (const engine::Failure& failure) {
    // The rest of FormCreate is skipped; the window still opens.
    report(failure.message());
  }
}

void TForm1::run(Command command) {
  switch (command) {
    case Command::Reset:
      reset1Click();
      break;
    case Command::Exit:
      exit1Click();
      break;
    case Command::PrinterSetup:
      PrinterSetup1Click();
      break;
    case Command::None:
      break;
  }
}

void TForm1::reset1Click() {
  ClearAllCells();
  ClearAllCells();
}

void TForm1::exit1Click() {
  // A quit request for the event loop; the command returns at once.
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void TForm1::Button1Click() { exit1Click(); }

void TForm1::PrinterSetup1Click() {
  if (!environment_.has_default_printer()) {
    report(kNoPrinterMessage);
    return;
  }
  environment_.run_printer_setup_dialog(this);
}

void TForm1::report(const std::string& message) { environment_.reporter->report(engine::report_text(message)); }

void TForm1::showEvent(QShowEvent* event) {
  // From the first show on, every handler run is a failure boundary.
  if (!sheet_.shown()) sheet_.show();
  QMainWindow::showEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) apply_regional_settings();
  QMainWindow::changeEvent(event);
}

}  // namespace ui
