#include "ui/form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <cmath>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/cells.h"
#include "catalogue/layout.h"
#include "engine/failure.h"
#include "ui/modal_input.h"
#include "ui/printing.h"
#include "ui/regional_settings.h"
#include "ui/reporter.h"
#include "ui/title_bar.h"

namespace ui {

namespace {

// The faces that stand in for the window's 8-point sans serif, in order of
// preference: the first ones have its widths; DejaVu Sans, which nearly every
// desktop has, is wider and is made smaller until the labels fit.
const QStringList kFamilies = {"Liberation Sans", "Arimo", "Nimbus Sans", "Helvetica", "Arial", "DejaVu Sans"};
constexpr int kWindowPixelSize = 11;  // 8 points at 96 dpi
constexpr int kLargePixelSize = 19;   // 14 points at 96 dpi
constexpr int kSmallestStep = 3;      // how far a face may shrink to fit

QFont face_font(catalogue::Face face, int pixel_size) {
  QFont font;
  font.setFamilies(kFamilies);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_size);
  font.setBold(face == catalogue::Face::LargeBold);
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

bool is_large(catalogue::Face face) { return face != catalogue::Face::Window; }

QRect qrect(const catalogue::Rect& r) { return {r.left, r.top, r.width, r.height}; }

// A label without a caption has nothing to tell: without this, assistive
// technology would name it after its group box, a second copy of the box's
// caption.
class CaptionOnlyLabel final : public QAccessibleWidget {
 public:
  explicit CaptionOnlyLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
  QString text(QAccessible::Text kind) const override {
    const QString caption = static_cast<const QLabel*>(widget())->text();
    if (caption.isEmpty()) return {};
    return kind == QAccessible::Name ? caption : QAccessibleWidget::text(kind);
  }
  // Without a caption it draws nothing, and is told as nothing shown: a
  // screen reader passes over it instead of reading an empty label.
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (static_cast<const QLabel*>(widget())->text().isEmpty()) state.invisible = true;
    return state;
  }
};

QAccessibleInterface* empty_label_accessible(const QString& class_name, QObject* object) {
  auto* label = class_name == QLatin1String("QLabel") ? qobject_cast<QLabel*>(object) : nullptr;
  if (label == nullptr || !label->text().isEmpty()) return nullptr;
  return new CaptionOnlyLabel(label);
}

// A cell that takes no typing, told as read-only text: Qt tells every
// single-line field as editable, read-only or not, and a screen reader would
// offer to type in a result. Its text, caret and selection are the field's.
class ReadOnlyCell final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ReadOnlyCell(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.selectableText = true;
    return state;
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return edit()->text();
    return QAccessibleWidget::text(kind);
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index == 0 && edit()->hasSelectedText()) {
      *start = edit()->selectionStart();
      *end = *start + static_cast<int>(edit()->selectedText().size());
    }
  }
  int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { edit()->deselect(); }
  void setSelection(int, int start, int end) override { edit()->setSelection(start, end - start); }
  int cursorPosition() const override { return edit()->cursorPosition(); }
  void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
  QString text(int start, int end) const override { return edit()->text().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(edit()->text().size()); }
  // Where the character is drawn, for a text that fits its cell (every
  // result does).
  QRect characterRect(int offset) const override {
    const QFontMetrics metrics = edit()->fontMetrics();
    const int left = edit()->contentsRect().left() + edit()->textMargins().left() + 2 +
                     metrics.horizontalAdvance(edit()->text().left(offset));
    const int top = (edit()->height() - metrics.height()) / 2;
    const QRect local(left, top, metrics.horizontalAdvance(edit()->text().mid(offset, 1)), metrics.height());
    return {edit()->mapToGlobal(local.topLeft()), local.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
};

QAccessibleInterface* read_only_cell_accessible(const QString& class_name, QObject* object) {
  auto* edit = class_name == QLatin1String("QLineEdit") ? qobject_cast<QLineEdit*>(object) : nullptr;
  if (edit == nullptr || !edit->isReadOnly() || qobject_cast<TForm1*>(edit->window()) == nullptr) return nullptr;
  return new ReadOnlyCell(edit);
}

// The memo's viewport, where Qt draws the memo's text: part of the memo,
// which assistive technology reads as a whole. Told as neither shown nor
// focused, it is no second focused object beside the memo and no empty
// item among the window's.
class MemoViewport final : public QAccessibleWidget {
 public:
  explicit MemoViewport(QWidget* viewport) : QAccessibleWidget(viewport, QAccessible::Client) {}
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = false;
    state.focusable = false;
    state.invisible = true;
    return state;
  }
};

QAccessibleInterface* memo_viewport_accessible(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String("QWidget") || object->objectName() != QLatin1String("qt_scrollarea_viewport")) {
    return nullptr;
  }
  auto* viewport = static_cast<QWidget*>(object);
  auto* memo = qobject_cast<QPlainTextEdit*>(viewport->parentWidget());
  if (memo == nullptr || qobject_cast<TForm1*>(memo->window()) == nullptr) return nullptr;
  return new MemoViewport(viewport);
}

// The menu bar, which a tap of Alt enters (to mark its first menu, and take
// the keyboard until Alt, Escape or a click) only where the style shows the
// menu so marked. Qt's Fusion style asks for the tap's navigation but draws
// no mark until a menu opens: there the tap would take the keys typed after
// it without a sign, and it does nothing instead. Alt with a menu's letter
// and F10 are left as they are.
class MenuBar final : public QMenuBar {
 public:
  using QMenuBar::QMenuBar;

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The menu bar hears the tap as the window's ShortcutOverride of Alt.
    if (event->type() == QEvent::ShortcutOverride && !actions().isEmpty()) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if ((key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta) &&
          (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier && !marks_the_tap()) {
        return false;
      }
    }
    return QMenuBar::eventFilter(watched, event);
  }

 private:
  // Whether the style draws the first menu, selected by the keyboard, unlike
  // the same menu at rest.
  bool marks_the_tap() {
    QAction* first = actions().constFirst();
    QStyleOptionMenuItem option;
    initStyleOption(&option, first);
    option.rect = QRect(QPoint(0, 0), actionGeometry(first).size().expandedTo(QSize(8, 8)));
    const auto drawn = [&](QStyle::State state) {
      QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      QStyleOptionMenuItem item = option;
      item.state = (option.state & QStyle::State_Enabled) | state;
      style()->drawControl(QStyle::CE_MenuBarItem, &item, &painter, this);
      return image;
    };
    return drawn(QStyle::State_Selected | QStyle::State_HasFocus) != drawn(QStyle::State_None);
  }
};

// The memo's accessible name, and what assistive technology is told after
// the step of a cell whose text the program wrote, where the user might
// have typed: the catalogue's, which the page shares.
constexpr const char* kMemoName = catalogue::kMemoAccessibleName;
constexpr const char* kComputedSuffix = catalogue::kComputedDescriptionSuffix;

constexpr const char* kNoPrinterMessage = "There is no default printer currently selected";

}  // namespace

Environment Environment::desktop() {
  Environment environment;
  environment.regional_settings = read_system_regional_settings;
  environment.today = [] { return QDate::currentDate(); };
  const auto printing = std::make_shared<PrintingModule>(printing_module_path());
  environment.has_default_printer = [printing] { return printing->has_default_printer(); };
  environment.run_printer_setup_dialog = [printing](QWidget* parent) { printing->run_printer_setup_dialog(parent); };
  return environment;
}

TForm1::TForm1(Environment environment, QWidget* parent)
    : QMainWindow(parent), environment_(std::move(environment)), application_(environment_.bind_handlers) {
  setObjectName("Form1");
  // System menu, close and minimise; no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle(
      QString::fromUtf8(catalogue::kFormCaption.data(), static_cast<qsizetype>(catalogue::kFormCaption.size())));

  apply_regional_settings();

  build_layout();
  build_menu();
  // The window's size follows its fixed client area and the menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  title_bar_ = TitleBar::put_on(*this);

  keep_input_methods_to_the_modal_window();
  if (environment_.reporter == nullptr) {
    message_boxes_ = std::make_unique<MessageBoxReporter>(this);
    environment_.reporter = message_boxes_.get();
  }
  FormCreate();
  connect_cells();
  if (QAccessible::isActive()) name_for_assistive_technology();
  assistive_technology_listener_ = std::make_unique<AssistiveTechnologyListener>(*this);
}

// Assistive technology reads each cell's name and step and the memo's name.
// They are given to the widgets when it first listens, or at once when it
// already does: a start without it builds none of them (each name, once set,
// makes Qt build the widget's accessibility interface).
class TForm1::AssistiveTechnologyListener final : public QAccessible::ActivationObserver {
 public:
  explicit AssistiveTechnologyListener(TForm1& form) : form_(form) { QAccessible::installActivationObserver(this); }
  ~AssistiveTechnologyListener() override { QAccessible::removeActivationObserver(this); }
  AssistiveTechnologyListener(const AssistiveTechnologyListener&) = delete;
  AssistiveTechnologyListener& operator=(const AssistiveTechnologyListener&) = delete;
  void accessibilityActiveChanged(bool active) override {
    if (active) form_.name_for_assistive_technology();
  }

 private:
  TForm1& form_;
};

TForm1::~TForm1() = default;

bool TForm1::is_open_result(int cell) { return catalogue::cell(cell).open_result; }

QString TForm1::accessible_description(int number) const {
  QString description = QString::fromStdString(catalogue::cell(number).accessible_description);
  if (shows_computed(number)) description += QLatin1String(kComputedSuffix);
  return description;
}

void TForm1::name_for_assistive_technology() {
  if (memo_->accessibleName() == QLatin1String(kMemoName)) return;  // named already
  for (int number = engine::kFirstCell; number <= engine::kLastCell; ++number) {
    cell(number)->setAccessibleName(QString::fromStdString(catalogue::cell(number).accessible_name));
    cell(number)->setAccessibleDescription(accessible_description(number));
  }
  memo_->setAccessibleName(QString::fromUtf8(kMemoName));
}

// Every text the worksheet writes is shown in its field; every edit by the
// user reaches the worksheet as the field's whole new text. A program write
// (setText) is no user edit, so it goes no further than the field. The
// fields are connected once FormCreate has run: until the window is shown
// nobody sees them, and they need only show where start-up left the texts.
void TForm1::connect_cells() {
  engine::Sheet& worksheet = sheet();
  worksheet.set_observer([this](int number, const std::string& text) {
    QLineEdit* edit = cell(number);
    const QString shown = QString::fromStdString(text);
    // Leaves the field alone when it shows the text already (the user's own
    // edit), so its cursor and undo history stay.
    if (edit->text() != shown) edit->setText(shown);
    show_who_wrote(number, true);
  });
  for (int number = engine::kFirstCell; number <= engine::kLastCell; ++number) {
    QLineEdit* edit = cell(number);
    const QString text = QString::fromStdString(worksheet.text(number));
    if (edit->text() != text) edit->setText(text);
    connect(edit, &QLineEdit::textEdited, this, [this, number, edit](const QString& text) {
      // A refused edit (a read-only cell) puts the worksheet's text back.
      if (!sheet().user_edit(number, text.toStdString())) {
        edit->setText(QString::fromStdString(sheet().text(number)));
      }
      show_who_wrote(number, false);
    });
  }
}

void TForm1::build_layout() {
  client_ = new QWidget(this);
  client_->setObjectName("client");
  const catalogue::Rect client = catalogue::client_rect();
  client_->setFixedSize(client.width, client.height);
  setCentralWidget(client_);
  // The faces are set before the widgets exist, so that every widget starts
  // with its face instead of having a new one spread to it.
  client_->setFont(face_font(catalogue::Face::Window, kWindowPixelSize));

  std::array<QWidget*, 7> parents{client_};
  std::vector<PlacedLabel> labels;
  for (const catalogue::Control& control : catalogue::controls()) {
    QWidget* parent = parents.at(static_cast<std::size_t>(control.box));
    QWidget* widget = create_control(control, parent, labels);
    if (control.kind == catalogue::ControlKind::GroupBox) {
      parents.at(static_cast<std::size_t>(catalogue::group_box_number(control.name))) = widget;
    }
    widget->setObjectName(QString::fromUtf8(control.name.data(), static_cast<qsizetype>(control.name.size())));
    widget->setGeometry(qrect(control.rect));
  }
  fit_label_faces(labels);
  set_tab_order();
  show_results_as_results();
}

// The result cells' background stands apart from the input cells' in any
// palette: it is the window's colour, as a form shows computed values,
// where that lies at least kResultLightness units of CIE lightness (L*, on
// which equal steps look equal, light or dark) from the input cells'
// background; elsewhere (dark themes, where the two are close, and
// high-contrast ones, where they are one colour) it is the window's colour
// moved away from the input cells' background, towards white or black,
// until it lies that far. The input cells keep the palette untouched.
namespace {

constexpr double kResultLightness = 8.0;

double relative_luminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double share) {
  const QColor a = from.toRgb();
  const QColor b = to.toRgb();
  const auto channel = [share](int from_value, int to_value) {
    return static_cast<int>(std::lround(from_value + (to_value - from_value) * share));
  };
  return {channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue())};
}

QColor apart_from(const QColor& inputs, const QColor& window) {
  const auto apart = [&inputs](const QColor& colour) {
    return std::abs(lightness(colour) - lightness(inputs)) >= kResultLightness;
  };
  if (apart(window)) return window;
  const double input = relative_luminance(inputs);
  const double start = relative_luminance(window);
  const bool lighter_first = start != input ? start > input : input < 0.5;
  for (const bool lighter : {lighter_first, !lighter_first}) {
    constexpr int kSteps = 64;
    for (int step = 1; step <= kSteps; ++step) {
      const QColor candidate =
          mixed(window, lighter ? QColor(Qt::white) : QColor(Qt::black), static_cast<double>(step) / kSteps);
      if (apart(candidate)) return candidate;
    }
  }
  return window;
}

}  // namespace

double lightness(const QColor& colour) {
  // CIE 1976 L* of the colour's relative luminance (sRGB, white = 100).
  constexpr double kDelta = 6.0 / 29.0;
  const double y = relative_luminance(colour);
  const double f = y > kDelta * kDelta * kDelta ? std::cbrt(y) : y / (3 * kDelta * kDelta) + 4.0 / 29.0;
  return 116 * f - 16;
}

void TForm1::show_results_as_results() {
  results_palette_ = palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    results_palette_.setColor(
        group, QPalette::Base,
        apart_from(results_palette_.color(group, QPalette::Base), results_palette_.color(group, QPalette::Window)));
  }
  for (int number = engine::kFirstCell; number <= engine::kLastCell; ++number) {
    if (engine::cell_read_only(number) || shows_computed(number)) cell(number)->setPalette(results_palette_);
  }
}

// An open result shows who wrote its text: the program's text (not empty)
// as a result, the user's as an input. Other cells keep their look.
void TForm1::show_who_wrote(int number, bool program) {
  if (!is_open_result(number)) return;
  const bool computed = program && !cell(number)->text().isEmpty();
  bool& shown = computed_.at(static_cast<std::size_t>(number));
  if (shown == computed) return;
  shown = computed;
  // An empty palette takes the window's again, as every input cell does.
  cell(number)->setPalette(computed ? results_palette_ : QPalette());
  if (memo_->accessibleName() == QLatin1String(kMemoName)) {
    cell(number)->setAccessibleDescription(accessible_description(number));
  }
}

QWidget* TForm1::create_control(const catalogue::Control& control, QWidget* parent, std::vector<PlacedLabel>& labels) {
  const QString caption = QString::fromStdString(catalogue::displayed_caption(control.caption));
  switch (control.kind) {
    case catalogue::ControlKind::Label: {
      if (caption.isEmpty()) {
        static const bool installed = (QAccessible::installFactory(empty_label_accessible), true);
        (void)installed;
      }
      auto* label = new QLabel(caption, parent);
      label->setTextFormat(Qt::PlainText);
      if (is_large(control.face)) label->setFont(face_font(control.face, kLargePixelSize));
      labels.push_back({label, &control});
      return label;
    }
    case catalogue::ControlKind::GroupBox: {
      auto* box = new QGroupBox(caption, parent);
      // The caption sits in the box's top frame line, as the layout has it.
      box->setStyle(group_box_style());
      return box;
    }
    case catalogue::ControlKind::Cell: {
      static const bool installed = (QAccessible::installFactory(read_only_cell_accessible), true);
      (void)installed;
      auto* edit = new QLineEdit(parent);
      const int number = *engine::parse_cell_name(control.name);
      edit->setReadOnly(engine::cell_read_only(number));
      cells_.at(static_cast<std::size_t>(number)) = edit;
      return edit;
    }
    case catalogue::ControlKind::Memo: {
      memo_ = new QPlainTextEdit(caption, parent);
      memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      memo_->setTabChangesFocus(true);
      memo_->installEventFilter(this);
      static const bool installed = (QAccessible::installFactory(memo_viewport_accessible), true);
      (void)installed;
      return memo_;
    }
    case catalogue::ControlKind::Button: {
      button_ = new QPushButton(caption, parent);
      button_->setAutoDefault(false);
      button_->setDefault(false);
      connect(button_, &QPushButton::clicked, this, [this] { Button1Click(); });
      return button_;
    }
  }
  return nullptr;
}

// Labels size themselves to their captions. Each of the two faces (the
// window's and the large one) is made smaller, a pixel at a time, only where
// a caption would not fit in its room.
void TForm1::fit_label_faces(const std::vector<PlacedLabel>& labels) {
  fit_label_face(labels, false);
  fit_label_face(labels, true);
}

void TForm1::fit_label_face(const std::vector<PlacedLabel>& labels, bool large) {
  const int nominal = large ? kLargePixelSize : kWindowPixelSize;
  for (int size = nominal; size >= nominal - kSmallestStep; --size) {
    const bool smaller = size != nominal;  // the nominal faces are in place already
    if (!large && smaller) client_->setFont(face_font(catalogue::Face::Window, size));
    bool fits = true;
    for (const PlacedLabel& placed : labels) {
      if (is_large(placed.control->face) != large) continue;
      if (large && smaller) placed.label->setFont(face_font(placed.control->face, size));
      placed.label->resize(placed.label->sizeHint());
      const QRect room = qrect(catalogue::label_room(*placed.control));
      const QRect where(placed.label->mapTo(client_, QPoint(0, 0)), placed.label->size());
      fits = fits && (placed.control->caption.empty() || room.contains(where));
    }
    if (fits) return;
  }
}

// The full Tab cycle, and the focus in its first control.
void TForm1::set_tab_order() {
  const std::vector<std::string_view> cycle = catalogue::tab_cycle();
  QWidget* previous = nullptr;
  for (std::string_view name : cycle) {
    auto* widget = client_->findChild<QWidget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (previous != nullptr) setTabOrder(previous, widget);
    previous = widget;
  }
  cell(engine::parse_cell_name(cycle.front()).value())->setFocus(Qt::OtherFocusReason);
}

void TForm1::build_menu() {
  auto* bar = new MenuBar(this);
  setMenuBar(bar);
  bar->setObjectName("MainMenu1");

  const auto items = catalogue::menu_items();
  const std::vector<QString> texts = menu_texts(items);
  std::vector<QMenu*> open;  // open[d]: the menu that takes the items of depth d + 1
  for (std::size_t i = 0; i < items.size(); ++i) {
    const catalogue::MenuItem& item = items[i];
    open.resize(static_cast<std::size_t>(item.depth));
    QWidget* owner = open.empty() ? static_cast<QWidget*>(bar) : open.back();
    const bool has_children = catalogue::has_children(i);
    QAction* action = create_menu_action(item, texts[i], has_children, owner);
    if (open.empty()) {
      bar->addAction(action);
    } else {
      open.back()->addAction(action);
    }
    if (has_children) open.push_back(action->menu());
  }

  // F10 opens the first menu with its first item selected, as on the
  // common Linux desktops and as Alt with the menu's letter does.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  f10->setObjectName("MenuKey");
  connect(f10, &QShortcut::activated, this, [bar] {
    QAction* first_menu = bar->actions().constFirst();
    bar->setActiveAction(first_menu);
    if (QMenu* menu = first_menu->menu()) {
      for (QAction* item : menu->actions()) {
        if (item->isEnabled() && item->isVisible() && !item->isSeparator()) {
          menu->setActiveAction(item);
          break;
        }
      }
    }
  });
  // A tap of Alt alone: see MenuBar.
}

// The item's action (its menu's action when it has children), with its text
// and its command.
QAction* TForm1::create_menu_action(const catalogue::MenuItem& item, const QString& text, bool has_children,
                                    QWidget* owner) {
  const QString name = QString::fromUtf8(item.name.data(), static_cast<qsizetype>(item.name.size()));
  QAction* action = nullptr;
  if (has_children) {
    auto* submenu = new QMenu(owner);
    submenu->setObjectName(name);
    action = submenu->menuAction();
  } else {
    action = new QAction(owner);
  }
  action->setObjectName(name);
  action->setText(text);
  action->setMenuRole(QAction::NoRole);
  action->setEnabled(item.enabled);
  if (item.command != catalogue::Command::None) {
    connect(action, &QAction::triggered, this, [this, command = item.command] { run(command); });
  }
  return action;
}

void TForm1::apply_regional_settings() {
  const engine::RegionalSettings settings = environment_.regional_settings();
  application_.set_decimal_separator(settings.decimal_separator);
  date_settings_ = settings.date;
}

void TForm1::FormCreate() {
  try {
    application_.start();
    const std::string date = engine::format_short_date(calendar_date(environment_.today()), date_settings_);
    setWindowTitle(windowTitle() + QStringLiteral("  ") + QString::fromStdString(date));
  } catch (const engine::Failure& failure) {
    // The rest of FormCreate is skipped; the window still opens.
    report(failure.message());
  }
}

void TForm1::run(catalogue::Command command) {
  switch (command) {
    case catalogue::Command::Reset:
      reset1Click();
      break;
    case catalogue::Command::Exit:
      exit1Click();
      break;
    case catalogue::Command::PrinterSetup:
      PrinterSetup1Click();
      break;
    case catalogue::Command::None:
      break;
  }
}

void TForm1::reset1Click() { application_.reset(); }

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
  if (!sheet().reporting()) application_.show(*environment_.reporter);
  QMainWindow::showEvent(event);
}

// The first time Tab brings the focus to the memo its default text is
// selected, so that typing replaces it; later the memo keeps its caret.
//
// The memo shows the focus as the cells do: the style's frame of a line edit
// that has the focus, drawn over the memo's own frame.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) memo_->update();
  if (watched == memo_ && event->type() == QEvent::Paint && memo_->hasFocus()) {
    static_cast<QObject*>(memo_)->event(event);  // the memo's own frame
    QPainter painter(memo_);
    QStyleOptionFrame frame;
    frame.initFrom(memo_);
    frame.rect = memo_->rect();
    frame.lineWidth = memo_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, memo_);
    frame.state |= QStyle::State_HasFocus | QStyle::State_Sunken;
    memo_->style()->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &painter, memo_);
    return true;
  }
  if (watched == memo_ && event->type() == QEvent::FocusIn && !memo_tabbed_into_) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      memo_tabbed_into_ = true;
      memo_->selectAll();
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) apply_regional_settings();
  if (event->type() == QEvent::PaletteChange) show_results_as_results();
  QMainWindow::changeEvent(event);
}

}  // namespace ui
