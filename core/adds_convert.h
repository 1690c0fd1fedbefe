#pragma once
// AddsConvert: the members of the utility class for control-character names, pager text, script table, number and colour conversions, ciphers, Base64.
#include <string>

class AddsConvert {
 public:
};
