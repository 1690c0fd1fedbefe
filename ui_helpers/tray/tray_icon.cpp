// The notification-area icon over QSystemTrayIcon.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "core/base/adds_error.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/tray/adds_tray.h"

namespace {

// The shell's tip field holds at most 63 characters before its NUL.
constexpr size_t kShownTip = AddsTray::kTipSize - 1;

// Packs the message number into the x of a button-less mouse move, with y at 0. The event is
// queued, so the owner handles it later from the event loop, and Qt deletes it after delivery. A
// null owner gets nothing.
void PostMessageTo(QWidget* owner, int message) {
  if (!owner) return;
  const QPointF at(message, 0);
  QCoreApplication::postEvent(owner, new QMouseEvent(QEvent::MouseMove, at, owner->mapToGlobal(at),
                                                     Qt::NoButton, Qt::NoButton, Qt::NoModifier));
}

}  // namespace

// The same content an empty tip is stored as: a NUL, then 63 blanks.
AddsTray::AddsTray() : tip_(std::string(1, '\0') + std::string(kTipSize - 1, ' ')) {}

AddsTray::~AddsTray() {
  // The program's shared instance may outlive the application object; the
  // icon cannot be taken down without it.
  if (!QCoreApplication::instance()) (void)tray_.release();
}

void AddsTray::Win_SysTrayOwnerControl(QWidget* vData) {
  // The click handler connected in Win_SysTrayAdd() keeps its own copy of the owner, so a change
  // now would not reach it.
  if (active_) {
    ui::MessageBox(nullptr,
                   win1252::FromUtf8("Alerta: Adds.Win_SysTray (SysTray) no puede cambiar el OwnerControl "
                                     "cuando hay un ícono activo"),
                   ui::MsgButtons::Ok, ui::MsgIcon::Warning);
    return;
  }
  owner_ = vData;
}

void AddsTray::Win_SysTrayToolTip(const std::string& vData) {
  // "abc" becomes blank, abc, blank, NUL and 58 more blanks. Above 61 characters the cut to 64
  // removes the NUL, which ShownTip() allows for.
  std::string composed = vData.empty() ? std::string(1, '\0') : " " + vData + " " + std::string(1, '\0');
  if (composed.size() > kTipSize) composed.resize(kTipSize);
  composed.resize(kTipSize, ' ');
  tip_ = composed;
  if (active_) Apply();
}

void AddsTray::Win_SysTrayIcon(const QIcon& vData) {
  icon_ = vData;
  if (active_) Apply();
}

QString AddsTray::ShownTip() const {
  // Without a NUL find() returns npos and substr() takes all 64 characters, hence the cut to 63
  // after it.
  std::string shown = tip_.substr(0, tip_.find('\0'));
  if (shown.size() > kShownTip) shown.resize(kShownTip);
  return ui::Q(shown);
}

void AddsTray::Apply() {
  if (!tray_) return;
  if (icon_.isNull()) {
    // An icon without a picture still takes its place in the tray.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    tray_->setIcon(QIcon(blank));
  } else {
    tray_->setIcon(icon_);
  }
  tray_->setToolTip(ShownTip());
}

// A missing owner throws even while an icon is shown; the other failures return false. active_ is
// set last, once the icon is visible, so an active tray has its tray_ object.
bool AddsTray::Win_SysTrayAdd() {
  if (!owner_) throw AddsError(AddsError::Kind::InvalidUseOfNull, "Win_SysTrayAdd: no hay OwnerControl");
  if (active_) return false;
  if (!QCoreApplication::instance() || !QSystemTrayIcon::isSystemTrayAvailable()) return false;
  // Qt hands button-less mouse moves only to widgets that track the mouse.
  owner_->setMouseTracking(true);
  tray_ = std::make_unique<QSystemTrayIcon>();
  tray_->setObjectName("Win_SysTray");
  // The handler captures a QPointer copy, so clicks after the owner's deletion post nothing.
  QPointer<QWidget> owner = owner_;
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated, [owner](QSystemTrayIcon::ActivationReason r) {
    // Qt reports a click as one activation, so the press and its release are posted together, in
    // that order. A double click is posted as its own message followed by a release.
    switch (r) {
      case QSystemTrayIcon::Trigger:
        PostMessageTo(owner, kTrayLeftDown);
        PostMessageTo(owner, kTrayLeftUp);
        break;
      case QSystemTrayIcon::DoubleClick:
        PostMessageTo(owner, kTrayLeftDoubleClick);
        PostMessageTo(owner, kTrayLeftUp);
        break;
      case QSystemTrayIcon::Context:
        PostMessageTo(owner, kTrayRightDown);
        PostMessageTo(owner, kTrayRightUp);
        break;
      case QSystemTrayIcon::MiddleClick:
        PostMessageTo(owner, kTrayMiddleDown);
        PostMessageTo(owner, kTrayMiddleUp);
        break;
      default:
        break;
    }
  });
  // Picture and tip are set before show(), because Qt expects a tray icon to have its picture by
  // then.
  Apply();
  tray_->show();
  if (!tray_->isVisible()) {
    // Dropping the object keeps Win_SysTrayObject() null after a failure and lets a later Add
    // start afresh.
    tray_.reset();
    return false;
  }
  active_ = true;
  return true;
}

// Answers true with or without an icon. The owner is kept, so Win_SysTrayAdd() can be called again
// without setting it.
bool AddsTray::Win_SysTrayRemove() {
  if (active_) {
    tray_->hide();
    tray_.reset();
    active_ = false;
  }
  return true;
}
