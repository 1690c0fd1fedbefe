// Text fields and separated texts: cutting, field access, replacing,
// counting, reversing and fixed widths.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/base/adds_error.h"
#include "core/text/adds_var.h"

std::string AddsVar::Var_GetPart(std::string& StartStrg, const std::string& Delimiter,
                                 bool ResultWithOutDelimiter) {
  if (StartStrg.empty() || Delimiter.empty()) return std::string();
  const size_t at = StartStrg.find(Delimiter);
  if (at == std::string::npos) return std::string();
  // The part carries the delimiter's first character unless it is dropped.
  std::string part = StartStrg.substr(0, ResultWithOutDelimiter ? at : at + 1);
  StartStrg.erase(0, at + Delimiter.size());
  return part;
}

std::string AddsVar::Var_GetFieldAt(const std::string& pLineText, long long pPosition,
                                    const std::string& pSeparator) {
  if (pPosition <= 0) return std::string();
  if (pSeparator.empty()) return pPosition == 1 ? pLineText : std::string();
  const size_t sepLen = pSeparator.size();
  // s is the 0-based index of the separator before the field, npos before field 1.
  size_t s = std::string::npos;
  for (long long i = 1; i < pPosition; ++i) {
    // Each search starts one character after the previous separator's first
    // character, so the occurrences of a long separator may overlap.
    s = pLineText.find(pSeparator, s == std::string::npos ? 0 : s + 1);
    if (s == std::string::npos) return std::string();
  }
  size_t e = pLineText.find(pSeparator, s == std::string::npos ? 0 : s + 1);
  if (e == std::string::npos) e = pLineText.size();
  if (s == std::string::npos) return pLineText.substr(0, e);
  const size_t start = s + sepLen;
  if (e <= start) return std::string();  // overlapping separators: an empty field
  return pLineText.substr(start, e - start);
}

std::string AddsVar::Var_GetFieldValue(const std::string& pLineText, const std::string& /*pFieldName*/,
                                       const std::string& pSeparator) {
  if (pSeparator.empty()) return pLineText;
  return pLineText.substr(0, pLineText.find(pSeparator));
}

std::string AddsVar::Var_Translate(std::string sSource, std::string_view sFrom, std::string_view sTo,
                                   int vType) {
  if (sSource.empty() || sFrom.empty() || vType < 0 || vType == 4) return sSource;
  if (vType >= 5) {
    // Only the (vType - 4)-th occurrence, counted without overlap.
    long long wanted = static_cast<long long>(vType) - 4;
    size_t at = sSource.find(sFrom);
    while (at != std::string::npos && --wanted > 0) at = sSource.find(sFrom, at + sFrom.size());
    if (at != std::string::npos) sSource.replace(at, sFrom.size(), sTo);
    return sSource;
  }
  // Every occurrence; the scan resumes after the inserted text, so what was
  // just inserted is never searched again.
  size_t first = sSource.find(sFrom);
  if (first == std::string::npos) return sSource;  // nothing to replace: no copy
  if (sTo.size() <= sFrom.size()) {
    // Never longer: the text is rewritten in its own room, each piece moved
    // back over what was replaced before it.
    char* p = sSource.data();
    size_t put = first, from = first;
    for (size_t at = first; at != std::string::npos; at = sSource.find(sFrom, from)) {
      std::memmove(p + put, p + from, at - from);
      put += at - from;
      std::memcpy(p + put, sTo.data(), sTo.size());
      put += sTo.size();
      from = at + sFrom.size();
    }
    std::memmove(p + put, p + from, sSource.size() - from);
    sSource.resize(put + sSource.size() - from);
    return sSource;
  }
  std::string out;
  out.reserve(sSource.size());
  size_t from = 0;
  for (size_t at = first; at != std::string::npos; at = sSource.find(sFrom, from)) {
    out.append(sSource, from, at - from);
    out += sTo;
    from = at + sFrom.size();
  }
  out.append(sSource, from, std::string::npos);
  return out;
}

std::string AddsVar::Var_Reverse(const std::string& sSource) {
  return std::string(sSource.rbegin(), sSource.rend());
}

long long AddsVar::Var_CountChar(const std::string& TmpCadena, const std::string& tmpStrToFind) {
  // An empty text to find would match everywhere without advancing.
  if (tmpStrToFind.empty()) return 0;
  long long count = 0;
  for (size_t at = TmpCadena.find(tmpStrToFind); at != std::string::npos;
       at = TmpCadena.find(tmpStrToFind, at + tmpStrToFind.size()))
    ++count;
  return count;
}

std::string AddsVar::Var_StringNormalizedWithSpaces(const std::string& InputString, long long LenString) {
  if (LenString <= 0) return InputString;
  const size_t width = static_cast<size_t>(LenString);
  if (InputString.size() >= width) return InputString.substr(0, width);
  return InputString + std::string(width - InputString.size(), ' ');
}

std::string AddsVar::Var_StringNormalizeLen(const std::string& InputString, long long LenString,
                                            const std::string& CharToFill,
                                            bool LeftSideIsTrue_RightSideIsFalse) {
  if (LenString <= 0) return InputString;
  const size_t width = static_cast<size_t>(LenString);
  if (InputString.size() == width) return InputString;
  if (InputString.size() > width) {
    // The left-fill form keeps the left part although its fill goes left.
    return LeftSideIsTrue_RightSideIsFalse ? InputString.substr(0, width)
                                           : InputString.substr(InputString.size() - width);
  }
  if (CharToFill.empty())
    throw AddsError(AddsError::Kind::InvalidArgument, "Var_StringNormalizeLen: falta el relleno");
  const std::string fill(width - InputString.size(), CharToFill[0]);
  return LeftSideIsTrue_RightSideIsFalse ? fill + InputString : InputString + fill;
}
