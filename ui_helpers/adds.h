#pragma once
// Adds: the utility class of the suite, assembled from its three parts.
// Each program uses one shared instance (Adds::Shared()); code in core and
// suite_data reaches the same object through AddsCore::Shared().
#include "comms/adds_comms.h"
#include "core/adds_core.h"
#include "ui_helpers/adds_ui.h"

class Adds : public AddsCore, public AddsUi, public AddsComms {
 public:
  // The file operation with or without an owner window.
  using AddsFileUi::File_Operacion;
  using AddsShell::File_Operacion;
  Adds() = default;
  ~Adds() override = default;

  // The program's shared instance, created on first use; the same object
  // as AddsCore::Shared().
  static Adds& Shared();

  // Call once at program start, after the QApplication is created: makes
  // AddsCore::Shared() create the full Adds, points the event pump of
  // core's waits at Qt's event processing, and gives every window of the
  // program the habits of the control room's desktops (Enter presses the
  // focused button; the wheel changes a list, date or number box only while
  // it has the focus; a window's Alt keys are its own and a free one types
  // nothing; a date box's calendar opens and closes by the drop-down keys;
  // a key that only changes a modifier or a lock is no key to any widget;
  // a box of a program shown inside another's window opens over that
  // window).  Shared() calls it as well.
  static void InstallShared();
};
