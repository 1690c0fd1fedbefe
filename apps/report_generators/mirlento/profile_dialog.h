#pragma once
// Dialog "Selección de Campos": the profile names (kept sorted) and the 46
// field check boxes of the selected profile.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "apps/report_generators/mirlento/logic/report_fields.h"

class QCheckBox;
class QComboBox;
class QPushButton;

class Dialog : public QDialog {
  Q_OBJECT
 public:
  Dialog(mirlento::ReportProfiles& profiles, QWidget* owner);

  // The captions of the check boxes, in control order.
  std::vector<std::string> CheckCaptions() const;
  // The names of the list, in its (sorted) order.
  std::vector<std::string> Names() const;
  void SetNames(const std::vector<std::string>& names);

  QComboBox* ComboPerfil = nullptr;
  QPushButton* cmdAgregar = nullptr;
  QPushButton* cmdQuitar = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* cmdGrabar = nullptr;
  std::vector<QCheckBox*> CheckField;

  // Asks for a new profile's name; false when cancelled.  Tests replace it.
  std::function<bool(std::string& name)> AskName;

  void ComboPerfil_Click();
  void cmdAgregar_Click();
  void cmdQuitar_Click();
  void cmdGrabar_Click();

 protected:
  // The close box hides the dialog like "Ocultar", so the edited list is
  // stored and no stored profile is lost.
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void AddSorted(const std::string& name);
  mirlento::ReportProfiles& profiles_;
};
