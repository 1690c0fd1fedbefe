#pragma once
// The window side of core's file operations: the progress, questions and
// error boxes of one operation.
#include <QWidget>
#include <string_view>

#include "core/shell/adds_shell.h"

namespace ui {

// Progress window (after half a second), questions (Sí / No / Cancelar)
// and error boxes of one file operation (AddsShell::kMove ... kRename),
// all owned by `owner`.  The progress window closes when the last copy of
// the result is gone.
FileOperationUi FileOperationWindow(QWidget* owner, int pFuncion);

}  // namespace ui

// The file operation with the owner window's progress, questions and
// messages (core's AddsShell::File_Operacion does the work).
class AddsFileUi {
 public:
  static bool File_Operacion(QWidget* ParentWindow, int pFuncion, long pCaracteristicas,
                             std::string_view pFrom, std::string_view pTo);
};
