#pragma once
// The folder that a folder dialog hands back, as the suite text its caller
// goes on with.
#include <QString>
#include <string>

class QWidget;

namespace BrowseDialog {

// The suite form of the chosen folder (a native path), which leads back to
// that very folder in this process also where its name is beyond what
// Windows-1252 spells, and whose choice changes where no other text leads.
// Where the text would lead elsewhere (to a folder whose name is spelled
// the same and that the program reaches or was given that form first, the
// program's own folder, say, or below it), the user is told so, over
// `owner`, and the answer is "".
std::string ChosenFolder(QWidget* owner, const QString& native);

}  // namespace BrowseDialog
