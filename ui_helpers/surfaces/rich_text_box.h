#pragma once
// The window side of core's rich-text box: a QTextEdit.
#include <QPointer>
#include <QTextEdit>
#include <string>

#include "core/html/adds_html.h"

namespace ui {

// The rich-text box over a QTextEdit.  Its RTF is the layout the suite's
// rich-text boxes write (read back by AddsHtml::Var_RTF2HTML too): a font
// and a colour table, then from "\deflang" one line a paragraph, each
// ended by "\par".  Plain text counts one character per paragraph break
// ("\n").
class TextEditRichTextBox : public RichTextBox {
 public:
  explicit TextEditRichTextBox(QTextEdit* edit) : edit_(edit) {}
  std::string TextRTF() const override;
  void SetTextRTF(const std::string& rtf) override;
  std::string Text() const override;
  long SelStart() const override;
  void SetSelStart(long start) override;
  long SelLength() const override;
  void SetSelLength(long length) override;
  void SetSelItalic(bool on) override;
  void SetSelBold(bool on) override;
  void SetSelUnderline(bool on) override;
  void SetSelColor(int32_t colour) override;
  long Find(const std::string& text, long start) override;

 private:
  QPointer<QTextEdit> edit_;
};

}  // namespace ui
