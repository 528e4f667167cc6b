#include "ui/title_bar.h"

#include <dlfcn.h>
#include <wayland-client.h>

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWindow>
#include <cstring>
#include <optional>
#include <type_traits>

namespace ui {

namespace {

// A title bar button: its glyph drawn in the title's colour, so that it
// shows on every palette, light or dark, active or not.
class TitleButton final : public QAbstractButton {
 public:
  enum class Glyph { Minimise, Restore, Close };

  TitleButton(Glyph glyph, const QString& name, QWidget* parent) : QAbstractButton(parent), glyph_(glyph) {
    // The name alone: a tooltip would be told again as the description.
    setAccessibleName(name);
    setFocusPolicy(Qt::NoFocus);  // the Tab cycle stays the worksheet's
  }

  QSize sizeHint() const override {
    const int side = parentWidget() != nullptr ? parentWidget()->height() : 24;
    return {side, side};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor ink = parentWidget()->palette().color(parentWidget()->foregroundRole());
    if (isDown() || underMouse()) {
      QColor shade = ink;
      shade.setAlpha(isDown() ? 80 : 40);
      painter.fillRect(rect(), shade);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    const qreal half = qMax(3.0, height() * 0.17);
    const QPointF centre = QRectF(rect()).center();
    if (glyph_ == Glyph::Minimise) {
      painter.drawLine(centre + QPointF(-half, half * 0.6), centre + QPointF(half, half * 0.6));
    } else if (glyph_ == Glyph::Restore) {
      // Two overlapping windows.
      const qreal side = half * 1.5;
      painter.drawRect(QRectF(centre + QPointF(-half, -half + side * 0.35), QSizeF(side, side)));
      painter.drawPolyline(QPolygonF({centre + QPointF(-half + side * 0.35, -half + side * 0.35),
                                      centre + QPointF(-half + side * 0.35, -half), centre + QPointF(half, -half),
                                      centre + QPointF(half, -half + side * 0.65),
                                      centre + QPointF(-half + side, -half + side * 0.65)}));
    } else {
      painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
      painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
    }
  }

 private:
  Glyph glyph_;
};

// A thin frame around the window, so that it stands apart from what lies
// behind it, as a desktop's decoration does; none while the window fills
// its output (maximised or full screen). It lies over the window's edges
// and takes no input.
class WindowFrame final : public QWidget {
 public:
  explicit WindowFrame(QWidget& window) : QWidget(&window) {
    setObjectName("WindowFrame");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

// Qt's Wayland plug-in (xdg-shell) asks the compositor to decorate the window
// through the zxdg_decoration_manager_v1 global, and draws the decoration
// itself (its "bradient" plug-in) where the compositor has no such global.
// The answer is wanted before the window is first created, so that Qt never
// draws its decoration: the window is made frameless before it is shown, and
// shows no flicker and opens no second window. Qt tells a window's
// decoration only once the window is shown (its frame margins are zero
// until then), and offers no public access to its own Wayland connection;
// the globals are read here on a short connection of the program's own, one
// round trip to the compositor that Qt is connected to (WAYLAND_DISPLAY).
// Where the compositor can't be asked, the window keeps Qt's decoration.
//
// libwayland-client is the one that Qt's Wayland plug-in has loaded: it is
// looked up, not linked, so that the program loads it (and libffi with it)
// nowhere else, as on X11. Only its header's declarations are used here;
// the calls go through the pointers below.
namespace {

struct WaylandClient {
  decltype(&wl_display_connect) display_connect = nullptr;
  decltype(&wl_display_disconnect) display_disconnect = nullptr;
  decltype(&wl_display_roundtrip) display_roundtrip = nullptr;
  decltype(&wl_proxy_marshal_flags) proxy_marshal_flags = nullptr;
  decltype(&wl_proxy_get_version) proxy_get_version = nullptr;
  decltype(&wl_proxy_add_listener) proxy_add_listener = nullptr;
  decltype(&wl_proxy_destroy) proxy_destroy = nullptr;
  const wl_interface* registry_interface = nullptr;

  // The library as Qt's plug-in loaded it, or nothing where it isn't
  // loaded.
  static std::optional<WaylandClient> loaded(void* library) {
    WaylandClient c;
    const auto find = [library](auto& pointer, const char* name) {
      pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(library, name));
      return pointer != nullptr;
    };
    if (!find(c.display_connect, "wl_display_connect") || !find(c.display_disconnect, "wl_display_disconnect") ||
        !find(c.display_roundtrip, "wl_display_roundtrip") || !find(c.proxy_marshal_flags, "wl_proxy_marshal_flags") ||
        !find(c.proxy_get_version, "wl_proxy_get_version") || !find(c.proxy_add_listener, "wl_proxy_add_listener") ||
        !find(c.proxy_destroy, "wl_proxy_destroy")) {
      return std::nullopt;
    }
    c.registry_interface = static_cast<const wl_interface*>(dlsym(library, "wl_registry_interface"));
    if (c.registry_interface == nullptr) return std::nullopt;
    return c;
  }

  // Whether the compositor announces `global`; nothing where it can't be
  // asked.
  std::optional<bool> announces(const char* global) const {
    wl_display* display = display_connect(nullptr);
    if (display == nullptr) return std::nullopt;
    struct Search {
      const char* global;
      bool found;
    } search{global, false};
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
          auto* s = static_cast<Search*>(data);
          if (std::strcmp(interface, s->global) == 0) s->found = true;
        },
        [](void*, wl_registry*, uint32_t) {},
    };
    // wl_display_get_registry and wl_registry_add_listener, as the
    // protocol header writes them.
    auto* display_proxy = reinterpret_cast<wl_proxy*>(display);
    wl_proxy* registry = proxy_marshal_flags(display_proxy, WL_DISPLAY_GET_REGISTRY, registry_interface,
                                             proxy_get_version(display_proxy), 0, nullptr);
    std::optional<bool> result;
    if (registry != nullptr) {
      proxy_add_listener(registry, reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&listener)),
                         &search);
      if (display_roundtrip(display) >= 0) result = search.found;
      proxy_destroy(registry);
    }
    display_disconnect(display);
    return result;
  }
};

}  // namespace

bool TitleBar::qt_draws_decoration() {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
  // Qt draws no decoration at all where this is set.
  if (qEnvironmentVariableIntValue("QT_WAYLAND_DISABLE_WINDOWDECORATION") != 0) return false;
  // The compositor's globals are asked for once, for the first window.
  static const bool leaves_decoration_to_clients = [] {
    // A connection handed over in WAYLAND_SOCKET is Qt's alone (libwayland
    // takes the descriptor from there whatever name it is given); without
    // WAYLAND_DISPLAY the compositor's name isn't known.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET") || !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) return false;
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return false;
    std::optional<bool> server_side;
    if (const std::optional<WaylandClient> client = WaylandClient::loaded(library)) {
      server_side = client->announces("zxdg_decoration_manager_v1");
    }
    dlclose(library);
    return server_side.has_value() && !*server_side;
  }();
  return leaves_decoration_to_clients;
}

TitleBar* TitleBar::put_on(QWidget& window) {
  if (!qt_draws_decoration()) return nullptr;
  // Qt's Wayland plug-in draws no decoration for a frameless window. Qt drops
  // FramelessWindowHint from flags with CustomizeWindowHint and a button's
  // hint; the buttons' hints stay, to tell what the title bar shows.
  window.setWindowFlags((window.windowFlags() & ~Qt::CustomizeWindowHint) | Qt::FramelessWindowHint);
  return new TitleBar(window);
}

TitleBar::TitleBar(QWidget& window) : QWidget(&window), window_(window) {
  setObjectName("TitleBar");
  setFixedHeight(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));

  title_ = new QLabel(window.windowTitle(), this);
  title_->setObjectName("TitleText");
  title_->setTextFormat(Qt::PlainText);
  // A narrow window cuts the title short rather than growing for it.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(title_, 1);
  // The buttons that the window's flags ask for; never a maximise button.
  if (window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint)) {
    minimise_ = new TitleButton(TitleButton::Glyph::Minimise, tr("Minimise"), this);
    minimise_->setObjectName("MinimiseButton");
    row->addWidget(minimise_);
    connect(minimise_, &QAbstractButton::clicked, &window, &QWidget::showMinimized);
  }
  // Shown while the compositor holds the window maximised or full screen,
  // which the window never asks for itself.
  restore_ = new TitleButton(TitleButton::Glyph::Restore, tr("Restore"), this);
  restore_->setObjectName("RestoreButton");
  row->addWidget(restore_);
  connect(restore_, &QAbstractButton::clicked, this, [this] { restore(); });
  if (window.windowFlags().testFlag(Qt::WindowCloseButtonHint)) {
    close_ = new TitleButton(TitleButton::Glyph::Close, tr("Close"), this);
    close_->setObjectName("CloseButton");
    row->addWidget(close_);
    // QWidget::close of a top-level window closes its QWindow, which sends
    // the close event that the compositor's close request sends.
    connect(close_, &QAbstractButton::clicked, &window, &QWidget::close);
  }

  frame_ = new WindowFrame(window);
  frame_->setGeometry(window.rect());
  window.installEventFilter(this);
  follow_window_state();
  follow_activation();
}

bool TitleBar::fills_output() const {
  return (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
}

void TitleBar::restore() {
  window_.setWindowState(window_.windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The title bar takes the top of the window, in the room that the window's
// top contents margin keeps free above the menu bar, in every state: full
// screen too, where its Restore button is the way back.
void TitleBar::follow_window_state() {
  window_.setContentsMargins(0, height(), 0, 0);
  setGeometry(0, 0, window_.width(), height());
  restore_->setVisible(fills_output());
  frame_->setVisible(!fills_output());
  frame_->raise();
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_) {
    switch (event->type()) {
      case QEvent::Resize:
        resize(window_.width(), height());
        frame_->setGeometry(window_.rect());
        frame_->raise();
        break;
      case QEvent::WindowStateChange:
        follow_window_state();
        break;
      case QEvent::WindowTitleChange:
        title_->setText(window_.windowTitle());
        break;
      case QEvent::ActivationChange:
        follow_activation();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The title bar in the palette's window colour, a shade darker (lighter in
// a dark palette) while the window is active, with the title and the
// buttons' glyphs in the window's text colour of the window's colour group
// (active or inactive), and a line in the palette's mid colour below it.
void TitleBar::follow_activation() { update(); }

void TitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor window = window_.palette().color(QPalette::Window);
  const bool dark = window.value() <= 128;
  if (window_.isActiveWindow()) {
    painter.fillRect(rect(), dark ? window.lighter(135) : window.darker(112));
  } else {
    painter.fillRect(rect(), dark ? window.lighter(115) : window.darker(104));
  }
  painter.setPen(window_.palette().color(QPalette::Mid));
  painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

// A press on the title moves the window; the compositor moves it.
void TitleBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && window_.windowHandle() != nullptr) {
    window_.windowHandle()->startSystemMove();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

// A double click, which maximises a window in most title bars, restores a
// window that the compositor maximised or made full screen, and otherwise
// does nothing: the window has no maximised state of its own.
void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && fills_output()) restore();
  event->accept();
}

// The window menu, as a right click on a desktop's title bar opens it.
void TitleBar::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.setObjectName("WindowMenu");
  if (fills_output()) menu.addAction(tr("Restore"), this, [this] { restore(); });
  if (minimise_ != nullptr) menu.addAction(tr("Minimise"), &window_, &QWidget::showMinimized);
  menu.addAction(tr("Move"), this, [this] {
    if (window_.windowHandle() != nullptr) window_.windowHandle()->startSystemMove();
  });
  if (close_ != nullptr) {
    menu.addSeparator();
    menu.addAction(tr("Close"), &window_, &QWidget::close);
  }
  menu.exec(event->globalPos());
  event->accept();
}

}  // namespace ui
