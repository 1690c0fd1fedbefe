/*
 * Orders Windows-1252 texts for display and finds the place of a new item in a list. Weight turns
 * a byte into a number, SortCompare walks two texts by these numbers, and SortedInsertIndex scans
 * a list with SortCompare. Length, a comparison without case and then the raw bytes settle what
 * the weights leave equal. Nothing is kept between calls.
 */
#include "apps/config_editor/company_prices/logic/sorted_list.h"

#include "core/base/win1252.h"

namespace tessardo {
namespace {

// Letters weigh above every other character; an accented vowel weighs as
// its plain letter, and "Ñ" right after "N".
int Weight(unsigned char c) {
  unsigned char u = win1252::ToUpper(c);
  switch (u) {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC4:
    case 0xC5:
      u = 'A';
      break;
    case 0xC7:
      u = 'C';
      break;
    case 0xC8:
    case 0xC9:
    case 0xCA:
    case 0xCB:
      u = 'E';
      break;
    case 0xCC:
    case 0xCD:
    case 0xCE:
    case 0xCF:
      u = 'I';
      break;
    case 0xD2:
    case 0xD3:
    case 0xD4:
    case 0xD5:
    case 0xD6:
      u = 'O';
      break;
    case 0xD9:
    case 0xDA:
    case 0xDB:
    case 0xDC:
      u = 'U';
      break;
    case 0xDD:
    case 0x9F:
      u = 'Y';
      break;
    case 0xD1:
      // Plain letters take the even weights, which leaves an odd one free behind each: N is 0x11A,
      // Ñ is 0x11B and O is 0x11C.
      return 0x100 + ('N' - 'A') * 2 + 1;
    default:
      break;
  }
  if (u >= 'A' && u <= 'Z') return 0x100 + (u - 'A') * 2;
  return u;
}

}  // namespace

int SortCompare(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int x = Weight(static_cast<unsigned char>(a[i]));
    int y = Weight(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // "Alfa" comes before "Alfa S.A.": all four shared characters weigh the same, so the shorter
  // text goes first.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (int c = win1252::CompareNoCase(a, b)) return c;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

size_t SortedInsertIndex(const std::vector<std::string>& items, std::string_view text) {
  size_t i = 0;
  while (i < items.size() && SortCompare(items[i], text) <= 0) ++i;
  return i;
}

}  // namespace tessardo
