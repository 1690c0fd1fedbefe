#pragma once
// The one fixture of ToDunesca's sweeps through the X server: the program's
// window on a summary list of its firm's services, and its folder dialog.
#include "apps/report_generators/report_window/tests/report_on_x.h"
#include "apps/report_generators/to_dunesca/dunesca_window.h"

class DunescaOnX : public ReportOnX<dunesca::wnPrincipal> {
 protected:
  DunescaOnX() : ReportOnX("ToDunesca", ".txt") {}
};
