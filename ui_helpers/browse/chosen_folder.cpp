#include "ui_helpers/browse/chosen_folder.h"

#include <QDir>

#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/files/shown_path.h"
#include "ui_helpers/base/message_box.h"

namespace BrowseDialog {

namespace {

// The text the chosen folder (a native path) is handed back as, or "" where
// that text would lead elsewhere.  A path the suite's text spells whole and
// writes back as it stands is handed back as it was always written (the
// form stored files and callers hold), and only where that text leads to
// it: a literal "?mega" beside the remembered "Ωmega" does not.  One the
// text cannot spell, or whose Windows-1252 bytes the text writes back as
// UTF-8, needs the remembered form, and gets it only where its text reaches
// no other entry yet (the program's own literal "?mega" beside a chosen
// "Ωmega") and where remembering it leaves every remembered text leading
// where it did (SuiteForm keeps the first).
std::string TextOf(const std::string& path) {
  if (ospath::WrittenBack(path)) {
    std::string text = ospath::FromNative(path);
    return ospath::Native(text) == path ? text : std::string();
  }
  std::string before = ospath::Native(ospath::SuiteText(path));
  while (before.size() > 1 && before.back() == '/') before.pop_back();
  if (!before.empty() && before != path && posix_io::Lstat(before).ok) return std::string();
  std::string text = ospath::SuiteForm(path);
  return ospath::NativeAsWritten(text) == path ? text : std::string();
}

}  // namespace

std::string ChosenFolder(QWidget* owner, const QString& native) {
  const std::string path = QDir::cleanPath(native).toStdString();
  std::string text = TextOf(path);
  if (!text.empty()) return text;
  ui::MessageBox(owner,
                 W("No se puede usar la carpeta elegida: su nombre se escribe igual que el de otra carpeta "
                   "que el programa ya usa (") +
                     ospath::ShownNativePath(path) + ").",
                 ui::MsgButtons::Ok, ui::MsgIcon::Critical);
  return "";
}

}  // namespace BrowseDialog
