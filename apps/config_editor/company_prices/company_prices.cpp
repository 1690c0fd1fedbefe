/*
 * Drives one frame that keeps a list of companies and edits the price table of the selected one.
 * The list widget itself holds the company names: every change is made there first and then
 * written whole to the company file. Selecting a company or changing a service choice loads that
 * table into the price controls, and saving reads the controls back, checks them and hands them on
 * to the table file. Two pieces of state steer this: a lock, set when the company file could not
 * be read, which stops every write of the list, and a counter that silences the selection signals
 * while code changes the widgets. Empresas_Load has to run before anything can be chosen.
 */
#include "apps/config_editor/company_prices/company_prices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

#include "apps/config_editor/company_prices/logic/company_list.h"
#include "apps/config_editor/company_prices/logic/sorted_list.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/shown_path.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

using ui::Q;
using ui::S;

namespace tessardo {
namespace {

// Keeps the selection handlers still while the program changes the lists.
class Quiet {
 public:
  // A count rather than a flag, so that guards may nest: signals are heard again only when the
  // outermost one ends, on an early return too.
  explicit Quiet(int& n) : n_(n) { ++n_; }
  ~Quiet() { --n_; }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  // Refers to the owner's counter, so a guard must not outlive the object it silences.
  int& n_;
};

}  // namespace

// Being a child of the frame, the object is destroyed with it. The constructor only builds the
// controls; the lists stay empty until Empresas_Load.
CompanyPrices::CompanyPrices(QGroupBox* frame, CompanyPricesContext context)
    : QObject(frame), frame_(frame), context_(std::move(context)) {
  Build();
}

CompanyPrices::~CompanyPrices() = default;

void CompanyPrices::Tell(const std::string& text) {
  if (context_.tell) return context_.tell(text);
  ui::MessageBox(frame_->window(), text, ui::MsgButtons::Ok, ui::MsgIcon::Warning);
}

bool CompanyPrices::Ask(const std::string& question) {
  if (context_.confirm) return context_.confirm(question);
  // Its one question removes a company: a stray Enter keeps it.
  return ui::MessageBox(frame_->window(), question, ui::MsgButtons::YesNo, ui::MsgIcon::Question, "",
                        ui::MsgResult::No) == ui::MsgResult::Yes;
}

// Falls back on the window's own list widgets, found by object name at any depth. A list that is
// not found gives no items, which leaves "*" as the only entry of that choice.
std::vector<std::string> CompanyPrices::ServiceItems(bool initial) {
  const auto& source = initial ? context_.initialServices : context_.finalServices;
  if (source) return source();
  std::vector<std::string> items;
  auto* list = frame_->window()->findChild<QListWidget*>(initial ? "ServiciosIniciales" : "ServiciosFinales");
  if (list)
    for (int i = 0; i < list->count(); ++i) items.push_back(S(list->item(i)->text()));
  return items;
}

// Reads the names from the widget, in the order shown; no second copy is kept that could drift
// from it.
std::vector<std::string> CompanyPrices::CompanyNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < empresas_->count(); ++i) names.push_back(S(empresas_->item(i)->text()));
  return names;
}

// Returns the row the name landed on, which the caller needs in order to select it.
int CompanyPrices::InsertCompany(const std::string& name) {
  const int at = static_cast<int>(SortedInsertIndex(CompanyNames(), name));
  empresas_->insertItem(at, Q(name));
  return at;
}

// Leaves "*" at index 0, the sorted items from index 1 and no entry chosen. Callers hold a Quiet:
// Qt makes the first entry added to an empty combo box current, and that signal, with index 0,
// would pass for a user's choice.
void CompanyPrices::FillChoice(QComboBox* choice, const std::vector<std::string>& items) {
  choice->clear();
  std::vector<std::string> sorted;
  for (const std::string& item : items)
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(SortedInsertIndex(sorted, item)), item);
  choice->addItem(QStringLiteral("*"));  // any type, always the first entry
  for (const std::string& item : sorted) choice->addItem(Q(item));
  choice->setCurrentIndex(-1);
}

// The guard covers the whole load, the early return included. The list is cleared before the file
// is read, so a locked list shows empty instead of keeping stale names.
void CompanyPrices::Empresas_Load() {
  Quiet q(quiet_);
  FillChoice(servIniciales_, ServiceItems(true));
  FillChoice(servFinales_, ServiceItems(false));
  empresas_->clear();
  const CompanyFileRead read = ReadCompanies(context_.programFolder);
  // Set afresh at each load, so a later load that can read the file lifts the lock.
  locked_ = read.unreadable;
  if (locked_) {
    // Taking such a file for an empty one would replace every company with
    // the default one at the next save.
    Tell(W("No se pudo leer el archivo de empresas ") +
         ospath::ShownPath(CompanyFilePath(context_.programFolder)) +
         W(". La lista de empresas no se podrá modificar hasta que el archivo pueda leerse."));
    return;
  }
  for (const std::string& name : read.names) InsertCompany(name);
  // Reached for a missing file as well as for one without names: neither counts as unreadable, so
  // here the file is created or refilled.
  if (empresas_->count() == 0) {
    InsertCompany(kDefaultCompany);
    Empresas_Save();
  }
  empresas_->setCurrentRow(-1);
  empresas_->clearSelection();
}

// The lock is tested before anything is written, so handlers may also call this merely to have the
// reason told.
bool CompanyPrices::Empresas_Save() {
  const std::string file = CompanyFilePath(context_.programFolder);
  if (locked_) {
    Tell(W("El archivo de empresas ") + ospath::ShownPath(file) +
         W(" no pudo leerse: no se grabará sobre él."));
    return false;
  }
  switch (WriteCompanies(context_.programFolder, CompanyNames())) {
    case CompanySave::Saved:
      return true;
    case CompanySave::TooMany:
      Tell(W("La lista tiene más de ") + std::to_string(kMaxCompanies) +
           W(" empresas: el archivo de empresas no se grabó."));
      return false;
    case CompanySave::NotWritten:
      break;
  }
  Tell(W("No se pudo grabar el archivo de empresas ") + ospath::ShownPath(file) + ".");
  return false;
}

// True means the name is refused and the user has been told why, so callers just stop.
bool CompanyPrices::NameRefused(const std::string& name) {
  switch (CheckCompanyName(name)) {
    case CompanyName::Ok:
      return false;
    case CompanyName::Separator:
      Tell(W("El nombre de la empresa no puede contener los caracteres \"ô\" ni \"õ\"."));
      return true;
    case CompanyName::Control:
      Tell(W("El nombre de la empresa no puede contener caracteres de control."));
      return true;
  }
  // A result that none of the cases names counts as a refusal.
  return true;
}

void CompanyPrices::Empresas_Agregar_Click() {
  if (locked_) {
    Empresas_Save();  // tells why
    return;
  }
  // Tested before the name is asked for. With 500 companies one more still fits and takes code
  // "500"; with 501 the save would refuse the whole list.
  if (static_cast<size_t>(empresas_->count()) >= kMaxCompanies) {
    Tell(W("No se pueden agregar más de ") + std::to_string(kMaxCompanies) + W(" empresas."));
    return;
  }
  // A cancelled question and an empty answer both come back as "" and change nothing.
  const std::string name = context_.inputText ? context_.inputText("Nueva Empresa:", "") : "";
  if (name.empty() || NameRefused(name)) return;
  {
    // Selecting the new row would already run Empresas_Click through the signal; silenced here,
    // the table is loaded once, by the call below.
    Quiet q(quiet_);
    empresas_->setCurrentRow(InsertCompany(name));
  }
  Empresas_Click();  // the new company's table, as a click on it shows it
  Empresas_Save();
}

// Works in an order that can be taken back: first the table is copied, then the entry renamed,
// then the list saved. A refusal by the table step returns before the entry is touched.
void CompanyPrices::Empresas_Modificar_Click() {
  const int row = SelectedRow();
  if (row < 0) return;
  QListWidgetItem* item = empresas_->item(row);
  if (locked_) {
    Empresas_Save();
    return;
  }
  const std::string old = S(item->text());
  const std::string name =
      context_.inputText ? context_.inputText("Modificar Empresa (" + old + "):", old) : std::string();
  if (name.empty() || NameRefused(name)) return;
  // The new name gets a copy of the price table; the old name keeps its
  // own for the services already closed under it.
  const TableRename table = RenamePriceTable(context_.programFolder, old, name);
  if (table == TableRename::TargetExists) {
    Tell(W("Ya existe la tabla de precios ") +
         ospath::ShownPath(PriceTablePath(context_.programFolder, name)) +
         W(": el nombre de la empresa no se cambió, para no reemplazarla."));
    return;
  }
  if (table == TableRename::Failed) {
    Tell(W("No se pudo renombrar la tabla de precios ") +
         ospath::ShownPath(PriceTablePath(context_.programFolder, old)) +
         W(": el nombre de la empresa no se cambió."));
    return;
  }
  item->setText(Q(name));  // keeps its place until the list is loaded again
  if (!Empresas_Save()) {
    // The list on disk keeps the old name: so do the entry and its table.
    item->setText(Q(old));
    // The outcome is passed along so that only a file copied just now is removed; with Unchanged
    // there is nothing of this rename to delete.
    UndoRenamePriceTable(context_.programFolder, name, table);
  }
}

// Takes the company out of the list only; its price table file stays in the folder.
void CompanyPrices::Empresas_Quitar_Click() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (locked_) {
    Empresas_Save();
    return;
  }
  const std::string name = S(empresas_->item(row)->text());
  if (!Ask(W("Está seguro de eliminar la Empresa ") + name + "?")) return;
  {
    // Qt moves the current entry to a neighbour when the current one is taken out, which would
    // load that company's table. takeItem also hands over ownership, hence the delete.
    Quiet q(quiet_);
    delete empresas_->takeItem(row);
    empresas_->setCurrentRow(-1);
    empresas_->clearSelection();
  }
  Empresas_Save();
}

int CompanyPrices::SelectedRow() const {
  // The list takes a current entry without selecting it when the focus
  // comes to it by the keyboard; only a selected entry is the company.
  const QListWidgetItem* item = empresas_->currentItem();
  return item && item->isSelected() ? empresas_->currentRow() : -1;
}

void CompanyPrices::Empresas_Click() {
  const int row = SelectedRow();
  if (row < 0) return;
  const std::string company = S(empresas_->item(row)->text());
  Precios_Clear();
  {
    // Each choice that changes would otherwise load a table of its own. Index 0 is the "*" that
    // FillChoice puts first, matching the load below.
    Quiet q(quiet_);
    servIniciales_->setCurrentIndex(0);
    servFinales_->setCurrentIndex(0);
  }
  Precios_Load(company, "*", "*");
}

// Fills the three texts only when it returns true. Right after a load of the lists both choices
// stand at -1, so this is false until a company or a service is picked.
bool CompanyPrices::Selected(std::string& company, std::string& initial, std::string& final) const {
  const int row = SelectedRow();
  if (row < 0 || servIniciales_->currentIndex() < 0 || servFinales_->currentIndex() < 0) return false;
  company = S(empresas_->item(row)->text());
  initial = S(servIniciales_->currentText());
  final = S(servFinales_->currentText());
  return true;
}

// An incomplete selection clears the controls, so no prices stay on show that belong to another
// combination.
void CompanyPrices::ServiceChoice_Click() {
  std::string company, initial, final;
  if (Selected(company, initial, final)) {
    Precios_Load(company, initial, final);
  } else {
    Precios_Clear();
  }
}

void CompanyPrices::Empresas_ServIniciales_Click() { ServiceChoice_Click(); }
void CompanyPrices::Empresas_ServFinales_Click() { ServiceChoice_Click(); }

void CompanyPrices::Precios_Guardar_Click() {
  std::string company, initial, final;
  if (Selected(company, initial, final)) Precios_Save(company, initial, final);
}

// Reads the table from its file again, which drops whatever was typed since the last save.
void CompanyPrices::Precios_Restablecer_Click() { ServiceChoice_Click(); }

void CompanyPrices::Show(const PriceTable& table) {
  for (size_t i = 0; i < kPriceConcepts; ++i) {
    checks_[i]->setChecked(table.charged[i]);
    if (inside_[i]) inside_[i]->setText(Q(table.inside[i]));
    if (outside_[i]) outside_[i]->setText(Q(table.outside[i]));
  }
}

// The counterpart of Show. Texts are taken as typed; a concept without boxes leaves its two texts
// empty.
PriceTable CompanyPrices::Shown() const {
  PriceTable t;
  for (size_t i = 0; i < kPriceConcepts; ++i) {
    t.charged[i] = checks_[i]->isChecked();
    if (inside_[i]) t.inside[i] = S(inside_[i]->text());
    if (outside_[i]) t.outside[i] = S(outside_[i]->text());
  }
  return t;
}

void CompanyPrices::Precios_Clear() { Show(ClearedPrices()); }

void CompanyPrices::Precios_Load(const std::string& company, const std::string& initial,
                                 const std::string& final) {
  Show(prices_.Load(context_.programFolder, company, initial, final));
}

// Checks, then saves, and only after a failure works out which message fits. A successful save
// leaves the boxes as typed; the normalised amounts appear at the next load.
bool CompanyPrices::Precios_Save(const std::string& company, const std::string& initial,
                                 const std::string& final) {
  const PriceTable shown = Shown();
  // A price that does not read as an amount would be stored as 0 while the
  // box goes on showing what was typed: nothing is saved, and the box is
  // named and given the focus.
  if (const std::optional<PriceField> bad = FirstBadPrice(shown)) {
    // Captions may end in more than one colon: "Precio por Km.adicional::" is quoted as "Precio
    // por Km.adicional".
    std::string name = PriceConcepts()[bad->row].caption;
    while (!name.empty() && name.back() == ':') name.pop_back();
    QLineEdit* box = (bad->outside ? outside_ : inside_)[bad->row];
    Tell(W("El precio \"") + name + "\" (" + (bad->outside ? "Fuera" : "En area") +
         W(") no es un importe: \"") + (bad->outside ? shown.outside : shown.inside)[bad->row] +
         W("\". Escriba un número, como 12") + AddsCore::Win_LocaleDecimalSeparator() +
         W("5; la tabla de precios no se grabó."));
    box->setFocus();
    box->selectAll();
    return false;
  }
  if (prices_.Save(context_.programFolder, company, initial, final, shown)) return true;
  // An empty path means the name itself was refused; with a path, it was the file that could not
  // be written or read back.
  const std::string file = PriceTablePath(context_.programFolder, company);
  if (file.empty()) {
    Tell(W("El nombre de la empresa no sirve como nombre de archivo: la tabla de precios no se grabó."));
  } else {
    Tell(W("No se pudo grabar la tabla de precios ") + ospath::ShownPath(file) + ".");
  }
  return false;
}

}  // namespace tessardo
