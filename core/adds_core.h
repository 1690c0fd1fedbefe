#pragma once
// AddsCore: the core part of the utility class Adds (text, dates, numbers,
// files, INI files, named settings, record files, conversions).  Each topic
// lives in its own part class; Adds (ui_helpers) derives from AddsCore and
// the window and communication parts, so a call reads Adds::Var_GetPart(...).
#include "core/convert/adds_convert.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/adds_file.h"
#include "core/files/adds_filedb.h"
#include "core/geometry/adds_geometry.h"
#include "core/html/adds_html.h"
#include "core/ini/adds_ini.h"
#include "core/shell/adds_shell.h"
#include "core/system/adds_system.h"
#include "core/text/adds_var.h"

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

  // --- Development mode -------------------------------------------------
  // True when exactly one entry named "indevelopment.txt" (a file or a
  // folder, any case) lies in the current folder, or when this instance's
  // flag is set.  Asked again on every call.
  bool Win_InDevelopment();
  // Sets this instance's flag; always true.
  bool Win_SetInDevelopment();
  bool InDevelopmentFlag = false;
};
