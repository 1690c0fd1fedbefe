/*
 * Holds the fixed list of report fields and keeps, per named profile, which of them are shown.
 * Field numbers are 1-based throughout, and they are also what the stored flag keys contain, so a
 * caption is turned into its number before a flag is read or written. The caption and header
 * tables are built on first use and then shared by reference. Profile data is not cached: each
 * load or save goes straight to the settings object under the same family, so a save is what the
 * next load asks for.
 */
#include "apps/report_generators/mirlento/logic/report_fields.h"

#include <cctype>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/ini/adds_ini.h"

namespace mirlento {

namespace {

// Position is meaning here: entry 37, "$ Total", is field kTotal, and the same number sits in
// saved flag keys. Inserting or reordering captions would attach stored flags to other fields and
// break the Field enum. Dropping one would leave a null pointer at the end for FieldCaptions to
// convert.
const char* const kCaptionsUtf8[kFieldCount] = {"Nro. Item",
                                                "Empresa",
                                                "Denunciante",
                                                "Teléfono",
                                                "Cod. Autorización",
                                                "Número de Serv.",
                                                "Titular",
                                                "Patente",
                                                "Vehiculo",
                                                "Color",
                                                "Ubicación",
                                                "Localidad",
                                                "Destino",
                                                "Desperfecto",
                                                "Servicio Inicial",
                                                "Servicio Final",
                                                "Histórico",
                                                "Observaciones",
                                                "Hora de Inicio",
                                                "Hora Asign. Inicial",
                                                "Movil",
                                                "Chofer",
                                                "Hora Asignado",
                                                "Hora Llegada",
                                                "Hora Final",
                                                "En Mov. Urbana?",
                                                "$ Movida",
                                                "$ H.Adic.Demora",
                                                "Hs. Adic.Demora",
                                                "$ H.Adic.Rescate",
                                                "Hs. Adic.Rescate",
                                                "$ Km. Adicional",
                                                "Kms. Adicionales",
                                                "$Km.Adic.Camino",
                                                "Kms.Adic.Camino",
                                                "$ Peajes",
                                                "$ Total",
                                                "I.V.A.",
                                                "Resumen Final",
                                                "Usuarios",
                                                "ID Origen-Destino",
                                                "Kilometros",
                                                "Demora",
                                                "Adic. Servicio",
                                                "Adic. Cobro",
                                                "Adic. Gasto"};

// The numeric value of a text as the settings hold numbers: its leading
// whole number (blanks and TABs before it, a sign), 0 when it starts with
// none; reading stops far beyond any position or index.
long long SettingNumber(const std::string& text) {
  // The limit lies beyond int but well inside long long, so a caller has to clamp the result
  // before narrowing it.
  return tools::LeadingWhole(text, {.skipTabs = true, .sign = true, .stopAbove = 100000000000LL});
}

}  // namespace

const std::vector<std::string>& FieldCaptions() {
  static const std::vector<std::string> captions = [] {
    std::vector<std::string> v;
    for (const char* c : kCaptionsUtf8) v.push_back(win1252::FromUtf8(c));
    return v;
  }();
  return captions;
}

const std::vector<std::string>& FieldHeaderCells(int fieldIndex) {
  static const std::vector<std::vector<std::string>> cells = [] {
    std::vector<std::vector<std::string>> v;
    for (const std::string& caption : FieldCaptions()) v.push_back({caption});
    // These entries replace the caption rather than add to it. The number of cells must equal the
    // columns that RowWriter::Field returns for the same field, for example 3 for field 23;
    // otherwise the values of later fields slide out from under their headers.
    v[19 - 1] = {"Fecha Inicio", "Hora Inicio"};
    v[23 - 1] = {"Hora Asignado", "Demora Asignado", "Demora Arribo Movil"};
    v[24 - 1] = {"Hora Llegada", "Demora Llegada"};
    v[25 - 1] = {"Hora Final", "Demora Trabajo", "Demora Total"};
    v[40 - 1] = {"U.Carga", "U.Asignacion", "U.Finalizacion", "U.Precio"};
    v[41 - 1] = {"ID Origen", "ID Destino"};
    v[42 - 1] = {"Km.Inicio", "Km.Llegada", "Km.Final"};
    return v;
  }();
  static const std::vector<std::string> none;
  // An unknown number gives an empty list that lives as long as the program, so a caller can loop
  // over the returned reference without a check.
  if (fieldIndex < 1 || fieldIndex > kFieldCount) return none;
  return cells[static_cast<size_t>(fieldIndex - 1)];
}

int Fields_NameToIdx(const std::vector<std::string>& FieldsOstrevo, const std::string& FieldName) {
  // The match is byte for byte, case and encoding included: "Teléfono" in UTF-8 does not find the
  // Windows-1252 caption.
  for (size_t i = 0; i < FieldsOstrevo.size(); ++i)
    if (FieldsOstrevo[i] == FieldName) return static_cast<int>(i + 1);
  return 0;
}

std::string Fields_IdxToName(const std::vector<std::string>& FieldsOstrevo, int FieldIdx) {
  if (FieldIdx < 1 || static_cast<size_t>(FieldIdx) > FieldsOstrevo.size()) return "";
  return FieldsOstrevo[static_cast<size_t>(FieldIdx - 1)];
}

// The settings object is held by reference and must outlive this one; the family and the field
// list are owned here.
ReportProfiles::ReportProfiles(AddsIni& settings, std::string family, std::vector<std::string> FieldsOstrevo)
    : settings_(settings), family_(std::move(family)), fields_(std::move(FieldsOstrevo)) {}

std::vector<std::string> ReportProfiles::LoadNames() {
  std::vector<std::string> names;
  for (int n = 1; n <= kMaxProfiles; ++n) {
    std::string name = settings_.Var_VariableGet("Perfil " + std::to_string(n), family_);
    // Gaps close up: with "A" in key 1, nothing in key 2 and "B" in key 3 the result is A, B. An
    // element's position therefore need not be its key number.
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

bool ReportProfiles::SaveNames(const std::vector<std::string>& names) {
  if (names.size() > static_cast<size_t>(kMaxProfiles)) return false;
  // All the keys are written, not just the used ones. Saving 3 names blanks 4 to 20, so names from
  // a longer earlier list do not return on the next load. Field flags are left alone, since they
  // hang on the profile's name and not on its number.
  for (int n = 1; n <= kMaxProfiles; ++n) {
    const std::string value = static_cast<size_t>(n) <= names.size() ? names[static_cast<size_t>(n - 1)] : "";
    settings_.Var_VariableSet("Perfil " + std::to_string(n), value, family_);
  }
  return true;
}

std::string ReportProfiles::Key(const std::string& PerfilName, const std::string& index) const {
  // Field 37 of a profile called Norte gives "Perfil Norte - 37".
  return "Perfil " + PerfilName + " - " + index;
}

void ReportProfiles::ResolveField(std::string& FieldNameOrIdx) const {
  // A text with a nonzero leading number counts as an index and stays unchanged. "$ Total" starts
  // with no number, so it is looked up and becomes "37"; "0" also goes to the lookup.
  if (SettingNumber(FieldNameOrIdx) != 0) return;
  int idx = Fields_NameToIdx(fields_, FieldNameOrIdx);
  FieldNameOrIdx = idx == 0 ? "" : std::to_string(idx);
}

bool ReportProfiles::Fields_LoadSetting(const std::string& PerfilName, std::string& FieldNameOrIdx) {
  ResolveField(FieldNameOrIdx);
  // The comparison is exact, so "true" in lower case counts as not shown.
  return settings_.Var_VariableGet(Key(PerfilName, FieldNameOrIdx), family_) == "TRUE";
}

bool ReportProfiles::Fields_LoadSetting(const std::string& PerfilName, int fieldIndex) {
  // The other overload may rewrite its argument, so it needs a named string rather than a
  // temporary.
  std::string idx = std::to_string(fieldIndex);
  return Fields_LoadSetting(PerfilName, idx);
}

bool ReportProfiles::Fields_SaveSetting(const std::string& PerfilName, std::string& FieldNameOrIdx,
                                        bool NewState) {
  ResolveField(FieldNameOrIdx);
  settings_.Var_VariableSet(Key(PerfilName, FieldNameOrIdx), NewState ? "TRUE" : "FALSE", family_);
  return true;
}

bool ReportProfiles::Fields_SaveSetting(const std::string& PerfilName, int fieldIndex, bool NewState) {
  std::string idx = std::to_string(fieldIndex);
  return Fields_SaveSetting(PerfilName, idx, NewState);
}

std::vector<int> ReportProfiles::SelectedFields(const std::string& PerfilName) {
  std::vector<int> selected;
  // Ascending numbers set the left-to-right column order. SheetOf uses them as indexes into
  // kFieldCount + 1 slots, so the field list must not be longer than kFieldCount.
  for (int f = 1; f <= static_cast<int>(fields_.size()); ++f)
    if (Fields_LoadSetting(PerfilName, f)) selected.push_back(f);
  return selected;
}

int ReportProfiles::RememberedPosition(const std::string& key) {
  long long v = SettingNumber(settings_.Var_VariableGet(key, family_));
  // Clamping comes before the cast so that the value fits an int: "-3" gives -1 and "2500000"
  // gives 1000000.
  return v < 0 ? -1 : v > 1000000 ? 1000000 : static_cast<int>(v);
}

void ReportProfiles::RememberPosition(const std::string& key, int position) {
  settings_.Var_VariableSet(key, std::to_string(position), family_);
}

}  // namespace mirlento
