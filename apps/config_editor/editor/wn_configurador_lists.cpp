// wnConfigurador: the list editors of the colours, the service types and
// the alternative destinations, and the choice of a folder.
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "apps/config_editor/company_prices/logic/company_list.h"
#include "apps/config_editor/editor/wn_configurador.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/stored_text.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/browse/browse_dialog.h"

namespace {

// The selected row, -1 when none (a current row that is not selected, as
// a list gets when it takes the focus, is no selection).
int Selected(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? list->currentRow() : -1;
}

void SelectNone(QListWidget* list) {
  // Both steps are needed: takeItem can leave a neighbour as the current row, and a second click
  // on remove would otherwise act on it.
  list->setCurrentRow(-1);
  list->clearSelection();
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// A stray Enter removes nothing.
bool AskRemove(QWidget* owner, const std::string& question) {
  return ui::MessageBox(owner, question, ui::MsgButtons::YesNo, ui::MsgIcon::Question, "Tessardo",
                        ui::MsgResult::No) == ui::MsgResult::Yes;
}

}  // namespace

// Returns true when the list must stay as it is. An empty or blank answer is dropped without a
// message, while a bad service name is first explained through Tell; a colour passes with any
// other text.
bool wnConfigurador::PlainRefused(const PlainList& p, const std::string& answer) {
  // An item of blanks only would be read back as the end of the list and
  // hide every item written after it.
  if (Blank(answer)) return true;
  // A service type names its price table's sections, which Pellamar finds
  // through a TAB-separated list of the file's section names.
  if (!p.servicios) return false;
  switch (tessardo::CheckServiceName(answer)) {
    case tessardo::ServiceName::Ok:
      return false;
    case tessardo::ServiceName::Control:
      Tell("El nombre del servicio no puede contener caracteres de control.");
      return true;
    case tessardo::ServiceName::ClosingBracket:
      Tell("El nombre del servicio no puede terminar en \"]\".");
      return true;
  }
  // Reached only by a result the switch does not name: it is refused, without a message.
  return true;
}

void wnConfigurador::PlainAdd(const PlainList& p) {
  const std::string answer = InputText(W(p.addPrompt), "");
  if (PlainRefused(p, answer)) return;
  p.list->setCurrentRow(AddSorted(p.list, answer));
  if (p.servicios) Empresas_Load();
}

void wnConfigurador::PlainModify(const PlainList& p) {
  const int row = Selected(p.list);
  if (row < 0) return;
  const std::string text = ui::S(p.list->item(row)->text());
  const std::string answer = InputText(W(p.modifyStem) + text + "):", text);
  if (PlainRefused(p, answer)) return;
  p.list->item(row)->setText(ui::Q(answer));
  if (p.servicios) Empresas_Load();
}

void wnConfigurador::PlainRemove(const PlainList& p) {
  const int row = Selected(p.list);
  if (row < 0) return;
  if (!AskRemove(this, W(p.removeStem) + ui::S(p.list->item(row)->text()) + "?")) return;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete p.list->takeItem(row);
  SelectNone(p.list);
  if (p.servicios) Empresas_Load();
}

// Defines the three click handlers of one list. The member's name is pasted in front of
// _Agregar_Click, _Modificar_Click and _Quitar_Click, and each click builds its PlainList afresh
// from the arguments, which must therefore follow the order of its fields.
#define PLAIN_LIST(member, add, modify, remove, servicios)                                                   \
  void wnConfigurador::member##_Agregar_Click() { PlainAdd({member, add, modify, remove, servicios}); }      \
  void wnConfigurador::member##_Modificar_Click() { PlainModify({member, add, modify, remove, servicios}); } \
  void wnConfigurador::member##_Quitar_Click() { PlainRemove({member, add, modify, remove, servicios}); }

PLAIN_LIST(Colores, "Nuevo Color:", "Modificar Color (", "Está seguro de eliminar el color ", false)
PLAIN_LIST(ServiciosIniciales, "Nuevo Servicio Inicial:", "Modificar Servicio Inicial (",
           "Está seguro de eliminar el Servicio Inicial ", true)
PLAIN_LIST(ServiciosFinales, "Nuevo Servicio Final:", "Modificar Servicio Final (",
           "Está seguro de eliminar el Servicio Final ", true)
#undef PLAIN_LIST

int wnConfigurador::AddDestination(QListWidget* list, const Destination& d) {
  const int row = AddSorted(list, d.name + "\t" + d.path);
  // The name is kept apart from the shown text because it may itself contain a TAB, which
  // DestinationOf could not tell from the separator.
  list->item(row)->setData(Qt::UserRole, ui::Q(d.name));
  return row;
}

// Text and kept name must change together: with an outdated name DestinationOf would fall back to
// splitting at the first TAB.
void wnConfigurador::SetDestination(QListWidgetItem* item, const Destination& d) {
  item->setText(ui::Q(d.name + "\t" + d.path));
  item->setData(Qt::UserRole, ui::Q(d.name));
}

wnConfigurador::Destination wnConfigurador::DestinationOf(const QListWidgetItem* item) {
  std::string text = ui::S(item->text());
  const QVariant kept = item->data(Qt::UserRole);
  if (kept.isValid()) {
    std::string name = ui::S(kept.toString());
    // The length test comes first, so text[name.size()] is inside the string. For the name "A\tB"
    // and the path "C:\X\" the text is "A\tB\tC:\X\": position 3 holds the separator and the path
    // starts at 4, where a split at the first TAB would give the name "A".
    if (text.size() > name.size() && text.compare(0, name.size(), name) == 0 && text[name.size()] == '\t')
      return {name, text.substr(name.size() + 1)};
  }
  // An item given its text alone: split at its first TAB.
  const std::string name = Adds::Var_GetPart(text, "\t", true);
  // Var_GetPart has cut the name and its TAB off text, which now holds the path alone.
  return {name, text};
}

// Fills the two boxes from the selected item, or empties them when there is none. Adding,
// modifying and removing end with this call, so the boxes follow the list.
void wnConfigurador::Destinos_Click() {
  const int row = Selected(Destinos);
  if (row < 0) {
    Destinos_Nombre->clear();
    Destinos_Ruta->clear();
    return;
  }
  const Destination d = DestinationOf(Destinos->item(row));
  Destinos_Nombre->setText(ui::Q(d.name));
  Destinos_Ruta->setText(ui::Q(d.path));
}

void wnConfigurador::Destinos_Agregar_Click() {
  const Destination d{ui::S(Destinos_Nombre->text()), ui::S(Destinos_Ruta->text())};
  // The tests stop at the first refusal, so a refused name is not followed by a message about the
  // folder. Blank boxes end the click silently.
  if (Blank(d.name) || Blank(d.path) || DestinationNameRefused() || FolderRefused(Destinos_Ruta->text()))
    return;
  Destinos->setCurrentRow(AddDestination(Destinos, d));
  Destinos_Click();
}

void wnConfigurador::Destinos_Modificar_Click() {
  const int row = Selected(Destinos);
  const Destination d{ui::S(Destinos_Nombre->text()), ui::S(Destinos_Ruta->text())};
  if (row < 0 || Blank(d.name) || Blank(d.path) || DestinationNameRefused()) return;
  // A path the item already held is kept as it was.
  if (d.path != DestinationOf(Destinos->item(row)).path && FolderRefused(Destinos_Ruta->text())) return;
  SetDestination(Destinos->item(row), d);
  Destinos_Click();
}

void wnConfigurador::Destinos_Quitar_Click() {
  const int row = Selected(Destinos);
  if (row < 0) return;
  if (!AskRemove(this, W("Está seguro de eliminar el Destino Alternativo ") +
                           ui::S(Destinos->item(row)->text()) + "?"))
    return;
  delete Destinos->takeItem(row);
  SelectNone(Destinos);
  Destinos_Click();
}

bool wnConfigurador::DestinationNameRefused() {
  return TypedRefused(Destinos_Nombre, Destinos_Nombre->text(), "No se puede guardar el destino alternativo");
}

bool wnConfigurador::TypedRefused(QWidget* box, const QString& typed, const std::string& refused) {
  return !ui::StoredOrRefusedIn(this, box, typed, refused, "Tessardo");
}

// Returns true, after telling the user, when a folder cannot be kept in the configuration. The
// typed characters must be storable first; then the native form must have no backslash left in it
// and pass Spelled.
bool wnConfigurador::FolderRefused(const QString& shown) {
  const std::string text = ui::S(shown);
  const std::string native = ospath::NativeAsWritten(text);
  if (!ui::Typed(shown).text) {
    ui::StoredOrRefused(this, shown, W("La carpeta elegida no puede guardarse en la configuración"),
                        "Tessardo");
    return true;
  }
  if (native.find('\\') == std::string::npos && ospath::Spelled(native)) return false;
  Tell(
      W("La carpeta elegida no puede guardarse en la configuración: su nombre tiene caracteres que "
        "el archivo de configuración no puede escribir. Elija o cree una carpeta cuyo nombre solo "
        "tenga letras, números y signos comunes."));
  return true;
}

void wnConfigurador::ChooseFolder(QLineEdit* target) {
  std::string path = BrowseDialog::BrowseForFolder(
      this, "Seleccione el directorio correspondiente:", ui::S(target->text()), 0);
  // An empty path leaves the box untouched; stopping here also keeps the back() call below off an
  // empty string.
  if (path.empty() || FolderRefused(ui::Q(path))) return;
  // The folder is stored as the suite writes folders: "\" separators and a
  // final "\".
  std::replace(path.begin(), path.end(), '/', '\\');
  // The separators are replaced first, so "C:/Datos/" is not given a second "\", while "C:/Datos"
  // becomes "C:\Datos\".
  if (path.back() != '\\') path += '\\';
  // When the folder has a network name, that name is stored; an empty answer keeps the path as
  // built above.
  const std::string unc = Adds::NET_GetUncName(path);
  if (!unc.empty()) path = unc;
  target->setText(ui::Q(path));
}

void wnConfigurador::Directorios_Browse_Click(int index) {
  if (index >= 0 && index < 4) ChooseFolder(Directorios[index]);
}

// Only the path box changes; the list takes the folder when Agregar or Modificar is clicked.
void wnConfigurador::Destinos_Browse_Click() { ChooseFolder(Destinos_Ruta); }
