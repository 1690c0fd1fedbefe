#pragma once
// The folder that a folder dialog hands back, as the suite text its caller
// goes on with.
#include <QString>
#include <string>

class QWidget;

namespace BrowseDialog {

// The suite form of the chosen folder (a native path): the remembered one,
// which leads back to that very folder in this process also where its
// name is beyond what Windows-1252 spells.  Where another folder whose
// name is spelled the same was given that form first (the program's own
// folder, say), the text would lead there: the user is told so, over
// `owner`, and the answer is "".
std::string ChosenFolder(QWidget* owner, const QString& native);

}  // namespace BrowseDialog
