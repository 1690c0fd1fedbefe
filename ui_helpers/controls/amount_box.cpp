#include "ui_helpers/controls/amount_box.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace ui {
namespace {

class WholeAmount : public QObject {
 public:
  explicit WholeAmount(QLineEdit* box) : QObject(box) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* box = static_cast<QLineEdit*>(o);
    switch (e->type()) {
      case QEvent::FocusIn:
        switch (static_cast<QFocusEvent*>(e)->reason()) {
          case Qt::MouseFocusReason:
            // The press that gives the focus places the cursor next; the
            // text is selected once the button is let go.
            clicked_ = true;
            break;
          case Qt::ActiveWindowFocusReason:
          case Qt::PopupFocusReason:
            // Back from another window or a menu: the box keeps its cursor.
            break;
          default:
            // After the box's own handling of the focus.
            QTimer::singleShot(0, box, [box] {
              if (box->hasFocus()) box->selectAll();
            });
        }
        break;
      case QEvent::MouseButtonRelease:
        if (clicked_ && !box->hasSelectedText()) box->selectAll();
        clicked_ = false;
        break;
      case QEvent::FocusOut:
        clicked_ = false;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  bool clicked_ = false;
};

}  // namespace

void SelectsWholeAmount(QLineEdit* box) {
  static const char* const kMarked = "ostrevoWholeAmount";
  if (!box || box->property(kMarked).toBool()) return;
  box->setProperty(kMarked, true);
  box->installEventFilter(new WholeAmount(box));
}

}  // namespace ui
