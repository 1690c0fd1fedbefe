// The window side of core's file operation, rich-text highlighting and
// barcode drawing, on real widgets (offscreen).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <fstream>
#include <functional>

#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "test_support/clocks.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/message_box_keys.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/surfaces/barcode_surface.h"
#include "ui_helpers/surfaces/file_operation_ui.h"
#include "ui_helpers/surfaces/rich_text_box.h"

namespace {

// Checks the window side of core's helpers through core's own calls, on real widgets and files in
// a temporary directory. Most file operation tests answer their boxes with a script that also
// records them, while one presses a key on real boxes. The progress test calls the callback
// directly under a fake clock. The rich-text tests compare formats, positions and RTF, and the
// barcode test looks at the label's pixels and the clipboard. Reading a file that cannot be read
// gives "?", which matches none of the expected contents.
std::string Read(const std::string& path) {
  std::string content;
  return osfile::ReadAll(path, content) == osfile::ReadStatus::Ok ? content : "?";
}

void Write(const std::string& path, const std::string& text) { WriteBytes(path, text); }

class FileOperationWindowTest : public TempDirTest {};

TEST_F(FileOperationWindowTest, QuestionsComeAsBoxesOfTheOwner) {
  QWidget owner;
  Write(Path("a.xls"), "nuevo");
  Write(Path("b.xls"), "viejo");
  // The order matters, as the cases share both files: No and Cancel must leave the old content,
  // and Yes, which replaces it, comes last.
  struct Case {
    ui::MsgResult answer;
    bool result;
    std::string content;
  } cases[] = {
      {ui::MsgResult::No, true, "viejo"},  // skipped counts as done
      {ui::MsgResult::Cancel, false, "viejo"},
      {ui::MsgResult::Yes, true, "nuevo"},
  };
  for (const auto& c : cases) {
    // A new script for each case, so that the count of boxes starts again at zero.
    ui::MessageScript script({c.answer});
    EXPECT_EQ(Adds::File_Operacion(&owner, AddsShell::kCopy, 0, Path("a.xls"), Path("b.xls")), c.result);
    EXPECT_EQ(Read(Path("b.xls")), c.content);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].buttons, ui::MsgButtons::YesNoCancel);
    EXPECT_EQ(script.shown()[0].title, "Confirmar reemplazo de archivo");
    // The default button is No although the scripted answer differs from case to case.
    EXPECT_EQ(script.shown()[0].defaultButton, ui::MsgResult::No);
  }
}

// On real boxes: a stray Enter never replaces or deletes a file; it makes
// the folder that a copy asks for.
TEST_F(FileOperationWindowTest, EnterKeepsWhatAQuestionWouldDestroy) {
  QWidget owner;
  owner.show();
  Write(Path("a.xls"), "nuevo");
  Write(Path("b.xls"), "viejo");
  // Run in this order on the same files: the deletion needs the b.xls that the refused replacement
  // left in place. The last case copies into a folder that does not exist yet, so its question is
  // about creating it.
  const struct {
    const char* title;
    std::function<bool()> run;
    ui::MsgResult enter;
    std::function<bool()> kept;
  } cases[] = {
      {"Confirmar reemplazo de archivo",
       [&] { return Adds::File_Operacion(&owner, AddsShell::kCopy, 0, Path("a.xls"), Path("b.xls")); },
       ui::MsgResult::No, [&] { return Read(Path("b.xls")) == "viejo"; }},
      {"Confirmar eliminación",
       [&] { return Adds::File_Operacion(&owner, AddsShell::kDelete, 0, Path("b.xls"), ""); },
       ui::MsgResult::No, [&] { return Read(Path("b.xls")) == "viejo"; }},
      {"Confirmar creación de carpeta",
       [&] { return Adds::File_Operacion(&owner, AddsShell::kCopy, 0, Path("a.xls"), Path("nueva/a.xls")); },
       ui::MsgResult::Yes, [&] { return Read(Path("nueva/a.xls")) == "nuevo"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The operation's own result is dropped here; the button pressed and the state of the files
    // are what count.
    const auto boxes = testing_support::KeyOnBoxesOf([&] { c.run(); });
    // Stops the test when there is no box, as the lines below read the first one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, win1252::FromUtf8(c.title));
    EXPECT_EQ(boxes[0].pressed, c.enter);
    EXPECT_TRUE(c.kept());
  }
}

TEST_F(FileOperationWindowTest, ErrorsComeInABoxTitledByTheOperation) {
  QWidget owner;
  // Needs no answers: the source file is missing, so the one box expected is an error with just an
  // Ok button.
  ui::MessageScript script;
  EXPECT_FALSE(Adds::File_Operacion(&owner, AddsShell::kMove, 0, Path("nada.xls"), Path("x")));
  ASSERT_EQ(script.shown().size(), 1u);
  EXPECT_EQ(script.shown()[0].icon, ui::MsgIcon::Critical);
  EXPECT_EQ(script.shown()[0].title, "Error al mover archivo o carpeta");
  EXPECT_NE(script.shown()[0].text.find("no se encuentra"), std::string::npos);
  // The flag that asks for no error boxes is honoured.
  EXPECT_FALSE(
      Adds::File_Operacion(&owner, AddsShell::kMove, AddsShell::kNoErrorUi, Path("nada.xls"), Path("x")));
  // Still the one box of the first call, so the second call added none.
  EXPECT_EQ(script.shown().size(), 1u);
  // Without an owner the core form still runs.
  EXPECT_FALSE(Adds::File_Operacion(AddsShell::kMove, 0, Path("nada.xls"), Path("x")));
}

TEST_F(FileOperationWindowTest, ProgressWindowShowsAfterAMomentAndCancels) {
  // Set up before the callbacks are made, because they take their start time at that moment.
  FakeClock clock;
  QWidget owner;
  {
    // Lives in an inner block so that the last copy of the callbacks goes at its end, and the
    // progress window with it.
    FileOperationUi ui = ui::FileOperationWindow(&owner, AddsShell::kCopy);
    FileOperationProgress p;
    p.source = W("C:\\Informes\\Ene.xls");
    p.target = "A:\\Ene.xls";
    // 3 of 4 parts give the value 750 expected below. In 32 bits both numbers would be 0.
    p.bytesDone = 3LL << 32;  // sizes beyond 32 bits
    p.bytesTotal = 4LL << 32;
    EXPECT_TRUE(ui.progress(p));
    EXPECT_EQ(owner.findChild<QProgressDialog*>("File_Operacion"), nullptr);  // a quick one shows nothing
    // Past the 500 ms wait, so the next report makes the window.
    clock.Set(600);
    EXPECT_TRUE(ui.progress(p));
    auto* dialog = owner.findChild<QProgressDialog*>("File_Operacion");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Copiando...");
    EXPECT_EQ(dialog->labelText(), "De: C:\\Informes\\Ene.xls\nA: A:\\Ene.xls");
    EXPECT_EQ(dialog->value(), 750);
    // A simple report leaves out the paths, and the label of the window already open must be
    // emptied.
    p.simple = true;
    EXPECT_TRUE(ui.progress(p));
    EXPECT_EQ(dialog->labelText(), "");
    // Cancelling leaves the window in place; the next report is what tells the operation to stop.
    dialog->cancel();
    EXPECT_FALSE(ui.progress(p));
  }
  // The window goes with the operation.
  EXPECT_EQ(owner.findChild<QProgressDialog*>("File_Operacion"), nullptr);
}

TEST(RichTextBoxOnTextEdit, HighlightsTheMarkedWords) {
  QTextEdit visible, temporal;
  visible.setPlainText("See [one] and [two].");
  ui::TextEditRichTextBox box(&visible), tmp(&temporal);
  // A selection away from the marked words, to see that highlighting puts it back.
  box.SetSelStart(2);
  box.SetSelLength(3);
  AddsHtml::RichTextBox_ResaltarPalabrasClave(box, tmp, "[", "]", false, true, false, 0x0000FF, 0);
  const std::string text = box.Text();
  ASSERT_EQ(text, "See [one] and [two].");
  auto formatAt = [&](int pos) {
    QTextCursor c(visible.document());
    // A cursor gives the format of the character before it, so the character at pos is asked for
    // from pos + 1.
    c.setPosition(pos + 1);
    return c.charFormat();
  };
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    // The brackets are highlighted with their words: "[one]" is at 4 to 8 and "[two]" at 14 to 18.
    const bool marked = (i >= 4 && i <= 8) || (i >= 14 && i <= 18);
    EXPECT_EQ(formatAt(i).fontWeight() >= QFont::Bold, marked) << i;
    // The colour passed as 0x0000FF must come out as red, its lowest byte being the red part.
    EXPECT_EQ(formatAt(i).foreground().color(), marked ? QColor(255, 0, 0) : QColor(0, 0, 0)) << i;
  }
  EXPECT_EQ(box.SelStart(), 2);
  EXPECT_EQ(box.SelLength(), 3);
  // A second run changes nothing, so the RTF stays the same.
  const std::string once = box.TextRTF();
  AddsHtml::RichTextBox_ResaltarPalabrasClave(box, tmp, "[", "]", false, true, false, 0x0000FF, 0);
  EXPECT_EQ(box.TextRTF(), once);
}

TEST(RichTextBoxOnTextEdit, RtfRoundTripAndTheHtmlConverterReadsIt) {
  QTextEdit a, b;
  // Holds what the writer has to escape: an accented letter, braces, a backslash and a tab. The
  // two line breaks in a row make an empty paragraph in the middle.
  a.setPlainText(ui::Q(W("Línea uno {x}\\\n\nTres\tfin")));
  ui::TextEditRichTextBox ra(&a), rb(&b);
  ra.SetSelStart(0);
  // The first word, "Línea", is five characters long, its accented letter counting as one.
  ra.SetSelLength(5);
  ra.SetSelItalic(true);
  ra.SetSelUnderline(true);
  const std::string rtf = ra.TextRTF();
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi", 0), 0u);
  EXPECT_NE(rtf.find("\\'ed"), std::string::npos);  // í as the code page's byte
  rb.SetTextRTF(rtf);
  EXPECT_EQ(rb.Text(), ra.Text());
  // Stricter than comparing the text, since the formats and the colour table must survive the
  // reading too.
  EXPECT_EQ(rb.TextRTF(), rtf);
  // The empty paragraph is kept, and the closing \par adds no fourth one.
  EXPECT_EQ(b.document()->blockCount(), 3);
  const std::string html = AddsHtml::Var_RTF2HTML(rtf, "");
  EXPECT_NE(html.find("<I>"), std::string::npos) << html;
  EXPECT_NE(html.find("<U>"), std::string::npos) << html;
  // Text that is no rich text shows as it is.
  rb.SetTextRTF("solo texto");
  EXPECT_EQ(rb.Text(), "solo texto");
  EXPECT_EQ(rb.Find("texto", 0), 5);
  // The word starts at 5, so a search from 6 is already past it.
  EXPECT_EQ(rb.Find("texto", 6), -1);
  EXPECT_EQ(rb.Find("x", -1), -1);
}

TEST(BarcodeOnLabel, DrawsBarsKeepsThePictureAndCopiesIt) {
  QLabel label;
  // Too narrow for the code, so the drawing has to widen the label.
  label.resize(100, 80);
  ui::LabelBarcodeSurface surface(&label);
  // Put there first, so that the empty text found at the end shows that the image replaced it.
  QGuiApplication::clipboard()->setText("antes");
  AddsGeometry::Var_DrawBarcode("ab1", surface);
  ASSERT_FALSE(label.pixmap().isNull());
  const QImage img = label.pixmap().toImage();
  EXPECT_GT(label.width(), 100);  // widened to the code's bars
  // The image covers the label's contents at the new width, not at the one it had before.
  EXPECT_EQ(img.width(), label.contentsRect().width());
  // Bars: black and white runs along a row through the bars' middle.
  int changes = 0;
  bool last = false;
  for (int x = 0; x < img.width(); ++x) {
    const bool black = img.pixelColor(x, 10) == QColor(0, 0, 0);
    // The first pixel has none before it to differ from.
    if (x > 0 && black != last) ++changes;
    last = black;
  }
  // A blank or solid picture would have next to no changes; this many need separate bars.
  EXPECT_GT(changes, 20);
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), img.size());
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  surface.Clear();
  EXPECT_TRUE(label.pixmap().isNull());
}

}  // namespace
