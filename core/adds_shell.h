#pragma once
// AddsShell: the members of the utility class for renaming, shell file
// operations, file versions, disk scans and volume information, and shell
// registrations.
#include <string>

class AddsShell {
 public:
};
