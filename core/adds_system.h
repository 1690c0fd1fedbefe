#pragma once
// AddsSystem: the members of the utility class for the application log,
// wave sounds and data-source settings.
#include <string>

class AddsSystem {
 public:
};
