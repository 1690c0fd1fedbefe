#pragma once
// wnSearchReportes, "Búsqueda": words looked for in the found services'
// lines, forward or backward from the last hit; the hit is selected and
// shown in the main window.  Modeless; hidden, never closed, between uses.
#include <QWidget>
#include <string>

#include "apps/reports_admin/logic/word_search.h"

class wnPrincipalList;
class QLineEdit;
class QRadioButton;

class wnSearchReportes : public QWidget {
  Q_OBJECT
 public:
  explicit wnSearchReportes(wnPrincipalList* main);

  void cmdBuscar_Click();
  void cmdBuscarSiguiente_Click() { BuscarCoincidencia(true); }
  void cmdBuscarAnterior_Click() { BuscarCoincidencia(false); }
  // A new search of the main window: the next search starts at the first line.
  void Restart() { search_.Restart(); }
  int LastHit() const { return search_.LastHit(); }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void BuscarCoincidencia(bool forward);

  wnPrincipalList* main_;
  pellamar::WordSearch search_;
  QLineEdit* texto_ = nullptr;
  QRadioButton* estilo_[2] = {};
  bool placed_ = false;
  // Its box is closing: the window's coming back is no user's.
  bool backFromBox_ = false;
};
