#include "ui/modal_input.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QObject>
#include <QWidget>
#include <QPointer>

namespace ui {

namespace {

class InputMethodGate final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::InputMethod || !blocked_by_modal_window(receiver)) return false;
    const auto* input = static_cast<const QInputMethodEvent*>(event);
    // An event that neither commits, replaces nor composes anything is the
    // one sent below, which clears what the widget showed as being composed.
    if (input->commitString().isEmpty() && input->replacementLength() == 0 && input->preeditString().isEmpty() &&
        input->attributes().isEmpty()) {
      return false;
    }
    QInputMethodEvent clear;
    QCoreApplication::sendEvent(receiver, &clear);
    return true;
  }
};

}  // namespace

bool blocked_by_modal_window(const QObject* object) {
  const QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || object == nullptr) return false;
  if (!object->isWidgetType()) return false;
  const QWidget* window = static_cast<const QWidget*>(object)->window();
  return window != modal && !modal->isAncestorOf(window);
}

void keep_input_methods_to_the_modal_window() {
  static QPointer<InputMethodGate> gate;  // goes with the application
  if (gate) return;
  gate = new InputMethodGate(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(gate);
}

}  // namespace ui
