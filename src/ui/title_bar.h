// A window's own title bar, where the program would otherwise have Qt draw
// the window's decoration: on Wayland, where the compositor draws none
// (weston, GNOME). Qt's decoration there has a maximise button whatever the
// window asks for, and maximising a window of a fixed size (a message box)
// ends the program: the compositor configures the output's size, which the
// window doesn't take, and ends the connection. This title bar has the
// window's title and the minimise and close buttons that its flags ask for,
// no maximise button, a Restore button while the compositor holds the
// window maximised or full screen, and a window menu on a right click; a
// thin frame sets the window apart from what lies behind it. Where the window system decorates the window
// (X11's window managers, the Wayland compositors with server-side
// decorations) nothing changes.
#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLabel;

namespace ui {

class TitleBar final : public QWidget {
  Q_OBJECT

 public:
  // Where Qt would draw the decoration of `window` (a top-level window not
  // yet shown), makes the window frameless and puts a title bar at its top,
  // in the room of the window's top contents margin (above a main window's
  // menu bar). Returns the title bar, or nullptr where the window is left as
  // it is.
  static TitleBar* put_on(QWidget& window);

  // Whether Qt's Wayland plug-in would draw the decoration of a window.
  static bool qt_draws_decoration();

  QLabel* title() const { return title_; }
  // nullptr where the window's flags ask for no such button.
  QAbstractButton* minimise_button() const { return minimise_; }
  // Shown while the compositor holds the window maximised or full screen.
  QAbstractButton* restore_button() const { return restore_; }
  QAbstractButton* close_button() const { return close_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  explicit TitleBar(QWidget& window);
  void follow_window_state();
  void follow_activation();
  bool fills_output() const;
  void restore();

  QWidget& window_;
  QLabel* title_ = nullptr;
  QAbstractButton* minimise_ = nullptr;
  QAbstractButton* restore_ = nullptr;
  QAbstractButton* close_ = nullptr;
  QWidget* frame_ = nullptr;
};

}  // namespace ui
