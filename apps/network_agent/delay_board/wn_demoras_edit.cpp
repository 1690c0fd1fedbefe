// Editing on the delay board: choosing a row, stepping its delay with the
// keys or the small buttons, committing it, Enter, adding and removing
// zones, and "A&ctualizar".
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "apps/network_agent/delay_board/logic/delays_file.h"
#include "apps/network_agent/delay_board/wn_demoras.h"
#include "core/ini/adds_ini.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/stored_text.h"
#include "ui_helpers/base/ui_text.h"

namespace {

// Keys that write into the delay box: they keep the focus there, so that a
// delay can be typed whole.  A key that only changes a modifier or a lock
// (Shift before ":", which is Shift+. on a Spanish keyboard, AltGr before
// "@", Ctrl before V, Num Lock before the keypad's digits) never gets here:
// the window layer takes it as no key, and the key it comes with decides.
bool EditsText(const QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      break;
  }
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString text = key->text();
  return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

bool wnDemoras::Commit() {
  bool ok = false;
  const int row = QString::fromStdString(inputTag_).toInt(&ok);
  if (!ok || row < 0 || row >= Lista->count()) return true;
  const std::optional<std::string> delay = ui::Typed(InputDemora->text()).text;
  if (!delay) return false;
  const std::string zone = demoras::RowZone(ui::S(Lista->item(row)->text()));
  Lista->item(row)->setText(ui::Q(demoras::MakeRow(zone, *delay)));
  return true;
}

void wnDemoras::RefuseDelay() {
  ui::StoredOrRefused(this, InputDemora->text(), "No se puede guardar la demora de la zona");
}

int wnDemoras::SelectedRow() const {
  const QList<QListWidgetItem*> chosen = Lista->selectedItems();
  return chosen.isEmpty() ? -1 : Lista->row(chosen.first());
}

void wnDemoras::Lista_Click() {
  if (!inputTag_.empty()) {
    if (!Commit()) {
      // The edited row is chosen again, its box as typed, once the list has
      // done with the key or the click, and the operator is told.
      if (!refusalPending_) {
        refusalPending_ = true;
        QTimer::singleShot(0, this, [this] {
          refusalPending_ = false;
          bool ok = false;
          const int row = QString::fromStdString(inputTag_).toInt(&ok);
          if (ok && row >= 0 && row < Lista->count()) {
            const QSignalBlocker block(Lista);
            Lista->setCurrentRow(row);
          }
          RefuseDelay();
        });
      }
      return;
    }
    InputDemora->clear();
    inputTag_.clear();
  }
  const int row = SelectedRow();
  if (row < 0) return;
  InputDemora->setText(ui::Q(demoras::RowDelay(ui::S(Lista->item(row)->text()))));
  inputTag_ = std::to_string(row);
}

void wnDemoras::Step(int minutes) {
  InputDemora->setText(ui::Q(demoras::StepDelay(ui::S(InputDemora->text()), minutes)));
}

void wnDemoras::cmdMore_Click() {
  Step(15);
  FocusList();
}

void wnDemoras::cmdLess_Click() {
  Step(-15);
  FocusList();
}

void wnDemoras::EnterKey() { cmdEnviar_Click(); }

void wnDemoras::FocusList() {
  if (isVisible()) Lista->setFocus(Qt::OtherFocusReason);
}

void wnDemoras::cmdEnviar_Click() {
  // The delay in the box is what the operator sees and confirms, whether
  // Enter or the button sends it; the box keeps its text and its row, as
  // the board hides right after.
  if (!inputTag_.empty() && !Commit()) {
    RefuseDelay();  // nothing is saved, and the board stays up
    return;
  }
  // What the operator confirms may be written over the file, whatever its
  // load gave.
  rowsUnconfirmed_ = false;
  SaveDelays();
  FocusList();
  hide();
}

void wnDemoras::cmdListAdd_Click() {
  const std::string typed = ui::InputBox(this, "Ingrese el nombre de la zona a agregar:", "Agregar Zona", "");
  if (!typed.empty()) {
    const std::string zone = demoras::CleanZoneName(typed);
    // A delay for the zone may be kept by hand in the program's section of
    // registro.cfg; read anew, so an edit made while the agent runs counts.
    AddsIni settings;
    const std::string stored = settings.Var_VariableGet(zone);
    const std::string delay = stored.find(':') != std::string::npos ? stored : demoras::kUnknownDelay;
    const QSignalBlocker block(Lista);
    Lista->addItem(ui::Q(demoras::MakeRow(zone, delay)));
  }
  FocusList();
}

void wnDemoras::cmdListRemove_Click() {
  const int row = SelectedRow();
  if (row >= 0 && ui::MessageBox(this, "Esta seguro de eliminar esta zona?", ui::MsgButtons::YesNo,
                                 ui::MsgIcon::Question, "", ui::MsgResult::No) == ui::MsgResult::Yes) {
    // No row is chosen afterwards, and the removed row's pending edit is
    // dropped: the next row chosen starts afresh.
    const QSignalBlocker block(Lista);
    delete Lista->takeItem(row);
    Lista->setCurrentRow(-1);
    Lista->clearSelection();
    inputTag_.clear();
  }
  FocusList();
}

bool wnDemoras::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Lista->viewport() && event->type() == QEvent::MouseButtonPress) {
    rowAtPress_ = SelectedRow();
    return false;
  }
  if (watched == InputDemora && event->type() == QEvent::FocusIn) {
    // After the focus change, so that the mouse press that gave it does not
    // undo the selection.
    QTimer::singleShot(0, InputDemora, [box = InputDemora] { box->selectAll(); });
    return false;
  }
  if ((watched != Lista && watched != InputDemora) || event->type() != QEvent::KeyPress) return false;

  auto* key = static_cast<QKeyEvent*>(event);
  const bool shift = key->modifiers() & Qt::ShiftModifier;
  bool handled = true;
  if (!shift && key->key() == Qt::Key_Right) {
    Step(15);
  } else if (!shift && key->key() == Qt::Key_Left) {
    Step(-15);
  } else if (!shift && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    EnterKey();
  } else {
    handled = false;
  }
  if (handled) {
    FocusList();
    return true;
  }
  // Any other key has its own effect first; then Up and Down can move on.
  if (watched == InputDemora && !EditsText(key))
    QMetaObject::invokeMethod(
        this, [this] { FocusList(); }, Qt::QueuedConnection);
  return false;
}
