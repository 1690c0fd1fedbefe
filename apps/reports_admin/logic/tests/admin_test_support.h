#pragma once
// Helpers of the administration program's tests.
#include <gtest/gtest.h>

#include <string>

#include "apps/reports_admin/logic/history_search.h"
#include "core/files/os_file.h"
#include "suite_data/service_file.h"
#include "test_support/file_bytes.h"

namespace pellamar {

// The service file of the day folder's entry listed as `name` (its suite
// name), as the history search under `historyFolder` finds it on that day:
// the one way a line of the service list knows its file.
inline ModOstrevo::FoundServiceFile FoundBySearch(const std::string& historyFolder, CivilDate day,
                                                  const std::string& name) {
  SearchFilters f;
  f.first = f.last = day;
  const SearchResult r = ScanHistory(historyFolder, f);
  for (const ModOstrevo::FoundServiceFile& file : r.files)
    if (file.Name() == name) return file;
  ADD_FAILURE() << "the search lists no file " << name;
  return {};
}

}  // namespace pellamar
