#include "ui/printer_setup.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QString>

namespace ui {

namespace {

// The desktop's own caption of an OK button, as its message boxes show it.
QString standard_ok_text() {
  const QDialogButtonBox probe(QDialogButtonBox::Ok);
  return probe.button(QDialogButtonBox::Ok)->text();
}

}  // namespace

bool desktop_has_default_printer() { return !QPrinterInfo::defaultPrinter().isNull(); }

void run_desktop_printer_setup_dialog(QWidget* parent) {
  QPrinter printer;  // the default printer; the settings chosen end with it
  QPrintDialog dialog(&printer, parent);
  // The printer's properties (page size, orientation, the driver's options)
  // and nothing else: no page range, no copies, no file as the output.
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  dialog.setWindowTitle(QString::fromUtf8(kPrinterSetupTitle));
  // The print dialog calls its confirm button Print and offers a panel of job
  // options (copies, page ranges, duplex, colour) behind a third button.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    for (QAbstractButton* button : buttons->buttons()) {
      switch (buttons->buttonRole(button)) {
        case QDialogButtonBox::AcceptRole:
          button->setText(standard_ok_text());
          break;
        case QDialogButtonBox::RejectRole:
          break;  // the desktop's own Cancel
        default:
          button->hide();
          break;
      }
    }
  }
  dialog.exec();
}

}  // namespace ui
