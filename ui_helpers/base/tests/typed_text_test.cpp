/*
 * Follows a typed text from ui::Typed up to the boxes that refuse it. The first tests look at the
 * conversion alone, the next at StoredOrRefused, and the last at a real input dialog that must
 * stay open after a refusal. A MessageScript stands in for the user at the warning boxes, so none
 * of them waits for a key.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QTimer>

#include "core/base/win1252.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/stored_text.h"
#include "ui_helpers/base/ui_text.h"

namespace {

QString U8(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(Typed, GivesTheCodePagesBytesOrTheFirstCharacterItCannotHold) {
  const struct {
    const char* why;
    QString typed;
    std::optional<std::string> text;  // Windows-1252
    // 0 where there is a text, otherwise the code point of the first character refused.
    char32_t unheld;
  } cases[] = {
      {"nothing", "", std::string(), 0},
      {"letters and signs of the code page", U8("€ñ1Aæ¢ ÿŠœ«»·"), W("€ñ1Aæ¢ ÿŠœ«»·"), 0},
      {"a literal ?", U8("Zona ?"), std::string("Zona ?"), 0},
      {"AltGr+l", U8("Zona ł"), std::nullopt, 0x142},
      {"AltGr+t", U8("Zona ŧ"), std::nullopt, 0x167},
      {"AltGr+h", U8("ħ"), std::nullopt, 0x127},
      {"AltGr+g", U8("ŋ"), std::nullopt, 0x14B},
      {"AltGr+Shift+l", U8("Łucja"), std::nullopt, 0x141},
      {"AltGr+Shift+h", U8("Ħugo"), std::nullopt, 0x126},
      {"a mix: the first one is named", U8("€ñł1Aŧæ¢"), std::nullopt, 0x142},
      {"a letter beyond the first 65536", U8("Zona \xF0\x9F\x98\x80"), std::nullopt, 0x1F600},
      {"a surrogate without its pair", QString(QChar(0xD83D)), std::nullopt, 0xFFFD},
      {"a blank that shows nothing", U8("Zona\u200B"), std::nullopt, 0x200B},
      {"n with a combining tilde reads as ñ", U8("Espan\u0303a"), W("España"), 0},
      {"a combining mark that makes no letter of the code page", U8("l\u0323"), std::nullopt, 0x1E37},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Typed composes the text before it looks at its characters. "n" with U+0303 becomes ñ and
    // fits, while "l" with U+0323 becomes the one letter U+1E37, so that number is reported and
    // not the mark's. A lone surrogate leaves toUcs4 as U+FFFD.
    const ui::TypedText t = ui::Typed(c.typed);
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(static_cast<unsigned>(t.unheld), static_cast<unsigned>(c.unheld));
  }
}

TEST(Typed, EveryByteOfTheCodePageComesBackAsItWas) {
  // Bytes 1 to 255 go out through Q and back through Typed. The positions that Windows-1252 leaves
  // undefined, 0x81 among them, must return too, so each needs a code point of its own.
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const ui::TypedText t = ui::Typed(ui::Q(byte));
    ASSERT_TRUE(t.text) << b;
    EXPECT_EQ(*t.text, byte) << b;
  }
}

TEST(StoredOrRefused, TellsWhichCharacterAndGivesNothing) {
  ui::MessageScript told;
  EXPECT_EQ(ui::StoredOrRefused(nullptr, U8("Zona ñ"), "No se puede guardar la zona"), W("Zona ñ"));
  EXPECT_TRUE(told.shown().empty());
  EXPECT_EQ(ui::StoredOrRefused(nullptr, U8("Zona ł"), "No se puede guardar la zona", "Agregar Zona"),
            std::nullopt);
  ASSERT_EQ(told.shown().size(), 1u);
  // The UTF-8 form is compared because ł has no Windows-1252 byte. The literal is split after \xA1
  // because a hex escape takes in each hex digit that follows, and the c of "cter" is one.
  EXPECT_EQ(told.shown()[0].utf8,
            "No se puede guardar la zona: tiene el car\xC3\xA1"
            "cter \"\xC5\x82\" (U+0142), que los archivos del sistema no pueden guardar. Corrija el texto y "
            "vuelva a intentarlo.");
  EXPECT_EQ(told.shown()[0].title, "Agregar Zona");
  EXPECT_EQ(told.shown()[0].icon, ui::MsgIcon::Warning);
}

// The real box: a refused answer leaves it up with what was typed; the
// answer mended, or the box cancelled, ends it.
TEST(InputBox, ARefusedAnswerKeepsTheBoxUpWithIt) {
  for (const bool mend : {true, false}) {
    SCOPED_TRACE(mend ? "mended" : "cancelled");
    ui::MessageScript told;
    QString afterRefusal;
    bool stillUp = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      d->setTextValue(U8("Łódź"));
      d->accept();
      // Read straight after accept(), before the mended text replaces the refused one or reject()
      // closes the box.
      stillUp = d->isVisible();
      afterRefusal = d->textValue();
      if (mend) {
        d->setTextValue(U8("Lódz"));
        d->accept();
      } else {
        d->reject();
      }
    });
    EXPECT_EQ(ui::InputBox(nullptr, "Ingrese el nombre de la zona a agregar:", "Agregar Zona"),
              mend ? W("Lódz") : "");
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(afterRefusal, U8("Łódź"));
    // One warning in both rounds: neither the mended answer nor the cancel adds another.
    ASSERT_EQ(told.shown().size(), 1u);
    // Ł and ź both lack a byte in the code page, and the message names the first, U+0141. The ó is
    // held, so the mended "Lódz" keeps it.
    EXPECT_NE(told.shown()[0].utf8.find("\"\xC5\x81\" (U+0141)"), std::string::npos) << told.shown()[0].utf8;
  }
}

}  // namespace
