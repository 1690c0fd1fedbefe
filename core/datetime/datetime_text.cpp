// Date and time texts in the user's locale ("25/12/2011 10:30:05").
#include <string>
#include <vector>

#include "core/base/adds_error.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/datetime/datetime_number.h"

namespace {

enum class Order { DMY, MDY, YMD };

struct Number {
  long long value = 0;
  size_t digits = 0;
};

class Scanner {
 public:
  explicit Scanner(const std::string& s) : s_(s) {}
  bool AtEnd() const { return i_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  void Skip() { ++i_; }
  size_t Pos() const { return i_; }
  void Seek(size_t p) { i_ = p; }
  void Blanks() {
    while (!AtEnd() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool ReadNumber(Number& n) {
    n = Number{};
    while (!AtEnd() && s_[i_] >= '0' && s_[i_] <= '9') {
      if (n.digits < 9) n.value = n.value * 10 + (s_[i_] - '0');
      ++n.digits;
      ++i_;
    }
    return n.digits > 0;
  }
  // Case-insensitive word at the current position.
  bool Word(const char* w) {
    size_t j = i_;
    for (const char* p = w; *p; ++p, ++j) {
      if (j >= s_.size() ||
          win1252::ToUpper(static_cast<unsigned char>(s_[j])) != static_cast<unsigned char>(*p))
        return false;
    }
    i_ = j;
    return true;
  }

 private:
  const std::string& s_;
  size_t i_ = 0;
};

bool ValidDate(long long y, long long m, long long d) {
  if (y >= 0 && y <= 29)
    y += 2000;
  else if (y >= 30 && y <= 99)
    y += 1900;
  if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool IsDateSeparator(char c, char localeSep) { return c == '/' || c == '-' || c == localeSep; }

// The date part; false when the text does not begin with one.
bool ReadDate(Scanner& sc, Order order, char localeSep, long long& y, long long& m, long long& d) {
  size_t start = sc.Pos();
  Number n[3];
  int count = 0;
  char sep = '\0';
  while (count < 3 && sc.ReadNumber(n[count])) {
    ++count;
    char c = sc.Peek();
    if (count == 3 || !IsDateSeparator(c, localeSep) || (sep && c != sep)) break;
    sep = c;
    sc.Skip();
  }
  if (count < 2 || !sep) {
    sc.Seek(start);
    return false;
  }
  if (count == 2) {
    // Day and month of the current year, or month and year.
    long long a = n[0].value, b = n[1].value;
    y = DateTime::Now().Split().year;
    if (n[1].digits >= 3) {
      y = b, m = a, d = 1;
      return ValidDate(y, m, d);
    }
    if (order == Order::MDY) std::swap(a, b);
    d = a, m = b;
    if (ValidDate(y, m, d)) return true;
    std::swap(d, m);
    return ValidDate(y, m, d);
  }
  if (n[0].digits >= 3 || order == Order::YMD) {
    y = n[0].value, m = n[1].value, d = n[2].value;
    return ValidDate(y, m, d);
  }
  y = n[2].value;
  long long a = n[0].value, b = n[1].value;
  if (order == Order::MDY) std::swap(a, b);
  d = a, m = b;
  if (ValidDate(y, m, d)) return true;
  std::swap(d, m);
  return ValidDate(y, m, d);
}

bool ReadTime(Scanner& sc, long long& seconds) {
  size_t start = sc.Pos();
  Number h, mi, s;
  if (!sc.ReadNumber(h) || sc.Peek() != ':') {
    sc.Seek(start);
    return false;
  }
  sc.Skip();
  if (!sc.ReadNumber(mi)) return false;
  if (sc.Peek() == ':') {
    sc.Skip();
    if (!sc.ReadNumber(s)) return false;
  }
  if (h.digits > 2 || mi.digits > 2 || s.digits > 2 || mi.value > 59 || s.value > 59) return false;
  sc.Blanks();
  long long hour = h.value;
  bool am = sc.Word("AM") || sc.Word("A.M.") || sc.Word("A. M.");
  bool pm = !am && (sc.Word("PM") || sc.Word("P.M.") || sc.Word("P. M."));
  if (am || pm) {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (pm ? 12 : 0);
  } else if (hour > 23) {
    return false;
  }
  seconds = hour * 3600 + mi.value * 60 + s.value;
  return true;
}

}  // namespace

bool AddsDateTime::Var_IsDate(const std::string& text, DateTime* value) {
  std::string order = Win_LocaleDateFormat();
  Order o = order.rfind("mm", 0) == 0 ? Order::MDY : order.rfind("yyyy", 0) == 0 ? Order::YMD : Order::DMY;
  std::string sep = Win_LocaleDateSeparator();
  char localeSep = sep.empty() ? '/' : sep[0];

  Scanner sc(text);
  sc.Blanks();
  long long y = 1899, m = 12, d = 30, seconds = 0;
  bool hasDate = ReadDate(sc, o, localeSep, y, m, d);
  if (hasDate) {
    if (sc.AtEnd()) goto done;
    if (sc.Peek() != ' ' && sc.Peek() != '\t') return false;
    sc.Blanks();
    if (sc.AtEnd()) goto done;
  }
  if (!ReadTime(sc, seconds)) return false;
  sc.Blanks();
  if (!sc.AtEnd()) return false;
done:
  if (value) {
    try {
      *value = DateTime::FromParts(y, m, d, 0, 0, seconds);
    } catch (const AddsError&) {
      return false;
    }
  }
  return true;
}
