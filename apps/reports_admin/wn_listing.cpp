/*
 * Turns the services found by the main window's last search into a listing that can be saved,
 * printed or exported. Composing records each piece twice: on a hidden document, whose plain text
 * is printed, and in a list of pieces, from which the rich-text file is made. Saving and printing
 * both compose anew first, so callers need not. The text export bypasses both records and works
 * straight from the window's service lines. A printer picked in the list takes effect once
 * SeleccionarImpresora runs, so that call comes before printing.
 */
#include "apps/reports_admin/wn_listing.h"

#include <QComboBox>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "apps/reports_admin/wn_principal_list.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/shown_path.h"
#include "suite_data/suite_config.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

using ui::Q;
using ui::S;

ListadoEventos::ListadoEventos(wnPrincipalList* main)
    : QObject(main),
      main_(main),
      surface_(std::make_unique<QTextDocument>()),
      printer_(std::make_unique<QPrinter>()),
      printers_(std::make_unique<QComboBox>()) {
  for (const QString& name : QPrinterInfo::availablePrinterNames()) printers_->addItem(name);
  // An empty combo box selects the first item it takes; undoing that keeps SeleccionarImpresora
  // from changing the printer until a name is picked.
  printers_->setCurrentIndex(-1);
  // A file name the suite's texts cannot spell is refused in the box, never
  // written under its "?" form.
  ask_ = [this](const std::string& prompt, const std::string& title, const std::string& offered) {
    return ui::InputBox(main_, prompt, title, offered);
  };
}

// Defined here because the unique_ptr members need their Qt types complete, and the header only
// forward-declares them.
ListadoEventos::~ListadoEventos() = default;

std::string ListadoEventos::Text() const { return S(surface_->toPlainText()); }

pellamar::ListingCriteria ListadoEventos::Criteria() const {
  pellamar::ListingCriteria c;
  // Before a search there is no header, and the criteria keep their defaults.
  if (const auto& s = main_->LastSearch()) {
    c.first = DateTime::FromParts(s->first.year, s->first.month, s->first.day);
    c.last = DateTime::FromParts(s->last.year, s->last.month, s->last.day);
    c.company = s->company;
    c.plate = s->plate;
    c.mobile = s->mobile;
  }
  return c;
}

// Appends at the end without closing the line: a line break must come within the text. Alignment 1
// is right, 2 is centred, any other value left.
void ListadoEventos::LineaAImprimir(const std::string& LineaTexto, bool TextoBold, bool TextoItalic,
                                    bool TextoUnderline, int TextoAlignment, bool TextoBullet, int TextoSize,
                                    const std::string& TextoFont) {
  QTextCursor cursor(surface_.get());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat f;
  f.setFontFamilies({Q(TextoFont)});
  f.setFontPointSize(TextoSize);
  f.setFontWeight(TextoBold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(TextoItalic);
  f.setFontUnderline(TextoUnderline);
  QTextBlockFormat b = cursor.blockFormat();
  b.setAlignment(TextoAlignment == 1   ? Qt::AlignRight
                 : TextoAlignment == 2 ? Qt::AlignHCenter
                                       : Qt::AlignLeft);
  cursor.setBlockFormat(b);
  // A block that continues a bulleted one already belongs to its list and does not start another.
  if (TextoBullet && !cursor.currentList()) cursor.createList(QTextListFormat::ListDisc);
  std::string text = LineaTexto;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.replace(at, 2, "\n");
  cursor.insertText(Q(text), f);
  // The piece keeps the text as given, CR LF pairs included; only the surface gets the bare line
  // feeds.
  pieces_.push_back({LineaTexto, TextoBold, TextoItalic, TextoUnderline, TextoAlignment, TextoBullet,
                     TextoSize, TextoFont});
}

void ListadoEventos::GenerarListadoEventos() {
  surface_->clear();
  pieces_.clear();
  for (const pellamar::ListingPiece& p :
       pellamar::ComposeListing(Criteria(), main_->ListServicio, DateTime::Now()))
    LineaAImprimir(p.text, p.bold, p.italic, p.underline, p.alignment, p.bullet, p.size, p.font);
}

bool ListadoEventos::GuardarListadoRTF() {
  GenerarListadoEventos();
  const std::string name =
      ask_("Nombre del Fichero:", "Fichero de Listado", ModOstrevo::ProgramFolder() + "\\Listado.rtf");
  // An empty name writes nothing and still counts as success.
  if (name.empty()) return true;
  bool saved = false;
  AddsCore::File_SaveBinary(name, pellamar::ListingRtf(pieces_), saved);
  if (saved) return true;
  ui::MessageBox(main_, "No se pudo grabar el listado en " + ospath::ShownPath(name) + ".",
                 ui::MsgButtons::Ok, ui::MsgIcon::Critical);
  return false;
}

bool ListadoEventos::ImprimirListado() {
  GenerarListadoEventos();
  if (ui::MessageBox(main_, W("¿Confirma la impresión del listado?"), ui::MsgButtons::OkCancel,
                     ui::MsgIcon::None, W("Impresión"), ui::MsgResult::Ok) != ui::MsgResult::Ok)
    return false;
  // The rows are 176 characters wide: the page lies on its side.
  printer_->setPageOrientation(QPageLayout::Landscape);
  printer_->setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Millimeter);
  QTextDocument plain;
  QFont font("Courier New");
  font.setStyleHint(QFont::Monospace);
  // Courier New advances 0.6 of its size, here 4.2 points, so 176 characters take about 739
  // points; an upright A4 page is only 595 wide.
  font.setPointSize(7);
  plain.setDefaultFont(font);
  plain.setPlainText(surface_->toPlainText());
  plain.print(printer_.get());
  // print() returns nothing, so failure is read from the printer's state.
  if (printer_->printerState() == QPrinter::Error) {
    ui::MessageBox(main_, "No se pudo imprimir el listado.", ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    return false;
  }
  return true;
}

void ListadoEventos::SeleccionarImpresora() {
  if (printers_->currentIndex() > -1)
    printer_->setPrinterName(printers_->itemText(printers_->currentIndex()));
}

bool ListadoEventos::ExportarListadoTexto() {
  // With no found services this succeeds without asking for a name, whereas GuardarListadoRTF asks
  // even then.
  if (main_->ListServicio.empty()) return true;
  const std::string text = pellamar::ExportText(Criteria(), main_->ListServicio, DateTime::Now());
  const std::string name =
      ask_("Nombre del Fichero:", "Fichero de Listado", ModOstrevo::ProgramFolder() + "\\Listado.txt");
  if (name.empty()) return true;
  bool saved = false;
  AddsCore::File_SaveBinary(name, text, saved);
  // No message is shown here on a failed write; the caller has to act on the false.
  return saved;
}

std::vector<std::string> ListadoEventos::CopiarADiskette() {
  return pellamar::CopyToDiskette(ModOstrevo::ProgramFolder());
}
