#include "ui/app.h"

#include "ui/screen_fit.h"

#include <QApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QScreen>
#include <QStyle>

namespace ui {

namespace {

// The window's icon: the launcher's icon drawn as a PNG file for each size
// (resource :/icons/NxN/apps/). A file is read when its size is asked for and
// not kept: the window system copies what it is given, and no icon engine
// plug-in is loaded.
//
// The sizes offered are those a window manager draws a window's icon at, in
// a title bar, a task bar or a window list: up to 64 pixels. The X11
// platform decodes and sends every offered size as the window is created,
// and the 128 and 256 pixel drawings would be nine tenths of the pixels
// (about 250 kB of resident memory at start-up, for pictures these places
// don't draw). A desktop that shows the program larger, in a launcher or a
// window switcher, finds the window's launcher by its class (the launcher's
// StartupWMClass) and draws the installed icon theme's drawings, up to the
// scalable one. The larger files stay here for a size asked for by name.
class PngSizesIconEngine final : public QIconEngine {
 public:
  static constexpr int kLargestOffered = 64;

  void add(int side, const QString& file) { files_.insert(side, file); }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int side : files_.keys()) {
      if (side <= kLargestOffered) sizes.append(QSize(side, side));
    }
    return sizes;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = best_side(size);
    return side == 0 ? QSize() : QSize(side, side).scaled(size, Qt::KeepAspectRatio);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const int side = best_side(size);
    if (side == 0) return {};
    QPixmap drawn;
    drawn.load(files_.value(side), "PNG");
    if (drawn.width() > size.width() || drawn.height() > size.height()) {
      drawn = drawn.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (mode == QIcon::Normal) return drawn;
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device()->devicePixelRatio();
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
  }

  QIconEngine* clone() const override { return new PngSizesIconEngine(*this); }

 private:
  // The smallest side at least as large as asked for, else the largest.
  int best_side(const QSize& size) const {
    const int wanted = qMax(size.width(), size.height());
    const auto it = files_.lowerBound(wanted);
    if (it != files_.end()) return it.key();
    return files_.isEmpty() ? 0 : files_.lastKey();
  }

  QMap<int, QString> files_;
};

QIcon window_icon() {
  auto* engine = new PngSizesIconEngine;
  // No name filter: one would compile a regular expression, and load its
  // library, for the seven names of a folder that holds nothing else.
  QDirIterator files(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    if (!file.endsWith(QLatin1String(".png"))) continue;
    engine->add(file.section(QLatin1Char('/'), -3, -3).section(QLatin1Char('x'), 0, 0).toInt(), file);
  }
  return QIcon(engine);
}

}  // namespace

void join_accessibility_bus() {
  if (qEnvironmentVariable("NO_AT_BRIDGE") == QLatin1String("1")) return;
  // Qt connects only where the AT-SPI bus (org.a11y.Bus) is on the session
  // bus; elsewhere this changes nothing.
  if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

std::unique_ptr<TForm1> start_application() {
  // No application name or display name is set: the message boxes carry the
  // program file's name as their caption.
  QGuiApplication::setDesktopFileName("io.brackwood.Brackwood");
  QGuiApplication::setWindowIcon(window_icon());

  auto form = std::make_unique<TForm1>();
  form->adjustSize();
  show_on_screen(*form, fit_to_screen(*form));
  return form;
}

}  // namespace ui
