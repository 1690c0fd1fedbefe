#pragma once
// The lines of a text file, as the report programs read their summary list.
#include <string>
#include <string_view>
#include <vector>

#include "core/files/os_file.h"

namespace ModOstrevo {

// The whole file cut at every CR LF, in file order.  A last line without
// CR LF counts; a final CR LF gives no empty last item, two give one.  An
// empty line between two lines stays an empty item.  A missing or
// unreadable file reads as empty (no items).  The windows get their pending
// events while the lines are cut (pump::Pacer).  `form` tells whether the
// name is a suite path or a native one taken exactly as it is spelt.
std::vector<std::string> ReadFileLines(const std::string& FileName,
                                       osfile::PathForm form = osfile::PathForm::Suite);

// The lines of a text, kept as where each ends in it: a year's summary
// list is 55,000 lines, a number each.  Each line but the first begins
// right after the CR LF that ends the one before it.  The text must
// outlive the list and stay as it is.
class TextLines {
 public:
  TextLines() = default;
  // Room for lines of 64 bytes and more at once: a service line is longer,
  // and room never used costs no memory.
  explicit TextLines(std::string_view text) : text_(text) { ends_.reserve(text.size() / 64 + 1); }

  // A line from where the last one ended, after its CR LF, to `end`.
  void Add(size_t end) { ends_.push_back(end); }

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t i) const {
    const size_t begin = i == 0 ? 0 : ends_[i - 1] + 2;
    return text_.substr(begin, ends_[i] - begin);
  }
  std::string_view front() const { return (*this)[0]; }
  void clear() {
    ends_.clear();
    text_ = {};
  }

 private:
  std::string_view text_;
  std::vector<size_t> ends_;
};

// A text cut into lines as ReadFileLines cuts a file's.
TextLines CutLines(std::string_view text);

}  // namespace ModOstrevo
