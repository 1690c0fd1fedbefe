#pragma once
// AddsTray: the program's icon in the notification area (Win_SysTray*).
// One icon per instance.  The icon's mouse messages reach the owner
// control as a mouse move whose x position is the message number
// (kTrayLeftDown ... ), the way the control room's programs read them.
// Without a tray host on the desktop the icon cannot be added.
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

class QSystemTrayIcon;

class AddsTray {
 public:
  // The mouse messages the owner control receives, as x of its mouse move.
  enum TrayMessage : int {
    kTrayMouseMove = 0x200,
    kTrayLeftDown = 0x201,
    kTrayLeftUp = 0x202,
    kTrayLeftDoubleClick = 0x203,
    kTrayRightDown = 0x204,
    kTrayRightUp = 0x205,
    kTrayMiddleDown = 0x207,
    kTrayMiddleUp = 0x208,
  };
  static constexpr size_t kTipSize = 64;

  AddsTray();
  virtual ~AddsTray();
  AddsTray(const AddsTray&) = delete;
  AddsTray& operator=(const AddsTray&) = delete;

  // While an icon is shown the owner cannot change: a warning box says so.
  void Win_SysTrayOwnerControl(QWidget* vData);
  QWidget* Win_SysTrayOwnerControl() const { return owner_; }
  // The tip as stored: " text " and a NUL, blank-padded to 64 characters.
  void Win_SysTrayToolTip(const std::string& vData);
  const std::string& Win_SysTrayToolTip() const { return tip_; }
  void Win_SysTrayIcon(const QIcon& vData);
  QIcon Win_SysTrayIcon() const { return icon_; }
  // Shows the icon.  False when no tray host accepts it or one is already
  // shown.  Throws AddsError when no owner control is set (or it is gone).
  bool Win_SysTrayAdd();
  bool Win_SysTrayRemove();
  bool Win_SysTrayEnable() const { return active_; }
  void Win_SysTrayHelp() {}

  // The shown icon (nullptr while none is), for the program's own menus.
  QSystemTrayIcon* Win_SysTrayObject() const { return tray_.get(); }

 private:
  void Apply();
  QString ShownTip() const;

  QPointer<QWidget> owner_;
  std::string tip_;
  QIcon icon_;
  bool active_ = false;
  std::unique_ptr<QSystemTrayIcon> tray_;
};
