#pragma once
// The value of one spreadsheet cell as the report code hands it over: a
// number, a text (Windows-1252 bytes), nothing at all, or null.  The writer
// converts it to the kind of record asked for, and that conversion depends
// on what the value is (a number text is read in the user's locale), so the
// kind travels with the value.
#include <string>
#include <string_view>
#include <type_traits>

#include "core/datetime/currency.h"

class CellValue {
 public:
  enum class Kind { Empty, Null, Number, Text };

  CellValue() = default;
  template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) CellValue(T number)
      : kind_(Kind::Number), number_(static_cast<double>(number)) {}
  CellValue(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
  CellValue(std::string_view text) : kind_(Kind::Text), text_(text) {}
  CellValue(const char* text) : kind_(Kind::Text), text_(text) {}
  CellValue(bool) = delete;  // no report writes a flag; keep it from becoming 0 or 1 by accident

  static CellValue Null() {
    CellValue v;
    v.kind_ = Kind::Null;
    return v;
  }

  Kind kind() const { return kind_; }
  double number() const { return number_; }
  const std::string& text() const { return text_; }

 private:
  Kind kind_ = Kind::Empty;
  double number_ = 0;
  std::string text_;
};

// Conversions with the error codes of the writer: 0 on success, 13 when a
// text does not read as a number, 94 for null.
namespace cellvalue {

// A number: itself; a text read with the user's decimal and thousands
// separators (blanks around it, a sign and an exponent allowed); empty is 0.
int ToNumber(const CellValue& v, double& out);
// The reading of a text as ToNumber reads it: false when it is no number
// (an empty text among them).
bool ReadNumber(std::string_view text, double& out);
// ReadNumber of a text that is mostly an amount as the files keep it (see
// AddsDateTime::ReadPlainAmount): such an amount in the user's decimal form
// (`decimal`, "." or ",") is the number of its currency, had at once; both
// are the double nearest to its decimal value.  Any other text is read by
// ReadNumber.
bool ReadAmountNumber(std::string_view text, char decimal, double& out);
// ReadAmountNumber of a text of the user's decimal form that
// AddsDateTime::ReadPlainAmount reads as `amount`, for a reader that has
// read it so already.
bool PlainAmountNumber(std::string_view text, Currency amount, double& out);

// A text: itself; a number in the user's decimal form with up to 15
// significant digits; empty is "".
int ToText(const CellValue& v, std::string& out);

}  // namespace cellvalue
