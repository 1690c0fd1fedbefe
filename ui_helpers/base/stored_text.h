#pragma once
// A typed text that the suite's files cannot hold is refused, never kept
// in a lossy form: the message that names the character, and the one
// helper through which a form refuses it.
#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace ui {

// "el carácter "ł" (U+0142)": the character and its number, which names
// also one that shows nothing.
QString NamedCharacter(char32_t c);

// `refused` (Windows-1252, the words of what was not done: "No se puede
// guardar el nombre del perfil"), then why, naming the character.
QString UnheldMessage(const std::string& refused, char32_t unheld);

// The text to be stored (ui::Typed), or nothing once the user has been
// told, over `owner`, which character of it the suite cannot keep.  The
// caller then stores nothing and leaves the box as it is, for the user to
// mend.
std::optional<std::string> StoredOrRefused(QWidget* owner, const QString& typed, const std::string& refused,
                                           const std::string& title = "");

// The same for the text of one box of a form (`typed`: the box's text as
// the form reads it, trimmed, say): refused, the box gets the focus once
// the user has been told, to be mended there.
std::optional<std::string> StoredOrRefusedIn(QWidget* owner, QWidget* box, const QString& typed,
                                             const std::string& refused, const std::string& title = "");

}  // namespace ui
