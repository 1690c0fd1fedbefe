#pragma once
// AddsVar: the members of the utility class for text fields, separated texts, collection sorting and search, API text buffers.
#include <string>

class AddsVar {
 public:
};
