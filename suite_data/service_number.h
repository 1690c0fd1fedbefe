#pragma once
// Service numbers: "yyyymmdd" and a three-digit counter of that day kept in
// Contadores.ini in the base folder.  "yyyymmdd998" is the placeholder of a
// service without a valid number yet, so the counter never hands out 998.
#include <string>
#include <string_view>

namespace ModOstrevo {

// Takes the next number of today and saves the counter, under a lock on
// Contadores.ini so that two programs or PCs never get the same number.
// An empty base folder is BaseFolder (the program folder when that is
// empty); a final "\" is added, in the caller's variable too.  Throws
// AddsError when no number can be taken: the stored counter is not a
// number, the file cannot be read or saved, or the day's numbers are
// used up (999 is the last one).
std::string NextServiceNumber(std::string& baseFolder);

}  // namespace ModOstrevo
