/*
 * Turns a typed text into the bytes to be stored, or into a warning box and no value. ui::Typed
 * decides, and the message is built from the first character that did not fit. The variant for a
 * form's box adds only the focus.
 */
#include "ui_helpers/base/stored_text.h"

#include <QWidget>

#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace ui {

QString NamedCharacter(char32_t c) {
  return QStringLiteral("el carácter \"") + CharacterText(c) + QStringLiteral("\" (") +
         QString::fromStdString(CharacterCode(c)) + QStringLiteral(")");
}

QString UnheldMessage(const std::string& refused, char32_t unheld) {
  return Q(refused) + QStringLiteral(": tiene ") + NamedCharacter(unheld) +
         QStringLiteral(
             ", que los archivos del sistema no pueden guardar. Corrija el texto y vuelva a "
             "intentarlo.");
}

std::optional<std::string> StoredOrRefused(QWidget* owner, const QString& typed, const std::string& refused,
                                           const std::string& title) {
  TypedText t = Typed(typed);
  if (!t.text) MessageBoxQ(owner, UnheldMessage(refused, t.unheld), MsgButtons::Ok, MsgIcon::Warning, title);
  // An empty typed text gives an optional that holds an empty string, so callers must test the
  // optional and not the string.
  return std::move(t.text);
}

std::optional<std::string> StoredOrRefusedIn(QWidget* owner, QWidget* box, const QString& typed,
                                             const std::string& refused, const std::string& title) {
  std::optional<std::string> held = StoredOrRefused(owner, typed, refused, title);
  if (!held) box->setFocus();
  return held;
}

}  // namespace ui
