// The tray icon's menu and its mouse events.
#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>

#include "apps/network_agent/agent/wn_principal.h"
#include "core/base/win1252.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"

namespace {

// The Index property is the entry's link to its action: BuildTrayMenu reads it back to connect the
// entry, and mnuEmergente_Click switches on it, so a new index needs a case there.
QAction* MenuEntry(QMenu* menu, int index, const std::string& caption) {
  QAction* a = menu->addAction(ui::Q(caption));
  a->setObjectName(QString("mnuEmergente_%1").arg(index));
  a->setProperty("Index", index);
  return a;
}

}  // namespace

void wnPrincipal::BuildTrayMenu() {
  mnuPopUp = new QMenu("Quorvin", this);
  mnuPopUp->setObjectName("mnuPopUp");
  QAction* title = MenuEntry(mnuPopUp, 0, "Ostrevo - Quorvin");
  title->setEnabled(false);
  MenuEntry(mnuPopUp, 1, win1252::FromUtf8("Chequear conexión ahora!"));
  MenuEntry(mnuPopUp, 2, "Modificar Demoras promedio");
  mnuChat = new QMenu("Mostrar conversaciones", mnuPopUp);
  mnuChat->setObjectName("mnuChat");
  for (int i = 0; i < 2; ++i) {
    QAction* c = mnuChat->addAction(i == 0 ? QString() : ui::Q(win1252::FromUtf8("Iniciar conversación")));
    c->setObjectName(QString("mnuChat_%1").arg(i));
    c->setProperty("Index", i);
    connect(c, &QAction::triggered, this, [this, i] { mnuChat_Click(i); });
  }
  // This action comes from addMenu rather than MenuEntry, so its name and Index are set by hand.
  // The loop below passes over 3 because choosing the entry only opens the submenu, whose own
  // entries are already connected.
  QAction* chat = mnuPopUp->addMenu(mnuChat);
  chat->setObjectName("mnuEmergente_3");
  chat->setProperty("Index", 3);
  MenuEntry(mnuPopUp, 9, "Mostrar Ventana/Ocultar Ventana");
  MenuEntry(mnuPopUp, 10, "Cerrar el programa");
  for (QAction* a : mnuPopUp->actions()) {
    const int index = a->property("Index").toInt();
    if (index == 0 || index == 3) continue;
    connect(a, &QAction::triggered, this, [this, index] { mnuEmergente_Click(index); });
  }
}

bool wnPrincipal::eventFilter(QObject* watched, QEvent* event) {
  // The pixel position is turned into twips here and back into pixels in Pics_MouseMove. Returning
  // true keeps the move from the label itself.
  if (watched == Pics[0] && event->type() == QEvent::MouseMove) {
    const auto* m = static_cast<QMouseEvent*>(event);
    Pics_MouseMove(m->position().x() * ui::TwipsPerPixelX(), ui::TwipsPerPixelX());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void wnPrincipal::Pics_MouseMove(double xTwips, double twipsPerPixel) {
  // The position carries the tray message number times the screen's twips
  // per pixel; the message is read back whatever the screen's resolution.
  if (!(twipsPerPixel > 0)) return;
  // Rounding, not truncation, undoes the scaling: a move at x = 40 with 15 twips a pixel arrives
  // as 600 and gives 40 again, even where a fractional scale leaves 39.999.
  const long message = std::lround(xTwips / twipsPerPixel);
  RunStep([&] {
    if (message == AddsTray::kTrayRightDown) {
      ShowTrayMenu();
    } else if (message == AddsTray::kTrayLeftDown) {
      ToggleVisible(true);
    }
  });
}

// exec blocks in its own event loop until the menu closes, so the chosen entry's handler runs
// before this returns.
void wnPrincipal::ShowTrayMenu() { mnuPopUp->exec(QCursor::pos()); }

void wnPrincipal::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  RunStep([&] { ShowTrayMenu(); });
}

// The tray's left click passes true, which also clears a minimised or maximised state; the menu's
// entry passes false, and show() keeps the state the window had. With noTray_ set the window is
// never hidden here, and showNormal is used whatever the argument.
void wnPrincipal::ToggleVisible(bool restoreNormal) {
  // Without a tray icon a hidden window could not be shown again: it is
  // brought to the front instead.
  if (isVisible() && !noTray_) {
    hide();
    return;
  }
  if (restoreNormal || noTray_) {
    showNormal();
  } else {
    show();
  }
  raise();
  activateWindow();
}

void wnPrincipal::mnuEmergente_Click(int Index) {
  RunStep([&] {
    switch (Index) {
      case 1:
        // The next checks are cleared before the timer's step is called directly, so the step
        // starts with the cleared values and without waiting for the next tick.
        for (DynIPServer& e : DynIPList) e.NextCheck = DateTime();
        TimerScan_Timer();
        break;
      case 2:
        // The board's hook may be unset, and then the entry does nothing; calling an empty one
        // would throw.
        if (board_.ClearLastScan) board_.ClearLastScan();
        break;
      case 9:
        ToggleVisible(false);
        break;
      case 10:
        Form_Unload();
        break;
      default:
        break;
    }
  });
}

void wnPrincipal::mnuChat_Click(int /*Index*/) {}
