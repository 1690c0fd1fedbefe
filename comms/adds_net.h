#pragma once
// AddsNet: the members of the utility class for HTTP, UDP, URL encoding,
// network names, shares and lists.
#include <string>

class AddsNet {
 public:
};
