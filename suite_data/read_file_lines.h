#pragma once
// The lines of a text file, as the report programs read their summary list.
#include <string>
#include <string_view>
#include <vector>

namespace ModOstrevo {

// The whole file cut at every CR LF, in file order.  A last line without
// CR LF counts; a final CR LF gives no empty last item, two give one.  An
// empty line between two lines stays an empty item.  A missing or
// unreadable file reads as empty (no items).  The windows get their pending
// events while the lines are cut (pump::Pacer).
std::vector<std::string> ReadFileLines(const std::string& FileName);

// A text cut into lines as ReadFileLines cuts a file's; the lines point
// into `text`.
std::vector<std::string_view> CutLines(std::string_view text);

}  // namespace ModOstrevo
