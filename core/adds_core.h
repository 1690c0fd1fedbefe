#pragma once
// AddsCore: the core part of the utility class Adds (text, dates, numbers,
// files, INI files, named settings, record files, conversions).  Each topic
// lives in its own part class; Adds (ui_helpers) derives from AddsCore and
// the window and communication parts, so a call reads Adds::Var_GetPart(...).
#include "core/adds_convert.h"
#include "core/adds_datetime.h"
#include "core/adds_file.h"
#include "core/adds_filedb.h"
#include "core/adds_geometry.h"
#include "core/adds_html.h"
#include "core/adds_ini.h"
#include "core/adds_shell.h"
#include "core/adds_system.h"
#include "core/adds_var.h"

class AddsCore : public AddsVar,
                 public AddsDateTime,
                 public AddsFile,
                 public AddsIni,
                 public AddsFileDB,
                 public AddsConvert,
                 public AddsHtml,
                 public AddsShell,
                 public AddsSystem,
                 public AddsGeometry {
 public:
  AddsCore() = default;
  virtual ~AddsCore() = default;
  AddsCore(const AddsCore&) = delete;
  AddsCore& operator=(const AddsCore&) = delete;

  // The program's shared instance, created on first use.  The window layer
  // installs a factory so that the shared instance is the full Adds.
  static AddsCore& Shared();
  static void SetSharedFactory(AddsCore* (*factory)());
};
