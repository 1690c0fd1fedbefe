#pragma once
// AddsGeometry: the members of the utility class for coordinates, plane geometry, barcode drawing.
#include <string>

class AddsGeometry {
 public:
};
