#pragma once
// AddsVar: the members of the utility class for text fields, separated texts, collection sorting and search,
// API text buffers.
//
// Positions are 1-based character positions (one byte of Windows-1252 is one
// character).  Searches and comparisons are exact, by character code, unless a
// member says otherwise.  Positions and counts are kept wide, so a delimiter far
// into a long text (a whole file consumed line by line) is still found.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/text/var_collection.h"

class AddsVar {
 public:
  // --- Text fields and separated texts ---------------------------------------

  // Cuts the part before the first occurrence of `Delimiter` off `StartStrg`.
  // The result is the text before the delimiter followed by the delimiter's
  // first character, or the text before it alone when
  // `ResultWithOutDelimiter`; `StartStrg` keeps what follows the whole
  // delimiter.  Without an occurrence (or with an empty text or delimiter) the
  // result is empty and `StartStrg` is left as it was.
  static std::string Var_GetPart(std::string& StartStrg, const std::string& Delimiter,
                                 bool ResultWithOutDelimiter = false);

  // The field at 1-based `pPosition` of the line cut at every `pSeparator`.
  // Position 0 or below, or beyond the last field, gives an empty text.
  static std::string Var_GetFieldAt(const std::string& pLineText, long long pPosition,
                                    const std::string& pSeparator);

  // Text of the line before the first separator (the whole line without
  // one).  `pFieldName` selects nothing: no caller has ever given it a meaning.
  static std::string Var_GetFieldValue(const std::string& pLineText, const std::string& pFieldName,
                                       const std::string& pSeparator);

  // `sSource` with `sFrom` replaced by `sTo`, left to right; inserted text is
  // never searched again.  vType 0 to 3: every occurrence; 4 or negative:
  // nothing; 5 and above: only occurrence number vType - 4.
  static std::string Var_Translate(std::string sSource, std::string_view sFrom, std::string_view sTo,
                                   int vType = 0);

  static std::string Var_Reverse(const std::string& sSource);

  // Occurrences of `tmpStrToFind` in `TmpCadena`, counted from the left
  // without overlap.  An empty text to find counts 0.
  static long long Var_CountChar(const std::string& TmpCadena, const std::string& tmpStrToFind);

  // Brings the text to `LenString` characters: spaces added on the right, or
  // cut to its first characters.  A width of 0 or below leaves it unchanged.
  static std::string Var_StringNormalizedWithSpaces(const std::string& InputString, long long LenString);

  // Brings the text to `LenString` characters with the first character of
  // `CharToFill`, on the left when the flag is true, else on the right.  A
  // longer text keeps its first characters (flag true) or its last ones.
  // Throws AddsError (InvalidArgument) when fill is needed and `CharToFill`
  // is empty.
  static std::string Var_StringNormalizeLen(const std::string& InputString, long long LenString,
                                            const std::string& CharToFill,
                                            bool LeftSideIsTrue_RightSideIsFalse = false);

  // --- Collection sorting and search -------------------------------------------

  // 1-based position of the first item whose upper-cased text equals the
  // upper-cased key, or, with `Aproximated`, fits the pattern "*KEY*" (the key's
  // "*", "?", "#" and [lists] keep their pattern meaning).  -1 when none does.
  // Whole-text pattern test: "*" any run, "?" one character, "#" one
  // digit, "[list]" / "[!list]" one character in or out of the list (with
  // ranges "a-z"); exact comparison.  The search filters use it too.
  static bool Var_Like(const std::string& text, const std::string& pattern);

  static long long Collection_FindIdxKey(const VarCollection& col, const std::string& KeyToFind,
                                         bool Aproximated = false);

  // Shell sort in place, ascending.  nSort 0: the values' own order (numbers
  // before texts); 1: texts by character code; 2: texts without regard to
  // case; anything else compares nothing.  Every item that the sort writes
  // loses its key.
  static void Collection_Sort(VarCollection& col, int nSort);

  // --- Text buffers and addresses of the platform ------------------------------

  // The text before the first NUL; without a NUL, the text trimmed of spaces.
  static std::string Var_TrimNull(std::string StrIn);

  // The text without its last character (a buffer already cut just after its
  // terminator).  Throws AddsError (InvalidArgument) on an empty text.
  static std::string Var_StrZToStr(const std::string& s);

  // The zero-terminated narrow string of the platform at that address (UTF-8
  // here), as the suite's text; address 0 gives an empty text.
  static std::string Var_PointerToStringA(std::uintptr_t lpStringA);

  // The zero-terminated UTF-16 string at that address, as the suite's text
  // ("?" for what the code page cannot hold); address 0 gives an empty text.
  static std::string Var_PointerToStringW(std::uintptr_t lpStringW);

  // Address of the text's first character (its bytes, zero-terminated); valid
  // while the caller's text lives unchanged.
  static std::uintptr_t Var_StringToPointer(const std::string& sString);

  // Address of the object as a whole: the same whichever of its bases the
  // caller holds it by.  A shared pointer gives its object's address and its
  // use count is not touched.
  template <class T>
  static std::uintptr_t Var_ObjectToPointer(const T& Object) {
    if constexpr (std::is_polymorphic_v<T>)
      return reinterpret_cast<std::uintptr_t>(dynamic_cast<const void*>(&Object));
    else
      return reinterpret_cast<std::uintptr_t>(static_cast<const void*>(&Object));
  }
  template <class T>
  static std::uintptr_t Var_ObjectToPointer(const std::shared_ptr<T>& Object) {
    return Object ? Var_ObjectToPointer(*Object) : 0;
  }
};
