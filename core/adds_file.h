#pragma once
// AddsFile: the members of the utility class for whole files and folder paths.
#include <string>

class AddsFile {
 public:
};
