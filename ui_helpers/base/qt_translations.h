#pragma once
// Qt's own texts (the buttons and labels of its dialogs: the folder dialog,
// the standard buttons, the context menus of text boxes) in Spanish, like
// every text of the programs, whatever the user's locale.

namespace ui {

// Installs Qt's Spanish translations on the application; every program's
// main calls it once the application exists.  False when they are not
// installed on this machine (Qt's texts then stay in English).
bool UseSpanishQtTexts();

}  // namespace ui
