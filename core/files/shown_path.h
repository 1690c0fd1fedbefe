#pragma once
// The one form in which a message shows the user a path.
#include <string>
#include <string_view>

namespace ospath {

// A path (a suite text: "C:\Ostrevo\Cias\x.xls", "\\PC1\Ostrevo\...", a
// POSIX path such as a program folder with "\" and a name added, or a
// relative one) as a message shows it: "\" separators throughout, "." and
// ".." taken out by the text, and a path of this machine written as the
// control room writes it: inside a drive of OSTREVO_DRIVES (the deepest
// one holding it) "C:\Ostrevo\Cias\x.xls", else inside a share of the
// share map "\\PC1\Ostrevo\x"; any other one absolute ("\srv\otro\x.xls").
// A final separator is kept.  A native path is given to ShownNativePath.
std::string ShownPath(std::string_view path);

// A native path of this machine (UTF-8, "/" separators; a relative one
// from the working folder) as ShownPath shows it, taken as it is: no name
// on the way is resolved again, and nothing is remembered of it.
std::string ShownNativePath(std::string_view nativePath);

}  // namespace ospath
