#pragma once
// Service numbers: "yyyymmdd" and a three-digit counter of that day kept in
// Contadores.ini in the base folder.  "yyyymmdd998" is the placeholder of a
// service without a valid number yet, so the counter never hands out 998.
#include <string>
#include <string_view>

#include "core/files/os_file.h"

namespace ModOstrevo {

// Takes the next number of today and saves the counter, under a lock on
// Contadores.ini so that two programs or PCs never get the same number.
// An empty base folder is BaseFolder (the program folder when that is
// empty); a final "\" is added, in the caller's variable too.  Throws
// AddsError when no number can be taken: the stored counter is not a
// number, the file cannot be read or saved, or the day's numbers are
// used up (999 is the last one).
std::string NextServiceNumber(std::string& baseFolder);

// The counter of a base folder, held locked while the object lives, so that
// a caller can read a service's file again, take its number and store it
// under the one lock: two programs that read the same file with the
// placeholder then give it one number between them.
class ServiceCounter {
 public:
  // Resolves the base folder as NextServiceNumber does and waits for the
  // lock; throws AddsError when it cannot be taken.
  explicit ServiceCounter(std::string& baseFolder);
  // NextServiceNumber under the lock held.
  std::string Next();

 private:
  std::string path_;       // Contadores.ini, as the messages name it
  osfile::FileLock lock_;  // its file() is read and written
};

}  // namespace ModOstrevo
