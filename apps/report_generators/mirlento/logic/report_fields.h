#pragma once
// The report's field dictionary and the named profiles that choose its
// columns.  A profile is a name and, for each of the 46 fields, a flag kept
// in the program's named settings (registro.cfg):
//   "Perfil 1" .. "Perfil 20"        the profile names, in sorted order
//   "Perfil <name> - <field index>"  "TRUE" when the field is shown
#include <string>
#include <vector>

class AddsIni;

namespace mirlento {

constexpr int kFieldCount = 46;
constexpr int kMaxProfiles = 20;

// Field numbers the report treats specially.
enum Field : int {
  kNroItem = 1,
  kHoraInicio = 19,
  kMovida = 27,
  kHsDemoraPrecio = 28,
  kHsRescatePrecio = 30,
  kKmAdicionalPrecio = 32,
  kKmCaminoPrecio = 34,
  kPeajes = 36,
  kTotal = 37,
  kIva = 38,
  kResumenFinal = 39,
  kAdicServicio = 44,
  kAdicCobro = 45,
  kAdicGasto = 46,
};

// The 46 captions of the field check boxes, in their order (field index =
// position, 1-based, so index 1 is element 0).  Windows-1252.
const std::vector<std::string>& FieldCaptions();

// The header cells that a field writes in the header row (one or more).
const std::vector<std::string>& FieldHeaderCells(int fieldIndex);

// Position (1-based) of the first caption equal to the name; 0 when none.
int Fields_NameToIdx(const std::vector<std::string>& FieldsOstrevo, const std::string& FieldName);
// The caption at that position; empty outside the dictionary.
std::string Fields_IdxToName(const std::vector<std::string>& FieldsOstrevo, int FieldIdx);

// The profiles of one program, stored in its named settings.
class ReportProfiles {
 public:
  // `settings` holds the named settings; `family` is the program's name
  // (the section is family + " - Global").
  ReportProfiles(AddsIni& settings, std::string family, std::vector<std::string> FieldsOstrevo);

  const std::vector<std::string>& Fields() const { return fields_; }

  // The names stored under "Perfil 1" to "Perfil 20", in key order, the
  // empty ones left out.
  std::vector<std::string> LoadNames();
  // Stores the names under "Perfil 1".."Perfil n" and empties the keys up
  // to "Perfil 20".  More than 20 names are refused whole (false, nothing
  // written): the ones beyond the 20th could never be read back.
  bool SaveNames(const std::vector<std::string>& names);

  // The field given by its index ("37") or its caption ("Resumen Final");
  // a caption is replaced by its index in the argument (empty when it is
  // not in the dictionary).  True only when the stored flag is "TRUE".
  bool Fields_LoadSetting(const std::string& PerfilName, std::string& FieldNameOrIdx);
  bool Fields_LoadSetting(const std::string& PerfilName, int fieldIndex);
  // Stores "TRUE" or "FALSE" for the field; always true.
  bool Fields_SaveSetting(const std::string& PerfilName, std::string& FieldNameOrIdx, bool NewState);
  bool Fields_SaveSetting(const std::string& PerfilName, int fieldIndex, bool NewState);

  // The fields the profile shows, ascending.
  std::vector<int> SelectedFields(const std::string& PerfilName);

  // The 0-based positions remembered for the two lists ("Tipo Perfil",
  // "Tipo Nombre"): the value's leading number, 0 when missing or not a
  // number, -1 when negative (no selection).
  int RememberedPosition(const std::string& key);
  void RememberPosition(const std::string& key, int position);

 private:
  std::string Key(const std::string& PerfilName, const std::string& index) const;
  void ResolveField(std::string& FieldNameOrIdx) const;

  AddsIni& settings_;
  std::string family_;
  std::vector<std::string> fields_;
};

}  // namespace mirlento
