#pragma once
// AddsFileDB: the members of the utility class for record files.
#include <string>

class AddsFileDB {
 public:
};
