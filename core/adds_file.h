#pragma once
// AddsFile: the members of the utility class for whole files, folder paths, renaming, shell file operations, disk scans.
#include <string>

class AddsFile {
 public:
};
