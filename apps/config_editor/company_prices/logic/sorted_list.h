#pragma once
// The order of the editor's sorted lists: alphabetical without regard to
// case, accented vowels with their plain letter and "ñ" after "n", as the
// control room's Spanish desktops order a list; signs and digits before
// letters ("*" heads the service choices).
#include <string>
#include <string_view>
#include <vector>

namespace tessardo {

// < 0, 0 or > 0 as `a` sorts before, with or after `b`.  Texts that differ
// only in accents or case are told apart by their bytes, so the order is total.
int SortCompare(std::string_view a, std::string_view b);

// Where an added item takes its place: before the first item that sorts
// after it (an equal item stays before the new one).  A list whose order
// was broken by a changed item still gets a definite place.
size_t SortedInsertIndex(const std::vector<std::string>& items, std::string_view text);

}  // namespace tessardo
