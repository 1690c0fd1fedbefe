#include "apps/config_editor/company_prices/logic/price_table.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/adds_core.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "core/shell/shell_fs.h"
#include "suite_data/service_view.h"

namespace tessardo {

const std::array<PriceConcept, kPriceConcepts>& PriceConcepts() {
  static const std::array<PriceConcept, kPriceConcepts> concepts = {{
      {"Precios_Movida", "Movida:", "Movida Urbana", "Precios_MovidaArea", "Precios_MovidaFuera",
       "Precio Movida Urbana"},
      {"Precios_Adicional", "Precio por Km.adicional::", "Kms. Adicionales", "Precios_AdicionalArea",
       "Precios_AdicionalFuera", "Precio Km. Adicional"},
      {"Precios_Peajes", "Peajes", "Peajes", nullptr, nullptr, nullptr},
      {"Precios_Camino", "Precio por Km. camino:", "Kms. Adicionales Camino", "Precios_CaminoArea",
       "Precios_CaminoFuera", "Precio Km. Adicional Camino"},
      {"Precios_Demora", "Precio por Hora demora:", "Adicional Demora", "Precios_DemoraArea",
       "Precios_DemoraFuera", "Precio Hora Adicional Demora"},
      {"Precios_Rescate", "Precio por Hora rescate:", "Horas Rescate", "Precios_RescateArea",
       "Precios_RescateFuera", "Precio Hora Adicional Rescate"},
  }};
  return concepts;
}

std::string PriceSuffix(std::string initial, std::string final) {
  if (initial == "*") initial.clear();
  if (final == "*") final.clear();
  std::string suffix;
  if (!initial.empty() && !final.empty()) {
    suffix = initial + "/" + final;
  } else {
    suffix = initial.empty() ? final : initial;
  }
  return suffix.empty() ? suffix : " " + suffix;
}

PriceSections PriceSectionNames(const std::string& initial, const std::string& final) {
  const std::string suffix = PriceSuffix(initial, final);
  return {"Valido" + suffix, "Dentro Radio Movida Urbana" + suffix, "Fuera Radio Movida Urbana" + suffix};
}

PriceTable ClearedPrices() {
  PriceTable t;
  for (size_t i = 0; i < kPriceConcepts; ++i) {
    if (!PriceConcepts()[i].priceKey) continue;
    t.inside[i] = "00.00";
    t.outside[i] = "00.00";
  }
  return t;
}

std::string AmountText(std::string text) {
  return AddsCore::Var_CurrencyToString(AddsCore::Var_StringToCurrency(text));
}

std::optional<PriceField> FirstBadPrice(const PriceTable& table) {
  auto bad = [](const std::string& text) {
    return text.find_first_not_of(' ') != std::string::npos && !AddsCore::ReadAmount(text);
  };
  for (size_t i = 0; i < kPriceConcepts; ++i) {
    if (!PriceConcepts()[i].priceKey) continue;
    if (bad(table.inside[i])) return PriceField{i, false};
    if (bad(table.outside[i])) return PriceField{i, true};
  }
  return std::nullopt;
}

std::string PriceTablePath(const std::string& programFolder, const std::string& company) {
  // The rule replaces every folder separator, so the name stays in the
  // folder; a control character (a NUL above all, which would cut the
  // name short at the operating system) is refused.
  for (char c : company)
    if (static_cast<unsigned char>(c) < 32) return {};
  return ModOstrevo::PriceFileName(company, programFolder);
}

TableRename RenamePriceTable(const std::string& programFolder, const std::string& from,
                             const std::string& to) {
  const std::string oldFile = PriceTablePath(programFolder, from);
  if (oldFile.empty() || !osfile::Exists(oldFile) || osfile::IsDir(oldFile)) return TableRename::Unchanged;
  const std::string newFile = PriceTablePath(programFolder, to);
  const std::string oldNative = ospath::Native(oldFile);
  // A name that does not stand in the folder as written is matched without
  // regard to case, so a change of case alone finds the same file.
  const std::string newNative = newFile.empty() ? std::string() : ospath::Native(newFile);
  if (oldNative.empty() || newNative.empty()) return TableRename::Failed;
  std::error_code ec;
  if (std::filesystem::exists(newNative, ec)) {
    return std::filesystem::equivalent(oldNative, newNative, ec) ? TableRename::Unchanged
                                                                 : TableRename::TargetExists;
  }
  if (shellfs::CopyFile(oldNative, newNative, false)) return TableRename::Copied;
  return errno == EEXIST ? TableRename::TargetExists : TableRename::Failed;
}

void UndoRenamePriceTable(const std::string& programFolder, const std::string& to, TableRename done) {
  if (done != TableRename::Copied) return;
  std::error_code ec;
  std::filesystem::remove(ospath::Native(PriceTablePath(programFolder, to)), ec);
}

PriceTableFile::PriceTableFile() = default;
PriceTableFile::~PriceTableFile() = default;

AddsCore& PriceTableFile::Ini() {
  if (!ini_) ini_ = std::make_unique<AddsCore>();
  return *ini_;
}

bool PriceTableFile::Choose(const std::string& programFolder, const std::string& company) {
  const std::string file = PriceTablePath(programFolder, company);
  if (file.empty()) return false;
  Ini().INI_SetFileName(file);
  return true;
}

PriceTable PriceTableFile::Load(const std::string& programFolder, const std::string& company,
                                const std::string& initial, const std::string& final) {
  PriceTable t;
  const bool chosen = Choose(programFolder, company);
  const PriceSections s = PriceSectionNames(initial, final);
  AddsCore& ini = Ini();
  for (size_t i = 0; i < kPriceConcepts; ++i) {
    const PriceConcept& c = PriceConcepts()[i];
    t.charged[i] = chosen && ini.INI_GetString(s.flag, c.flagKey, "") == "1";
    if (!c.priceKey) continue;
    t.inside[i] = AmountText(chosen ? ini.INI_GetString(s.inside, c.priceKey, "00.00") : "0");
    t.outside[i] = AmountText(chosen ? ini.INI_GetString(s.outside, c.priceKey, "00.00") : "0");
  }
  return t;
}

bool PriceTableFile::Save(const std::string& programFolder, const std::string& company,
                          const std::string& initial, const std::string& final, const PriceTable& table) {
  if (!Choose(programFolder, company)) return false;
  const PriceSections s = PriceSectionNames(initial, final);
  AddsCore& ini = Ini();
  struct Written {
    std::string section, key, value;
  };
  std::vector<Written> writes;
  for (size_t i = 0; i < kPriceConcepts; ++i) {
    const PriceConcept& c = PriceConcepts()[i];
    writes.push_back({s.flag, c.flagKey, table.charged[i] ? "1" : "0"});
    if (!c.priceKey) continue;
    writes.push_back({s.inside, c.priceKey, AmountText(table.inside[i])});
    writes.push_back({s.outside, c.priceKey, AmountText(table.outside[i])});
  }
  // One write of the file for the whole table.
  for (size_t i = 0; i < writes.size(); ++i)
    ini.INI_PutString(writes[i].section, writes[i].key, writes[i].value, i + 1 < writes.size());
  // The writes report nothing in every form of the INI access, so the file
  // is read back: a table that did not reach the disk is told to the user.
  clsINI check;
  check.ReadIniFile(ini.INI_FileName);
  for (Written& w : writes)
    if (check.ReadFrom(w.section, w.key, "\x01") != w.value) return false;
  return true;
}

}  // namespace tessardo
