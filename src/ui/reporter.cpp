#include "ui/reporter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>

#include "ui/title_bar.h"

namespace ui {

QString application_title(const QString& program_path) {
  QString title = QFileInfo(program_path).fileName();
  const qsizetype dot = title.indexOf(u'.');
  if (dot >= 0) title.truncate(dot);
  if (title.size() > 1) title = title.left(1) + title.mid(1).toLower();
  return title;
}

QString application_title() { return application_title(QCoreApplication::applicationFilePath()); }

namespace {

// A message box that takes whatever size the window system gives it, with
// its contents centred in it. QMessageBox fixes its own size (minimum and
// maximum alike) whenever it lays itself out (on showing, on a new layout,
// a new style or font), and resizing a window leaves its maximised or full
// screen state. A Wayland compositor that maximises the box, or makes it
// full screen, configures the output's size, which the box must take or the
// compositor ends the connection. Here the box keeps its natural size as its
// minimum only; while the window system holds it maximised or full screen
// it doesn't lay itself out to its natural size, and does so once it is
// back to normal. Under X11 the window manager keeps to the fixed size.
class FailureBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  bool event(QEvent* event) override {
    const bool held = (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    switch (event->type()) {
      case QEvent::LayoutRequest:
      case QEvent::FontChange:
      case QEvent::ApplicationFontChange:
      case QEvent::StyleChange:
        if (held) return QDialog::event(event);
        break;
      default:
        break;
    }
    const bool handled = QMessageBox::event(event);
    if (minimumSize() == maximumSize() && !kept_to_its_size()) {
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      if (layout() != nullptr) layout()->setAlignment(Qt::AlignCenter);
    }
    if (event->type() == QEvent::WindowStateChange && !held) {
      QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    return handled;
  }

 private:
  // X11's window managers honour a window's fixed size (and offer no
  // maximise button for it); there the box stays as Qt makes it.
  static bool kept_to_its_size() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
};

}  // namespace

void MessageBoxReporter::report(const std::string& text) {
  waiting_.push_back(text);
  if (showing_) return;  // the open box's loop shows it next
  showing_ = true;
  const QPointer<QWidget> had_focus = QApplication::focusWidget();
  while (!waiting_.empty()) {
    FailureBox box(QMessageBox::Critical, application_title(), QString::fromStdString(waiting_.front()),
                   QMessageBox::Ok, parent_);
    waiting_.pop_front();
    box.setTextFormat(Qt::PlainText);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
      if (ok_icon_style_ != box.style()) {
        ok_icon_ = ok->icon();
        ok_icon_style_ = box.style();
      }
      ok->setIcon(ok_icon_);
    }
    // Where Qt would draw the box's decoration, with a maximise button that
    // would end the program, the box draws its own title bar.
    TitleBar::put_on(box);
    box.exec();
  }
  showing_ = false;
  if (had_focus) {
    had_focus->activateWindow();
    had_focus->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace ui
