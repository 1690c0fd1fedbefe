#pragma once
// AddsUi: the window part of the utility class Adds: system menu and about
// lines, window positions, the folder dialog and component registration,
// text, list and combo box helpers, starting, finding, embedding and ending
// programs, other programs' windows (X11) and system information.
//
// Forms and controls are Qt widgets.  A window handle is an X11 window id
// (0 for none); without an X server every lookup finds nothing.  Texts are
// Windows-1252 bytes, as everywhere in the suite.
#include "ui_helpers/browse/adds_browse.h"
#include "ui_helpers/controls/adds_control.h"
#include "ui_helpers/forms/adds_form.h"
#include "ui_helpers/forms/adds_shape.h"
#include "ui_helpers/grid/adds_grid.h"
#include "ui_helpers/process/adds_process.h"
#include "ui_helpers/sound/adds_sound.h"
#include "ui_helpers/surfaces/barcode_surface.h"
#include "ui_helpers/surfaces/file_operation_ui.h"
#include "ui_helpers/surfaces/rich_text_box.h"
#include "ui_helpers/system/adds_system_info.h"
#include "ui_helpers/tray/adds_tray.h"

// The parts are declared in their topics' headers and implemented there.
class AddsUi : public AddsTray,
               public AddsGrid,
               public AddsSound,
               public AddsShape,
               public AddsFileUi,
               public AddsForms,
               public AddsBrowse,
               public AddsControls,
               public AddsProcess,
               public AddsSystemInfo {
 public:
  using WindowHandle = AddsProcess::WindowHandle;

  AddsUi() = default;
  virtual ~AddsUi() = default;
  AddsUi(const AddsUi&) = delete;
  AddsUi& operator=(const AddsUi&) = delete;
};
