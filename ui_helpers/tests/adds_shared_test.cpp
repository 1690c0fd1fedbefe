/*
 * Checks that the core and window layers share one Adds object, and that the pump delivers Qt
 * events after InstallShared().
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "core/base/event_pump.h"
#include "ui_helpers/adds.h"

TEST(AddsShared, CoreAndWindowLayerReachTheSameInstance) {
  Adds& a = Adds::Shared();
  AddsCore& c = AddsCore::Shared();
  EXPECT_EQ(static_cast<AddsCore*>(&a), &c);
  EXPECT_EQ(&Adds::Shared(), &a);
  // State kept by the window part is the shared instance's state.
  a.AnotherApp_hWnd(1234);
  EXPECT_EQ(dynamic_cast<Adds&>(c).AnotherApp_hWnd(), 1234u);
  // The shared instance outlives this test, so its handle goes back to 0.
  a.AnotherApp_hWnd(0);
}

TEST(AddsShared, EventPumpServesQtEvents) {
  Adds::InstallShared();
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  // The bounded loop makes a pump that serves no Qt events fail the test, not hang it.
  for (int i = 0; i < 20 && !ran; ++i) pump::ProcessEvents();
  EXPECT_TRUE(ran);
}
