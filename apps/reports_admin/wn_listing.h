#pragma once
// The listing of the main window's found services: composed on a hidden
// rich-text surface, saved as a rich-text file, printed, exported as TAB-
// separated text, and the program's files copied to the diskette.  No
// control of the window starts these; callers run them on the window.
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/reports_admin/logic/found_listing.h"

class wnPrincipalList;
class QPrinter;
class QTextDocument;
class QComboBox;

class ListadoEventos : public QObject {
  Q_OBJECT
 public:
  explicit ListadoEventos(wnPrincipalList* main);
  ~ListadoEventos() override;

  void GenerarListadoEventos();
  void LineaAImprimir(const std::string& LineaTexto, bool TextoBold, bool TextoItalic, bool TextoUnderline,
                      int TextoAlignment, bool TextoBullet, int TextoSize,
                      const std::string& TextoFont = "MS Sans Serif");
  // False when a named file could not be written (the user is told).
  bool GuardarListadoRTF();
  // False when cancelled or when the printout failed.
  bool ImprimirListado();
  void SeleccionarImpresora();
  bool ExportarListadoTexto();
  std::vector<std::string> CopiarADiskette();

  // The surface's plain text and the pieces composed on it.
  std::string Text() const;
  const std::vector<pellamar::ListingPiece>& Pieces() const { return pieces_; }
  QPrinter& Printer() { return *printer_; }
  // The printer names; the selected one is the printer SeleccionarImpresora takes.
  QComboBox& PrinterList() { return *printers_; }
  // Asks a file name: prompt, title and the offered name; "" for none.
  using NameAsker = std::function<std::string(const std::string&, const std::string&, const std::string&)>;
  void SetNameAsker(NameAsker ask) { ask_ = std::move(ask); }

 private:
  pellamar::ListingCriteria Criteria() const;

  wnPrincipalList* main_;
  std::unique_ptr<QTextDocument> surface_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QComboBox> printers_;
  std::vector<pellamar::ListingPiece> pieces_;
  NameAsker ask_;
};
