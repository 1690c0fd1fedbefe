#pragma once
// AddsSerial: the members of the utility class for the serial line, the
// modem, the pager protocols, SMS blocks and the voice modem.
#include <string>

class AddsSerial {
 public:
};
