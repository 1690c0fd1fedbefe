#pragma once
// AddsIni: the members of the utility class for INI access, named settings, development mode.
#include <string>

class AddsIni {
 public:
};
