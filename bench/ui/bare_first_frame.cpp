// The yardstick for start-up: a bare Qt Widgets window with the calculator's
// widgets and nothing else. It is built from the same layout and menu tables
// as the calculator's window, with the same widget classes (a QMainWindow
// with a fixed central widget, 6 QGroupBox, 71 QLineEdit with the same
// read-only ones, every QLabel with its caption, a QPlainTextEdit memo, a
// QPushButton, and a menu bar of 97 items in nested QMenus), placed at the
// same rectangles and shown centred, as the calculator shows its window.
//
// What it leaves out is what the calculator adds to a window: the worksheet
// and its start-up clearing, regional settings, the chosen faces and the
// fitting of the labels, the group boxes' style, the access keys, the tab
// order, the window icon and the printing library.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <array>
#include <memory>
#include <vector>

#include "bench/ui/first_frame.h"
#include "catalogue/layout.h"
#include "catalogue/menu.h"
#include "engine/cells.h"

namespace {

QString qstring(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void build_widgets(QMainWindow& window) {
  auto* client = new QWidget(&window);
  const catalogue::Rect size = catalogue::client_rect();
  client->setFixedSize(size.width, size.height);
  window.setCentralWidget(client);

  std::array<QWidget*, 7> parents{client};
  for (const catalogue::Control& control : catalogue::controls()) {
    QWidget* parent = parents.at(static_cast<std::size_t>(control.box));
    const QString caption = QString::fromStdString(catalogue::displayed_caption(control.caption));
    QWidget* widget = nullptr;
    switch (control.kind) {
      case catalogue::ControlKind::Label: {
        auto* label = new QLabel(caption, parent);
        label->setTextFormat(Qt::PlainText);
        widget = label;
        break;
      }
      case catalogue::ControlKind::GroupBox:
        widget = parents.at(static_cast<std::size_t>(catalogue::group_box_number(control.name))) =
            new QGroupBox(caption, parent);
        break;
      case catalogue::ControlKind::Cell: {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(engine::cell_read_only(*engine::parse_cell_name(control.name)));
        widget = edit;
        break;
      }
      case catalogue::ControlKind::Memo:
        widget = new QPlainTextEdit(caption, parent);
        break;
      case catalogue::ControlKind::Button:
        widget = new QPushButton(caption, parent);
        break;
    }
    widget->setObjectName(qstring(control.name));
    widget->setGeometry(control.rect.left, control.rect.top, control.rect.width, control.rect.height);
  }
}

void build_menu(QMainWindow& window) {
  QMenuBar* bar = window.menuBar();
  std::vector<QMenu*> open;  // open[d]: the menu that takes items of depth d + 1
  const auto items = catalogue::menu_items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const catalogue::MenuItem& item = items[i];
    open.resize(static_cast<std::size_t>(item.depth));
    QString text = qstring(item.caption);
    text.replace(u'&', QStringLiteral("&&"));
    const bool has_children = i + 1 < items.size() && items[i + 1].depth > item.depth;
    QWidget* owner = open.empty() ? static_cast<QWidget*>(bar) : open.back();
    QAction* action = nullptr;
    if (has_children) {
      auto* submenu = new QMenu(text, owner);
      action = submenu->menuAction();
      open.push_back(submenu);
    } else {
      action = new QAction(text, owner);
    }
    action->setObjectName(qstring(item.name));
    action->setEnabled(item.enabled);
    if (item.depth == 0) {
      bar->addAction(action);
    } else {
      open.at(static_cast<std::size_t>(item.depth) - 1)->addAction(action);
    }
  }
}

std::unique_ptr<QMainWindow> show_bare_window() {
  auto window = std::make_unique<QMainWindow>();
  window->setObjectName("BareWindow");
  window->setWindowTitle(qstring(catalogue::kFormCaption));
  build_widgets(*window);
  build_menu(*window);
  window->layout()->setSizeConstraint(QLayout::SetFixedSize);
  window->adjustSize();
  if (const QScreen* screen = window->screen()) {
    window->setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), screen->availableGeometry()));
  }
  window->show();
  return window;
}

}  // namespace

int main(int argc, char* argv[]) {
  bench::FirstFrameProbe probe;
  QApplication application(argc, argv);
  probe.application_ready(application);
  const auto window = show_bare_window();
  probe.window_shown();
  return application.exec();
}
