#pragma once
// AddsSystem: the members of the utility class for shell registrations, application log, wave sounds, data-source settings.
#include <string>

class AddsSystem {
 public:
};
