#pragma once
// The controls of the editor's frame "Empresas y tablas de precios:": the
// company list Empresas with its three buttons, the two service choices of
// the price tables, the six price rows and their two buttons.  The window
// creates one CompanyPrices with its frame and a small context; the
// procedures keep their window's names (Empresas_Load, Precios_Save, ...).
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "apps/config_editor/company_prices/logic/price_table.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tessardo {

struct CompanyPricesContext {
  // The program folder in the suite's form, ending in "\".
  std::string programFolder;
  // The window's one-line question: the answer, or "" when cancelled.
  std::function<std::string(const std::string& prompt, const std::string& def)> inputText;
  // A Yes/No question ("Está seguro de eliminar ...?"); true for Yes.  When
  // not set, the program's message box asks it.
  std::function<bool(const std::string& question)> confirm;
  // Tells the user why the company list or a price table was not read or
  // written.  When not set, the program's message box shows it.
  std::function<void(const std::string& text)> tell;
  // The items of the service lists, first to last.  When not set, the lists
  // ServiciosIniciales and ServiciosFinales of the frame's window are read.
  std::function<std::vector<std::string>()> initialServices, finalServices;
};

class CompanyPrices : public QObject {
  Q_OBJECT
 public:
  // Builds the controls inside `frame`, at their places in twips.
  CompanyPrices(QGroupBox* frame, CompanyPricesContext context);
  ~CompanyPrices() override;

  void SetProgramFolder(const std::string& folder) { context_.programFolder = folder; }
  const std::string& ProgramFolder() const { return context_.programFolder; }

  // Rebuilds the two service choices and reads the company list; an empty
  // list gets "Particular" and is saved.  Nothing is selected afterwards;
  // the price controls keep what they show.
  void Empresas_Load();
  // Writes the list, in the order shown, to Empresas.dbs.  False (and the
  // user told why) when the file was not written.
  bool Empresas_Save();

  void Precios_Clear();
  void Precios_Load(const std::string& company, const std::string& initial, const std::string& final);
  bool Precios_Save(const std::string& company, const std::string& initial, const std::string& final);

  // Click handlers.
  void Empresas_Agregar_Click();
  void Empresas_Modificar_Click();
  void Empresas_Quitar_Click();
  void Empresas_Click();
  void Empresas_ServIniciales_Click();
  void Empresas_ServFinales_Click();
  void Precios_Guardar_Click();
  void Precios_Restablecer_Click();

  // The company list could not be read: it is shown empty and never saved.
  bool CompaniesLocked() const { return locked_; }
  PriceTableFile& Prices() { return prices_; }

 private:
  void Build();
  void Tell(const std::string& text);
  bool Ask(const std::string& question);
  std::vector<std::string> ServiceItems(bool initial);
  std::vector<std::string> CompanyNames() const;
  int InsertCompany(const std::string& name);
  // The selected entry's row, -1 when none.
  int SelectedRow() const;
  void FillChoice(QComboBox* choice, const std::vector<std::string>& items);
  bool NameRefused(const std::string& name);
  bool Selected(std::string& company, std::string& initial, std::string& final) const;
  void ServiceChoice_Click();
  void Show(const PriceTable& table);
  PriceTable Shown() const;

  QGroupBox* frame_;
  CompanyPricesContext context_;
  PriceTableFile prices_;
  bool locked_ = false;
  int quiet_ = 0;  // > 0 while the program refills or removes entries

  QListWidget* empresas_ = nullptr;
  QPushButton *agregar_ = nullptr, *modificar_ = nullptr, *quitar_ = nullptr;
  QComboBox *servIniciales_ = nullptr, *servFinales_ = nullptr;
  QPushButton *restablecer_ = nullptr, *guardar_ = nullptr;
  std::array<QCheckBox*, kPriceConcepts> checks_{};
  std::array<QLineEdit*, kPriceConcepts> inside_{}, outside_{};
};

}  // namespace tessardo
