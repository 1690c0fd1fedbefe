// The progress window, questions and error boxes of a file operation.
#include "ui_helpers/surfaces/file_operation_ui.h"

#include <QPointer>
#include <QProgressDialog>
#include <memory>

#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "core/files/shown_path.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace {

// Builds the callbacks through which a file operation reports its progress, asks its questions and
// shows its errors. They share one State on the heap, so the owner, the start time and the
// progress window live until the last copy of the callbacks is gone. Progress makes the window
// when the operation has run for a while and answers false once it is cancelled. Questions and
// errors go to message boxes and need no progress window. File_Operacion makes the set, passes it
// to AddsShell and holds it until that call returns.
constexpr pump::Millis kShowAfter = 500;

// UTF-8 text: it goes through win1252::FromUtf8 before it is shown.
struct Titles {
  const char* progress;
  const char* error;
};

Titles TitlesOf(int f) {
  switch (f) {
    case AddsShell::kMove:
      return {"Moviendo...", "Error al mover archivo o carpeta"};
    case AddsShell::kCopy:
      return {"Copiando...", "Error al copiar archivo o carpeta"};
    case AddsShell::kDelete:
      return {"Eliminando...", "Error al eliminar archivo o carpeta"};
    // Renaming shares this case with every code not named above.
    default:
      return {"Cambiando el nombre...", "Error al cambiar el nombre de archivo o carpeta"};
  }
}

struct State {
  QPointer<QWidget> owner;
  int func = 0;
  // The wait is counted from here, when the callbacks are made, and not from the first progress
  // report.
  pump::Millis start = pump::Now();
  QPointer<QProgressDialog> dialog;
  // The window is a child of the owner, which may destroy it first; the QPointer is null then and
  // the delete does nothing.
  ~State() { delete dialog.data(); }
};

bool Progress(State& st, const FileOperationProgress& p) {
  if (!st.dialog) {
    if (pump::Now() - st.start < kShowAfter) return true;
    st.dialog = new QProgressDialog(st.owner);
    st.dialog->setObjectName("File_Operacion");
    st.dialog->setWindowTitle(ui::Q(win1252::FromUtf8(TitlesOf(st.func).progress)));
    st.dialog->setCancelButtonText(QStringLiteral("Cancelar"));
    st.dialog->setWindowModality(Qt::WindowModal);
    st.dialog->setMinimumDuration(0);
    // Reaching 1000 would otherwise reset the window, hiding it and forgetting a cancel.
    st.dialog->setAutoClose(false);
    st.dialog->setAutoReset(false);
    st.dialog->setRange(0, 1000);
    st.dialog->show();
  }
  std::string label;
  if (!p.simple) {
    label = "De: " + ospath::ShownPath(p.source);
    if (!p.target.empty()) label += "\nA: " + ospath::ShownPath(p.target);
  }
  st.dialog->setLabelText(ui::Q(label));
  // Items are the measure when no byte total is known. With 3 of 4 GB done the value is 3 * 1000 /
  // 4 = 750; the product is made in 64 bits and only the result, in thousandths, becomes an int.
  const long long total = p.bytesTotal > 0 ? p.bytesTotal : static_cast<long long>(p.itemsTotal);
  const long long done = p.bytesTotal > 0 ? p.bytesDone : static_cast<long long>(p.itemsDone);
  st.dialog->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
  // A click on Cancel waits in the event queue, so the events run before the flag is read.
  pump::ProcessEvents();
  return !st.dialog->wasCanceled();
}

}  // namespace

namespace ui {

FileOperationUi FileOperationWindow(QWidget* owner, int pFuncion) {
  auto st = std::make_shared<State>();
  st->owner = owner;
  st->func = pFuncion;
  FileOperationUi r;
  r.progress = [st](const FileOperationProgress& p) { return Progress(*st, p); };
  r.confirm = [st](FileOperationQuestion q, const std::string& text) {
    const char* title = q == FileOperationQuestion::ReplaceFile    ? "Confirmar reemplazo de archivo"
                        : q == FileOperationQuestion::CreateFolder ? "Confirmar creación de carpeta"
                                                                   : "Confirmar eliminación";
    // A stray Enter never replaces or deletes a file: only the new folder
    // is made by it.
    const MsgResult enter = q == FileOperationQuestion::CreateFolder ? MsgResult::Yes : MsgResult::No;
    switch (MessageBox(st->owner, text, MsgButtons::YesNoCancel, MsgIcon::Question, win1252::FromUtf8(title),
                       enter)) {
      case MsgResult::Yes:
        return FileOperationAnswer::Yes;
      case MsgResult::No:
        return FileOperationAnswer::No;
      // Any other result of the box stops the operation.
      default:
        return FileOperationAnswer::Cancel;
    }
  };
  r.error = [st](const std::string& message) {
    MessageBox(st->owner, message, MsgButtons::Ok, MsgIcon::Critical,
               win1252::FromUtf8(TitlesOf(st->func).error));
  };
  return r;
}

}  // namespace ui

bool AddsFileUi::File_Operacion(QWidget* ParentWindow, int pFuncion, long pCaracteristicas,
                                std::string_view pFrom, std::string_view pTo) {
  const FileOperationUi ui = ui::FileOperationWindow(ParentWindow, pFuncion);
  return AddsShell::File_Operacion(pFuncion, pCaracteristicas, pFrom, pTo, ui);
}
