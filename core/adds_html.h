#pragma once
// AddsHtml: the members of the utility class for RTF to HTML conversion, HTML page frame and keyword highlighting.
#include <string>

class AddsHtml {
 public:
};
