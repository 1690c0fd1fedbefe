#pragma once
// ServiceDisplayLine: one line of Pellamar's service list.  Nine fields,
// each followed by "|": company (15), the number's last five characters
// (5), plate (10), mobile (10), location (20), destination (15), final
// service type (20), each padded with blanks or cut to its width, then the
// service file's name and its day folder (both empty for a service read
// from a day file).
#include <string>
#include <string_view>

#include "suite_data/service_record.h"

namespace pellamar {

// Characters taken by the seven fixed fields and their separators.
inline constexpr size_t kDisplayFixedWidth = 102;

// A "|" of the destination is shown as "&&", as the service line carries
// it; one in any other shown field as the broken bar, so that no text a user
// typed into a service can move the file name and folder out of their place.
std::string ServiceDisplayLine(const ServiceRecord& r, std::string_view fileName, std::string_view folder);

struct DisplayFile {
  std::string file;    // field 8, untrimmed
  std::string folder;  // field 9
};
// Fields 8 and 9, read after the fixed fields; the folder is the last field,
// so a file name holding "|" still reads whole.
DisplayFile DisplayLineFile(std::string_view line);

}  // namespace pellamar
