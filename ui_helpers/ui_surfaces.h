#pragma once
// The window side of three services that core describes without Qt: the
// progress, questions and error boxes of a file operation, a rich-text box
// over a QTextEdit, and a barcode's drawing surface over a QLabel.
#include <QLabel>
#include <QPointer>
#include <QTextEdit>
#include <string>
#include <string_view>

#include "core/geometry/adds_geometry.h"
#include "core/html/adds_html.h"
#include "core/shell/adds_shell.h"

namespace ui {

// Progress window (after half a second), questions (Sí / No / Cancelar)
// and error boxes of one file operation (AddsShell::kMove ... kRename),
// all owned by `owner`.  The progress window closes when the last copy of
// the result is gone.
FileOperationUi FileOperationWindow(QWidget* owner, int pFuncion);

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

// A barcode's surface over a label: drawing in pixels on the label's
// image, which becomes its picture and goes to the clipboard.  Its outer
// width is in twips, as a form measures its controls.
class LabelBarcodeSurface : public BarcodeSurface {
 public:
  explicit LabelBarcodeSurface(QLabel* label);
  void SetScaleToPixels() override {}
  void Clear() override;
  double InnerTop() const override { return 0; }
  double InnerLeft() const override { return 0; }
  double InnerWidth() const override;
  double InnerHeight() const override;
  double OuterWidth() const override;
  void SetOuterWidth(double containerUnits) override;
  double TextHeight(const std::string& text) const override;
  double TextWidth(const std::string& text) const override;
  void FillRect(double x1, double y1, double x2, double y2, int32_t colour) override;
  void PrintText(double x, double y, const std::string& text) override;
  void KeepImageAsPicture() override;
  void CopyImageToClipboard() override;
  const QImage& Image() const { return image_; }

 private:
  void Fit();
  QPointer<QLabel> label_;
  QImage image_;
};

}  // namespace ui

// The file operation with the owner window's progress, questions and
// messages (core's AddsShell::File_Operacion does the work).
class AddsFileUi {
 public:
  static bool File_Operacion(QWidget* ParentWindow, int pFuncion, long pCaracteristicas,
                             std::string_view pFrom, std::string_view pTo);
};
