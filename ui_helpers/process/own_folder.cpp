/*
 * Finds the folder the running program works in, natively or in the suite's form. An empty answer
 * from either function means the message box has already been shown, so a caller only checks for
 * it and stops.
 */
#include "ui_helpers/process/own_folder.h"

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "ui_helpers/base/message_box.h"

namespace ui {

std::string OwnFolderOrRefuse() {
  std::string folder = ospath::ProgramFolder();
  if (folder.empty()) {
    MessageBox(
        nullptr,
        W("No se puede saber en qué carpeta está este programa: el sistema no da la ruta de su fichero. "
          "El programa se cerrará sin leer ni grabar nada."),
        MsgButtons::Ok, MsgIcon::Critical);
  }
  return folder;
}

std::string OwnSuiteFolderOrRefuse() {
  const std::string folder = OwnFolderOrRefuse();
  return folder.empty() ? std::string() : ospath::SuiteForm(folder);
}

}  // namespace ui
