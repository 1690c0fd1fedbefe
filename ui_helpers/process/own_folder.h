#pragma once
// The running program's own folder, which every program of the suite works
// in: taken from the native path of its program file, never from a text
// or a Qt path that cannot hold every name a folder may have.
#include <string>

namespace ui {

// The program's own folder (native).  Where it cannot be known, tells the
// user so and answers "": the program ends instead of working in "/" or in
// the working folder.
std::string OwnFolderOrRefuse();

// The same in the suite's form (SuiteForm, which leads back to that very
// folder), without a final "\"; "" after the same message.
std::string OwnSuiteFolderOrRefuse();

}  // namespace ui
