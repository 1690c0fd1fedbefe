#pragma once
// The one fixture of ToCalvaro's sweeps through the X server: the program's
// window on a summary list of its firm's services, and its folder dialog.
#include "apps/report_generators/report_window/tests/report_on_x.h"
#include "apps/report_generators/to_calvaro/calvaro_window.h"

class CalvaroOnX : public ReportOnX<calvaro::wnPrincipal> {
 protected:
  CalvaroOnX() : ReportOnX("ToCalvaro", ".xls") {}
};
