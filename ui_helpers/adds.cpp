#include "ui_helpers/adds.h"

#include <QCoreApplication>
#include <stdexcept>

#include "core/base/event_pump.h"
#include "ui_helpers/input_rules/alt_keys_type_nothing.h"
#include "ui_helpers/input_rules/date_calendar_keys.h"
#include "ui_helpers/input_rules/enter_on_buttons.h"
#include "ui_helpers/input_rules/focus_back.h"
#include "ui_helpers/input_rules/lone_modifier_keys.h"
#include "ui_helpers/input_rules/own_window_keys.h"
#include "ui_helpers/input_rules/wheel_on_focus.h"
#include "ui_helpers/process/embedded_boxes.h"

namespace {

AddsCore* MakeShared() { return new Adds(); }

void PumpQt() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Installed before main, so that core code asking for the shared instance
// before any window code does still gets the full Adds.
const bool g_installed = [] {
  AddsCore::SetSharedFactory(&MakeShared);
  pump::SetEventPump(&PumpQt);
  return true;
}();

}  // namespace

void Adds::InstallShared() {
  AddsCore::SetSharedFactory(&MakeShared);
  pump::SetEventPump(&PumpQt);
  ui::UseEnterOnButtons();
  ui::UseFocusBackToOwner();
  ui::UseWheelOnlyWithFocus();
  ui::UseOwnWindowKeys();
  ui::UseAltKeysTypeNothing();
  ui::UseDateCalendarKeys();
  ui::CentreEmbeddedBoxes();
  // The application asks the filter installed last first: a key that only
  // changes a modifier or a lock is taken before any rule above, and
  // before any widget, sees it.
  ui::UseModifierAndLockKeysAsNoKeys();
}

Adds& Adds::Shared() {
  (void)g_installed;
  InstallShared();
  auto* adds = dynamic_cast<Adds*>(&AddsCore::Shared());
  if (!adds) throw std::logic_error("AddsCore::Shared() was created before the window layer was installed");
  return *adds;
}
