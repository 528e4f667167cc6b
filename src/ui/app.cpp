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
// (resource :/icons/NxN/apps/). A file is read the first time its size is
// asked for, so a window whose platform never asks (or asks for one size)
// reads nothing more, and no icon engine plug-in is loaded.
class PngSizesIconEngine final : public QIconEngine {
 public:
  void add(int side, const QString& file) { files_.insert(side, file); }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int side : files_.keys()) sizes.append(QSize(side, side));
    return sizes;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = best_side(size);
    return side == 0 ? QSize() : QSize(side, side).scaled(size, Qt::KeepAspectRatio);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const int side = best_side(size);
    if (side == 0) return {};
    QPixmap& drawn = read_[side];
    if (drawn.isNull()) drawn.load(files_.value(side));
    QPixmap shown = drawn.width() <= size.width() && drawn.height() <= size.height()
                        ? drawn
                        : drawn.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (mode == QIcon::Normal) return shown;
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, shown, &option);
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
  QMap<int, QPixmap> read_;
};

QIcon window_icon() {
  auto* engine = new PngSizesIconEngine;
  QDirIterator files(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    engine->add(file.section(QLatin1Char('/'), -3, -3).section(QLatin1Char('x'), 0, 0).toInt(), file);
  }
  return QIcon(engine);
}

}  // namespace

std::unique_ptr<TForm1> start_application() {
  // No application name or display name is set: the message boxes carry the
  // program file's name as their caption.
  QGuiApplication::setDesktopFileName("io.brackwood.Brackwood");
  QGuiApplication::setWindowIcon(window_icon());

  auto form = std::make_unique<TForm1>();
  fit_to_screen(*form);
  form->adjustSize();
  if (const QScreen* screen = form->screen()) {
    form->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, form->size(),
                                          screen->availableGeometry()));
  }
  form->show();
  return form;
}

}  // namespace ui
