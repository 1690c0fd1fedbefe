// wnConfigurador: the keys of Travesol.ini that the editor shows, read
// with their defaults and written back.  Every other section and key of the
// file stays as it is.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <cmath>
#include <cstdio>
#include <span>

#include "apps/config_editor/editor/wn_configurador.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/shown_path.h"
#include "suite_data/config_defaults.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/process/process.h"

namespace {

namespace cd = ModOstrevo::config_defaults;

const char* const kDirectorios = cd::kFoldersSection;
const char* const kOperador = cd::kOperatorSection;
const char* const kColores = cd::kColoursSection;
const char* const kMensajes = cd::kMessagesSection;
const char* const kGeneral = cd::kGeneralSection;

// The folders the window shows, with the paging key as the editor writes it.
const cd::DataFolder kFolders[4] = {cd::kPendingFolder,
                                    cd::kInProcessFolder,
                                    cd::kHistoryFolder,
                                    {cd::kPagingKeyAsEditorWrites, cd::kPagingFolder.underRoot}};

std::vector<std::string> Texts(std::span<const char* const> items) { return {items.begin(), items.end()}; }

std::string Get(const char* section, const std::string& key, const std::string& def = "") {
  return Adds::Shared().INI_GetString(section, key, def);
}
// A line break written as it is would end the value and start a line of
// its own (a key, a section) in the file.  Every break goes to the INI
// write as CR LF, which it stores as "/&&/", the suite's break in values.
// One write of SaveConfig, in the order the save makes it.
struct Write {
  const char* section;
  std::string key, value;
};

// The writes reach the file together, in one write of it: a large file is
// not rewritten once per key.  False when they did not reach it.
bool PutAll(const std::vector<Write>& writes) {
  AddsIni& ini = Adds::Shared();
  bool written = true;
  for (size_t i = 0; i < writes.size(); ++i) {
    const bool last = i + 1 == writes.size();
    written &=
        ini.INI_PutString(writes[i].section, writes[i].key,
                          tools::FlattenBreaks(writes[i].value, "\r\n", tools::Breaks::Any), !last) != 0;
  }
  return written;
}

// A yes/no key is on for "SI" in any letter case, as the suite's programs
// read it.
bool IsYes(const std::string& value) { return win1252::Upper(value) == "SI"; }

std::string YesNo(const QCheckBox* c) { return c->isChecked() ? "SI" : "NO"; }

// The old numbered keys are emptied, never deleted: readers stop at the
// first empty one.  With a pair stem (the destinations), item i goes under
// the stem and pairs[i] under the pair stem, and the pairs emptied are the
// ones a load shows, up to the first with an empty half; pairs after it
// are nobody's to blank.
void RewriteList(std::vector<Write>& out, const char* section, const std::string& stem,
                 const std::vector<std::string>& items, const std::string& pairStem = "",
                 const std::vector<std::string>& pairs = {}) {
  for (long long k = 1;; ++k) {
    const std::string n = std::to_string(k);
    if (Get(section, stem + n).empty()) break;
    if (!pairStem.empty() && Get(section, pairStem + n).empty()) break;
    out.push_back({section, stem + n, ""});
    if (!pairStem.empty()) out.push_back({section, pairStem + n, ""});
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    out.push_back({section, stem + n, items[i]});
    if (!pairStem.empty()) out.push_back({section, pairStem + n, pairs[i]});
  }
}

// A template's line breaks are stored as the suite's "/&&/"; the box shows
// them as breaks again.
std::string TemplateShown(const std::string& stored) { return Adds::Var_Translate(stored, "/&&/", "\n"); }

// The plain decimal text of a number, as the platform writes one: up to 15
// significant digits, the user's decimal separator, an exponent only for
// very large or small values.
std::string NumberText(double v) {
  return tools::Number15(v, Adds::Win_LocaleDecimalSeparator(), tools::ExpStyle::UpperEShort, true);
}

}  // namespace

void wnConfigurador::LoadList(QListWidget* list, const char* section, const std::string& stem,
                              const std::vector<std::string>& defaults) {
  list->clear();
  if (Get(section, stem + "1").empty()) {
    for (const auto& item : defaults) AddSorted(list, item);
    return;
  }
  for (long long n = 1;; ++n) {
    const std::string v = Get(section, stem + std::to_string(n));
    if (v.empty()) break;
    AddSorted(list, v);
  }
}

void wnConfigurador::LoadConfig() {
  // The program folder without its final "\", and the folder under it.
  const std::string base = programFolder_.substr(0, programFolder_.size() - 1);
  for (int i = 0; i < 4; ++i) {
    Directorios[i]->setText(ui::Q(Get(kDirectorios, kFolders[i].key, base + "\\" + kFolders[i].underRoot)));
    const std::string unc = Adds::NET_GetUncName(ui::S(Directorios[i]->text()));
    if (!unc.empty()) Directorios[i]->setText(ui::Q(unc));
    loadedFolders_[i] = Directorios[i]->text();
  }

  Destinos_Check->setChecked(IsYes(Get(kOperador, "Multiples Destinos")));

  // Every pair up to the first incomplete one, as the suite's programs read
  // them: a pair the window did not show would be lost at the next save.
  Destinos->clear();
  for (long long n = 1;; ++n) {
    const std::string name = Get(kOperador, "Nombre Alternativa " + std::to_string(n));
    const std::string path = Get(kOperador, "Ruta Alternativa " + std::to_string(n));
    if (name.empty() || path.empty()) break;  // the read trims both
    AddDestination(Destinos, {name, path});
  }

  LoadList(ServiciosIniciales, kOperador, "Servicio Inicial ", Texts(cd::InitialServiceTypes()));
  LoadList(ServiciosFinales, kOperador, "Servicio Final ", Texts(cd::FinalServiceTypes()));
  LoadList(Colores, kColores, "", Texts(cd::Colours()));

  const std::string asignacion = Get(kMensajes, cd::kAssignMessageKey);
  Mensajes[0]->setPlainText(
      ui::Q(TemplateShown(asignacion.empty() ? std::string(cd::kAssignMessageShownByEditor) : asignacion)));
  const std::string cancelacion = Get(kMensajes, cd::kCancelMessageKey);
  Mensajes[1]->setPlainText(
      ui::Q(TemplateShown(cancelacion.empty() ? std::string(cd::kCancelMessage) : cancelacion)));

  General_AccesoUsuarios->setChecked(IsYes(Get(kGeneral, "Acceso por usuarios")));
  General_AlarmaMinutos->setText(ui::Q(Get(kGeneral, cd::kAlarmMinutesKey, cd::kAlarmMinutes)));
  General_Nombre->setText(ui::Q(Get("Empresa Cliente", "Nombre")));
  General_ServerSMS->setChecked(IsYes(Get(kGeneral, "Servidor de Envio")));
}

void wnConfigurador::SaveConfig() {
  // A folder typed or chosen since the load goes into the file only where
  // the file can keep it; otherwise nothing is written.
  for (int i = 0; i < 4; ++i)
    if (Directorios[i]->text() != loadedFolders_[i] && FolderRefused(Directorios[i]->text())) return;
  // So do the templates and the company's name: as typed, or nothing.
  if (TypedRefused(Mensajes[0], Mensajes[0]->toPlainText(),
                   W("No se puede guardar el mensaje de asignación")) ||
      TypedRefused(Mensajes[1], Mensajes[1]->toPlainText(),
                   W("No se puede guardar el mensaje de cancelación")) ||
      TypedRefused(General_Nombre, General_Nombre->text(), "No se puede guardar el nombre de la empresa"))
    return;
  std::vector<Write> w;
  for (int i = 0; i < 4; ++i) w.push_back({kDirectorios, kFolders[i].key, ui::S(Directorios[i]->text())});
  w.push_back({kOperador, "Multiples Destinos", YesNo(Destinos_Check)});
  std::vector<std::string> names, paths;
  for (int i = 0; i < Destinos->count(); ++i) {
    Destination d = DestinationOf(Destinos->item(i));
    names.push_back(std::move(d.name));
    paths.push_back(std::move(d.path));
  }
  RewriteList(w, kOperador, "Nombre Alternativa ", names, "Ruta Alternativa ", paths);
  RewriteList(w, kOperador, "Servicio Inicial ", ListItems(ServiciosIniciales));
  RewriteList(w, kOperador, "Servicio Final ", ListItems(ServiciosFinales));
  RewriteList(w, kColores, "", ListItems(Colores));
  w.push_back({kMensajes, cd::kAssignMessageKey, ui::S(Mensajes[0]->toPlainText())});
  w.push_back({kMensajes, cd::kCancelMessageKey, ui::S(Mensajes[1]->toPlainText())});
  w.push_back({kGeneral, "Acceso por usuarios", YesNo(General_AccesoUsuarios)});
  w.push_back({kGeneral, cd::kAlarmMinutesKey,
               NumberText(tools::LeadingNumber(ui::S(General_AlarmaMinutos->text()),
                                               {.exponent = tools::Exponent::EorD}))});
  w.push_back({"Empresa Cliente", "Nombre", ui::S(General_Nombre->text())});
  w.push_back({kGeneral, "Servidor de Envio", YesNo(General_ServerSMS)});
  // The save asks nothing, but a configuration that did not reach the file
  // (one that exists and cannot be read is never replaced) must not pass
  // for saved.
  if (!PutAll(w))
    Tell(W("No se pudo grabar la configuración en ") + ospath::ShownPath(programFolder_ + "Travesol.ini") +
         W(": los cambios no se guardaron."));
}
