// The notification-area icon without a tray host (offscreen): the stored
// tip, the owner rules and the failure values.
#include <gtest/gtest.h>

#include <QWidget>

#include "core/base/adds_error.h"
#include "core/base/win1252.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"

namespace {

// Pads an expected tip with blanks to the fixed 64 characters.
std::string Field(const std::string& composed) {
  std::string f = composed;
  f.resize(AddsTray::kTipSize, ' ');
  return f;
}

TEST(TrayTip, ComposedIntoTheFixedField) {
  // Built by count, because a string made from the literal "\0" would be empty.
  const std::string nul(1, '\0');
  // The lengths sit around the limit: 61 characters with two blanks and the NUL fill the 64
  // exactly, 62 push the NUL out, and 70 keep just their first 63 after the leading blank.
  const std::string t61(61, 'x'), t62(62, 'y'), t70(70, 'z');
  struct Case {
    std::string given, stored;
  } cases[] = {
      {"", Field(nul)},
      {"Servidores OK", Field(" Servidores OK " + nul)},
      {t61, " " + t61 + " " + nul},
      {t62, " " + t62 + " "},
      {t70, " " + t70.substr(0, 63)},
      {W("Conexión caída"), Field(" " + W("Conexión caída") + " " + nul)},
  };
  for (const auto& c : cases) {
    AddsTray tray;
    tray.Win_SysTrayToolTip(c.given);
    EXPECT_EQ(tray.Win_SysTrayToolTip(), c.stored) << c.given;
    EXPECT_EQ(tray.Win_SysTrayToolTip().size(), AddsTray::kTipSize);
  }
}

TEST(TrayTip, StartsEmpty) {
  AddsTray tray;
  EXPECT_EQ(tray.Win_SysTrayToolTip(), Field(std::string(1, '\0')));
  EXPECT_FALSE(tray.Win_SysTrayEnable());
  EXPECT_EQ(tray.Win_SysTrayOwnerControl(), nullptr);
}

// Covers an owner that was never set and one deleted after it was set; the tray's QPointer turns
// null on the delete, so both reach the same error.
TEST(TrayAdd, WithoutOwnerIsAnErrorAndChangesNothing) {
  AddsTray tray;
  EXPECT_THROW(tray.Win_SysTrayAdd(), AddsError);
  auto* gone = new QWidget;
  tray.Win_SysTrayOwnerControl(gone);
  delete gone;
  EXPECT_THROW(tray.Win_SysTrayAdd(), AddsError);
  EXPECT_FALSE(tray.Win_SysTrayEnable());
}

// Add gives up before it creates a QSystemTrayIcon when no tray is available, so the object
// pointer is still null afterwards.
TEST(TrayAdd, WithoutTrayHostFailsAndStaysInactive) {
  QWidget owner;
  AddsTray tray;
  tray.Win_SysTrayOwnerControl(&owner);
  tray.Win_SysTrayToolTip("Quorvin");
  EXPECT_FALSE(tray.Win_SysTrayAdd());
  EXPECT_FALSE(tray.Win_SysTrayEnable());
  EXPECT_EQ(tray.Win_SysTrayObject(), nullptr);
  // Remove on an inactive icon answers True and keeps the owner.
  EXPECT_TRUE(tray.Win_SysTrayRemove());
  EXPECT_EQ(tray.Win_SysTrayOwnerControl(), &owner);
}

TEST(TrayOwner, ChangesFreelyWhileInactive) {
  QWidget a, b;
  // Would record the warning box that a refused change raises; an empty record shows that neither
  // change was refused.
  ui::MessageScript script;
  AddsTray tray;
  tray.Win_SysTrayOwnerControl(&a);
  tray.Win_SysTrayOwnerControl(&b);
  EXPECT_EQ(tray.Win_SysTrayOwnerControl(), &b);
  EXPECT_TRUE(script.shown().empty());
}

TEST(TrayAdds, SharedInstanceCarriesTheIcon) {
  Adds adds;
  adds.Win_SysTrayToolTip("abc");
  // Blank, three letters, blank and NUL make the six characters compared.
  EXPECT_EQ(adds.Win_SysTrayToolTip().substr(0, 6), std::string(" abc ") + '\0');
}

}  // namespace
