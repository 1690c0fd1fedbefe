// Code 39 drawing: each character is five bars, narrow ("1", one module)
// or wide ("2", two modules), each after a narrow white module; a blank
// widens the space it stands in by one module.
#include <array>
#include <cmath>
#include <string>

#include "core/base/win1252.h"
#include "core/geometry/adds_geometry.h"

namespace {

struct Symbol {
  char c;
  const char* elements;  // bar, space, bar, ... bar: 'w' wide, 'n' narrow
};

constexpr Symbol kSymbols[] = {
    {'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'2', "nnwwnnnnw"}, {'3', "wnwwnnnnn"}, {'4', "nnnwwnnnw"},
    {'5', "wnnwwnnnn"}, {'6', "nnwwwnnnn"}, {'7', "nnnwnnwnw"}, {'8', "wnnwnnwnn"}, {'9', "nnwwnnwnn"},
    {'A', "wnnnnwnnw"}, {'B', "nnwnnwnnw"}, {'C', "wnwnnwnnn"}, {'D', "nnnnwwnnw"}, {'E', "wnnnwwnnn"},
    {'F', "nnwnwwnnn"}, {'G', "nnnnnwwnw"}, {'H', "wnnnnwwnn"}, {'I', "nnwnnwwnn"}, {'J', "nnnnwwwnn"},
    {'K', "wnnnnnnww"}, {'L', "nnwnnnnww"}, {'M', "wnwnnnnwn"}, {'N', "nnnnwnnww"}, {'O', "wnnnwnnwn"},
    {'P', "nnwnwnnwn"}, {'Q', "nnnnnnwww"}, {'R', "wnnnnnwwn"}, {'S', "nnwnnnwwn"}, {'T', "nnnnwnwwn"},
    {'U', "wwnnnnnnw"}, {'V', "nwwnnnnnw"}, {'W', "wwwnnnnnn"}, {'X', "nwnnwnnnw"}, {'Y', "wwnnwnnnn"},
    {'Z', "nwwnwnnnn"}, {'-', "nwnnnnwnw"}, {'.', "wwnnnnwnn"}, {' ', "nwwnnnwnn"}, {'$', "nwnwnwnnn"},
    {'/', "nwnwnnnwn"}, {'+', "nwnnnwnwn"}, {'%', "nnnwnwnwn"},
};
constexpr const char* kStartStop = "nwnnwnwnn";

// Even positions are bars and give a digit each; odd ones are spaces, written only when wide,
// because the drawing puts a narrow white before each bar anyway. 'A', "wnnnnwnnw", becomes "211
// 12".
std::string Pattern(const char* e) {
  std::string p;
  for (int i = 0; i < 9; ++i) {
    if (i % 2 == 0)
      p.push_back(e[i] == 'w' ? '2' : '1');
    else if (e[i] == 'w')
      p.push_back(' ');
  }
  return p;
}

// Indexed by character code up to 'Z' (90), with the start and stop marks at 1 and 2; other codes
// keep an empty pattern. Built once and never changed, so the pointers BarcodePattern returns stay
// valid.
const std::array<std::string, 91>& Table() {
  static const std::array<std::string, 91> table = [] {
    std::array<std::string, 91> t;
    t[1] = t[2] = Pattern(kStartStop);
    for (const auto& s : kSymbols) t[static_cast<unsigned char>(s.c)] = Pattern(s.elements);
    return t;
  }();
  return table;
}

constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 16777215;

}  // namespace

const char* AddsGeometry::BarcodePattern(int code) {
  if (code < 0 || code > 90) return "";
  return Table()[static_cast<size_t>(code)].c_str();
}

void AddsGeometry::Var_DrawBarcode(std::string bc_string, BarcodeSurface& box) {
  std::string t = win1252::Upper(bc_string);
  // Codes 1 and 2 frame the text with the start and stop patterns, while t stays unframed for the
  // printed caption.
  std::string s = std::string(1, '\x01') + t + std::string(1, '\x02');
  box.SetScaleToPixels();
  box.Clear();
  // Module width in pixels: an inner height of 100 gives 2.5, rounded to 2, and small heights
  // still get 1.
  double a = std::nearbyint(box.InnerHeight() / 40);
  if (a < 1) a = 1;
  double th = box.TextHeight(t), tw = box.TextWidth(t);
  double toContainer = box.InnerWidth() > 0 ? box.OuterWidth() / box.InnerWidth() : 1;
  // Provisional width, set before drawing: 16.5 modules per character against the 13 each pattern
  // takes. "AB" with a = 2 gets 4 * 16.5 * 2 = 132 pixels and uses 4 * 13 * 2 = 104.
  box.SetOuterWidth(static_cast<double>(s.size()) * 1.1 * 15 * a * toContainer);
  // The new width may change the ratio only through the container; the
  // inner scale stays in pixels.
  double top = box.InnerTop();
  double bottom = top + box.InnerHeight() - 1.5 * th;
  double x = box.InnerLeft();
  for (unsigned char c : s) {
    // Codes above 90 share the empty pattern of 0, so they draw no bars but still appear in the
    // caption.
    int code = c > 90 ? 0 : c;
    for (char sym : std::string(BarcodePattern(code))) {
      box.FillRect(x, top, x + a, bottom, kWhite);
      if (sym == ' ') {
        x += a;
      } else {
        double bar = sym == '2' ? 2 * a : a;
        box.FillRect(x + a, top, x + a + bar, bottom, kBlack);
        x += a + bar;
      }
    }
  }
  box.FillRect(x, top, x + a, bottom, kWhite);
  // Trims the surface to what was drawn plus a margin; the caption must come after it, as it is
  // centred on the new inner width.
  box.SetOuterWidth((x + 2 * a) * toContainer);
  box.PrintText((box.InnerWidth() - tw) / 2, bottom + 0.25 * th, t);
  box.KeepImageAsPicture();
  box.CopyImageToClipboard();
}
