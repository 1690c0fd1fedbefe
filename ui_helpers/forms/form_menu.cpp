// The system menu, the about lines, the crash-box switch and the typed
// characters buffer.
#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include "core/adds_core.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/adds_form.h"
#include "ui_helpers/forms/form.h"

namespace ui {
namespace {

// Gives a window a menu of its own in place of the title bar's, lets callers remove items from it
// or append greyed contact lines, and keeps two small pieces of state beside it. Both menu
// operations go through ui::SystemMenu, which builds the menu once and finds it again by object
// name. Removing the close item leads on to DropCloseButton, which sets the property that
// CloseGuard checks on later close events. The error mode is shared by the whole process, while
// the typed-characters buffer belongs to one AddsForms object.
constexpr const char* kMenuName = "ostrevoSystemMenu";
constexpr const char* kCloseName = "ostrevoSystemMenuClose";
constexpr const char* kNoClose = "ostrevoNoClose";

// Refuses the window manager's close request (Alt+F4, the title bar) once
// the Close item is gone; the program's own close() still closes.
class CloseGuard : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    // A close event starts out accepted, so ignore() is what keeps the window open; returning true
    // only stops the widget from handling the event as well.
    if (e->type() == QEvent::Close && e->spontaneous() && o->property(kNoClose).toBool()) {
      e->ignore();
      return true;
    }
    return false;
  }
};

bool HasSystemMenu(QWidget* w) {
  if (!w || !w->isWindow()) return false;
  const Qt::WindowFlags f = w->windowFlags();
  if (f & Qt::FramelessWindowHint) return false;
  if ((f & Qt::CustomizeWindowHint) && !(f & Qt::WindowSystemMenuHint)) return false;
  return true;
}

void DropCloseButton(QWidget* w) {
  if (w->property(kNoClose).toBool()) return;
  w->setProperty(kNoClose, true);
  w->installEventFilter(new CloseGuard(w));
  Qt::WindowFlags f = w->windowFlags();
  // Qt chooses the title bar buttons itself until CustomizeWindowHint is set, so the usual ones
  // are spelled out before the close button is taken away; dialogs gain no minimise or maximise
  // buttons.
  if (!(f & Qt::CustomizeWindowHint)) {
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (w->windowType() == Qt::Window) f |= Qt::WindowMinMaxButtonsHint;
  }
  f &= ~Qt::WindowCloseButtonHint;
  // setWindowFlags hides a shown window, so its visibility is read first and restored afterwards.
  const bool visible = w->isVisible();
  w->setWindowFlags(f);
  if (visible) w->show();
}

}  // namespace

QMenu* SystemMenu(QWidget* w) {
  if (!HasSystemMenu(w)) return nullptr;
  // Only direct children are searched, so the menu of a child window is not mistaken for this one.
  if (auto* m = w->findChild<QMenu*>(kMenuName, Qt::FindDirectChildrenOnly)) return m;
  auto* m = new QMenu(w);
  m->setObjectName(kMenuName);
  m->addAction(QStringLiteral("&Restaurar"), w, [w] { w->showNormal(); });
  m->addAction(QStringLiteral("&Mover"), w, [w] {
    if (w->windowHandle()) w->windowHandle()->startSystemMove();
  });
  m->addAction(QStringLiteral("&Tamaño"), w, [w] {
    if (w->windowHandle()) w->windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
  });
  m->addAction(QStringLiteral("Mi&nimizar"), w, [w] { w->showMinimized(); });
  m->addAction(QStringLiteral("Ma&ximizar"), w, [w] { w->showMaximized(); });
  m->addSeparator();
  QAction* close = m->addAction(QStringLiteral("&Cerrar\tAlt+F4"), w, [w] { w->close(); });
  close->setObjectName(kCloseName);
  auto* sc = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), w);
  QObject::connect(sc, &QShortcut::activated, w, [w, m] { m->popup(w->mapToGlobal(QPoint(0, 0))); });
  return m;
}

}  // namespace ui

bool AddsForms::Form_RemoveMenu(QWidget* frm, int NumMenu) {
  QMenu* m = ui::SystemMenu(frm);
  if (!m || NumMenu < 0) return false;
  const QList<QAction*> items = m->actions();
  // Positions count the separator and shift after a removal: in a fresh menu the close item is at
  // 6, and at 5 once item 0 is gone.
  if (NumMenu >= items.size()) return false;
  QAction* a = items[NumMenu];
  const bool wasClose = a->objectName() == QLatin1String(ui::kCloseName);
  m->removeAction(a);
  delete a;
  if (wasClose) ui::DropCloseButton(frm);
  return true;
}

bool AddsForms::Zentarro_AgregarAboutEnMenu(QWidget* frm, const std::string& ParaEmpresa) {
  QMenu* m = ui::SystemMenu(frm);
  if (!m) return true;
  QAction* sep = m->addSeparator();
  sep->setText(QStringLiteral(" "));
  auto grey = [m](const std::string& text) { m->addAction(ui::Q(text))->setEnabled(false); };
  grey("   Desarrollado por:");
  grey("      Zentarro Sistemas");
  grey("www.zentarro.example");
  grey("soporte@zentarro.example");
  grey("Buenos Aires - Rosario");
  grey("         Argentina");
  if (!ParaEmpresa.empty()) {
    grey("Para:");
    grey("   " + ParaEmpresa);
  }
  return true;
}

bool AddsForms::APP_AcercaDe(QWidget*, const std::string&, const std::string&, const std::string&) {
  return false;
}

namespace {
int g_errorMode = 0;

}  // namespace

void AddsForms::Win_UnloadAppGPFFix() {
  // Asked through the shared instance, as the development check always is.
  if (AddsCore::Shared().Win_InDevelopment()) return;
  g_errorMode = 2;
}

int AddsForms::Win_ErrorMode() { return g_errorMode; }

void AddsForms::Zentarro_Egg(const std::string& CharInput, QWidget* /*FormEgg*/) {
  // Trimming comes before appending, so the buffer holds at most ten older characters plus the new
  // input: eleven after single keystrokes.
  if (eggBuffer_.size() > 10) eggBuffer_ = eggBuffer_.substr(eggBuffer_.size() - 10);
  eggBuffer_ += CharInput;
  // Recognising the sign is kept; the hidden window it used to show is not
  // opened: a key sequence must not open windows the user cannot see coming.
}
