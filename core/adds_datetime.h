#pragma once
// AddsDateTime: the members of the utility class for time stamps, money, locale separators, pauses and minute texts.
#include <string>

class AddsDateTime {
 public:
};
