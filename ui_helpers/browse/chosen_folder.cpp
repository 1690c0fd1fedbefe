#include "ui_helpers/browse/chosen_folder.h"

#include <QDir>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/files/shown_path.h"
#include "ui_helpers/base/message_box.h"

namespace BrowseDialog {

std::string ChosenFolder(QWidget* owner, const QString& native) {
  const std::string path = QDir::cleanPath(native).toStdString();
  // A path the suite's text spells whole, and writes back as it stands, is
  // handed back as it was always written (the form stored files and callers
  // hold); only one it cannot spell so needs the remembered form.
  if (ospath::WrittenBack(path)) return ospath::FromNative(path);
  const std::string text = ospath::SuiteForm(path);
  if (ospath::NativeAsWritten(text) == path) return text;
  ui::MessageBox(owner,
                 W("No se puede usar la carpeta elegida: su nombre se escribe igual que el de otra carpeta "
                   "que el programa ya usa (") +
                     ospath::ShownNativePath(path) + ").",
                 ui::MsgButtons::Ok, ui::MsgIcon::Critical);
  return "";
}

}  // namespace BrowseDialog
