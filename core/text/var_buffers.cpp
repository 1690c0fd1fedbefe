// Text buffers and addresses handed over by the platform's functions.
#include <cstring>
#include <string>

#include "core/base/adds_error.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/text/adds_var.h"

std::string AddsVar::Var_TrimNull(std::string StrIn) {
  const size_t nul = StrIn.find('\0');
  if (nul != std::string::npos) {
    StrIn.resize(nul);  // what precedes the terminator stays as it is, spaces included
    return StrIn;
  }
  return tools::TrimBlanks(StrIn);
}

std::string AddsVar::Var_StrZToStr(const std::string& s) {
  if (s.empty()) throw AddsError(AddsError::Kind::InvalidArgument, "Var_StrZToStr: texto vacio");
  return s.substr(0, s.size() - 1);
}

std::string AddsVar::Var_PointerToStringA(std::uintptr_t lpStringA) {
  if (lpStringA == 0) return std::string();
  const char* p = reinterpret_cast<const char*>(lpStringA);
  // The platform's narrow strings are UTF-8; the suite's texts are Windows-1252.
  return win1252::FromUtf8(std::string_view(p, std::strlen(p)));
}

std::string AddsVar::Var_PointerToStringW(std::uintptr_t lpStringW) {
  if (lpStringW == 0) return std::string();
  const char16_t* p = reinterpret_cast<const char16_t*>(lpStringW);
  std::string out;
  for (; *p != 0; ++p) {
    char32_t cp = *p;
    if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    const int c = win1252::FromCodePoint(cp);
    out.push_back(c < 0 ? '?' : static_cast<char>(c));
  }
  return out;
}

std::uintptr_t AddsVar::Var_StringToPointer(const std::string& sString) {
  return reinterpret_cast<std::uintptr_t>(sString.c_str());
}
