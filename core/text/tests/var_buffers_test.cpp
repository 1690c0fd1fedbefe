/*
 * Pins how raw platform buffers become the suite's texts and how addresses are taken from texts
 * and objects. The tests call static members directly and share no state, so their order does not
 * matter. Strings go in as plain integers made with reinterpret_cast, and the local arrays behind
 * them must stay alive until the call returns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/base/adds_error.h"
#include "core/base/win1252.h"
#include "core/text/adds_var.h"

namespace {

using namespace std::string_literals;

TEST(VarTrimNull, CutsAtFirstNulOrTrimsSpaces) {
  // The s suffix keeps embedded NULs; without it "abc\0xyz" would shrink to "abc" before the call
  // and the cut would go untested.
  const std::pair<std::string, std::string> cases[] = {
      {"abc\0xyz"s, "abc"}, {"\0abc"s, ""}, {"  abc  ", "abc"}, {"ab \0"s, "ab "},
      {"  a\0 b"s, "  a"},  {"", ""},       {"    ", ""},       {"\tabc\t", "\tabc\t"},
      {"a\0\0\0"s, "a"},    {"\0"s, ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(AddsVar::Var_TrimNull(in), out) << in;
}

TEST(VarStrZToStr, DropsLastCharacter) {
  // Four characters go in and three come out; the next call shows that the last one is dropped
  // even when it is not a NUL.
  EXPECT_EQ(AddsVar::Var_StrZToStr("abc\0"s), "abc");
  EXPECT_EQ(AddsVar::Var_StrZToStr("abc"), "ab");
  EXPECT_EQ(AddsVar::Var_StrZToStr("a"), "");
  try {
    AddsVar::Var_StrZToStr("");
    FAIL() << "no error";
  } catch (const AddsError& e) {
    EXPECT_EQ(e.kind(), AddsError::Kind::InvalidArgument);
  }
}

TEST(VarPointerToString, ReadsNarrowStrings) {
  EXPECT_EQ(AddsVar::Var_PointerToStringA(0), "");
  const char empty[] = "";
  EXPECT_EQ(AddsVar::Var_PointerToStringA(reinterpret_cast<std::uintptr_t>(empty)), "");
  // Reading stops at the embedded NUL, so "oculto" must not appear.
  const char text[] = "proceso\0oculto";
  EXPECT_EQ(AddsVar::Var_PointerToStringA(reinterpret_cast<std::uintptr_t>(text)), "proceso");
  // The platform's accented letters arrive as the suite's own bytes.
  const char accented[] =
      "cami\xC3\xB3n Espa\xC3\xB1"
      "a";
  // The literal above is split before its final "a" because a hex escape swallows every hex digit
  // after it, and \xB1a would be one escape.
  EXPECT_EQ(AddsVar::Var_PointerToStringA(reinterpret_cast<std::uintptr_t>(accented)), W("camión España"));
}

TEST(VarPointerToString, ReadsWideStrings) {
  EXPECT_EQ(AddsVar::Var_PointerToStringW(0), "");
  const char16_t empty[] = u"";
  EXPECT_EQ(AddsVar::Var_PointerToStringW(reinterpret_cast<std::uintptr_t>(empty)), "");
  const char16_t text[] = u"Ñandú €5\0x";
  EXPECT_EQ(AddsVar::Var_PointerToStringW(reinterpret_cast<std::uintptr_t>(text)), W("Ñandú €5"));
  // What the code page cannot hold, a surrogate pair or a lone surrogate, is one "?".
  const char16_t other[] = {u'a', 0x4E2D, 0xD83D, 0xDE00, u'b', 0xDC00, u'c', 0};
  // 0xD83D and 0xDE00 join into one code point, 0x1F600, hence one "?" for two units; the lone
  // 0xDC00 gives its own.
  EXPECT_EQ(AddsVar::Var_PointerToStringW(reinterpret_cast<std::uintptr_t>(other)), "a??b?c");
}

TEST(VarStringToPointer, PointsAtTheTextsBytes) {
  const std::string text = W("año");
  const std::uintptr_t p = AddsVar::Var_StringToPointer(text);
  EXPECT_EQ(reinterpret_cast<const char*>(p), text.data());
  EXPECT_EQ(reinterpret_cast<const char*>(p)[text.size()], '\0');
}

struct Base1 {
  virtual ~Base1() = default;
  int a = 1;
};
struct Base2 {
  virtual ~Base2() = default;
  int b = 2;
};
struct Both : Base1, Base2 {};

TEST(VarObjectToPointer, SameAddressThroughEveryBase) {
  Both obj;
  const Base1& asFirst = obj;
  const Base2& asSecond = obj;
  // Guards the test itself: if the second base sat at the object's start, the checks below would
  // pass without any adjustment to the whole object.
  ASSERT_NE(static_cast<const void*>(&asSecond), static_cast<const void*>(&obj));
  const std::uintptr_t whole = AddsVar::Var_ObjectToPointer(obj);
  EXPECT_EQ(AddsVar::Var_ObjectToPointer(asFirst), whole);
  EXPECT_EQ(AddsVar::Var_ObjectToPointer(asSecond), whole);

  auto shared = std::make_shared<Both>();
  std::shared_ptr<Base2> viaBase = shared;
  const long uses = shared.use_count();
  // The stored pointer is to the Base2 part, yet the result must be the start of the Both object.
  EXPECT_EQ(AddsVar::Var_ObjectToPointer(viaBase), AddsVar::Var_ObjectToPointer(*shared));
  EXPECT_EQ(shared.use_count(), uses);
  EXPECT_EQ(AddsVar::Var_ObjectToPointer(std::shared_ptr<Both>()), 0u);

  int plain = 0;
  // An int is not polymorphic, so this takes the static_cast branch; dynamic_cast would not
  // compile for it.
  EXPECT_EQ(AddsVar::Var_ObjectToPointer(plain), reinterpret_cast<std::uintptr_t>(&plain));
}

}  // namespace
