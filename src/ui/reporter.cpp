#include "ui/reporter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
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

void MessageBoxReporter::report(const std::string& text) {
  const QPointer<QWidget> had_focus = QApplication::focusWidget();
  QMessageBox box(QMessageBox::Critical, application_title(), QString::fromStdString(text),
                  QMessageBox::Ok, parent_);
  box.setTextFormat(Qt::PlainText);
  // Where Qt would draw the box's decoration, with a maximise button that
  // would end the program, the box draws its own title bar.
  TitleBar::put_on(box);
  box.exec();
  if (had_focus) {
    had_focus->activateWindow();
    had_focus->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace ui
