#pragma once
// AddsHtml: the members of the utility class for rich text to HTML, the
// HTML page frame and keyword highlighting in a rich-text box.
#include <cstdint>
#include <optional>
#include <string>

// What the highlighting needs of a rich-text box; the window layer
// implements it over its rich-text control.  Positions count characters
// from 0.
class RichTextBox {
 public:
  virtual ~RichTextBox() = default;
  virtual std::string TextRTF() const = 0;
  virtual void SetTextRTF(const std::string& rtf) = 0;
  virtual std::string Text() const = 0;
  virtual long SelStart() const = 0;
  virtual void SetSelStart(long start) = 0;
  virtual long SelLength() const = 0;
  virtual void SetSelLength(long length) = 0;
  virtual void SetSelItalic(bool on) = 0;
  virtual void SetSelBold(bool on) = 0;
  virtual void SetSelUnderline(bool on) = 0;
  virtual void SetSelColor(int32_t colour) = 0;
  // Position of the first match at or after `start`, or -1.
  virtual long Find(const std::string& text, long start) = 0;
};

class AddsHtml {
 public:
  // Rich text as the rich-text box writes it, to HTML 3.2 (options "+H",
  // "+G", "+T""title"""). Throws AddsError on an escape or table it cannot
  // read.
  static std::string Var_RTF2HTML(const std::string& strRTF, const std::string& strOptions);

  static std::string html_GenericStart(const std::string& pTitulo,
                                       const std::optional<std::string>& FontColor = std::nullopt,
                                       const std::optional<std::string>& BackColor = std::nullopt,
                                       const std::optional<std::string>& LinkColor = std::nullopt);
  static std::string html_GenericEnd();

  static void RichTextBox_ResaltarPalabrasClave(RichTextBox& box, RichTextBox& temporal,
                                                const std::string& CharStartTag,
                                                const std::string& CharEndTag, bool SelectedItalic = false,
                                                bool SelectedBold = false, bool SelectedUnderline = false,
                                                int32_t SelectedColor = 0, int32_t NoSelectedColor = 0);
};
