/*
 * Keeps each company's prices in an INI file of its own, whose sections are chosen by the initial
 * and final service. A static table ties each row of controls to a concept of the suite's price
 * table, and everything else walks the rows by that index. Loading and saving first point a
 * private INI instance at the company's file, then go through the concepts; saving ends by reading
 * the file back. Renaming a company copies its file, and the copy can be taken back if the list is
 * not saved afterwards.
 */
#include "apps/config_editor/company_prices/logic/price_table.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/adds_core.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "core/shell/shell_fs.h"

namespace tessardo {

namespace {

using Id = ModOstrevo::PriceConceptId;

// Row order matters: index i is shared with the arrays of PriceTable and with the controls. The
// two null names mark the concept that has a check box only.
constexpr std::array<PriceConcept, kPriceConcepts> kConcepts = {{
    {Id::MovidaUrbana, "Precios_Movida", "Movida:", "Precios_MovidaArea", "Precios_MovidaFuera"},
    {Id::KmsAdicionales, "Precios_Adicional", "Precio por Km.adicional::", "Precios_AdicionalArea",
     "Precios_AdicionalFuera"},
    {Id::Peajes, "Precios_Peajes", "Peajes", nullptr, nullptr},
    {Id::KmsAdicionalesCamino, "Precios_Camino", "Precio por Km. camino:", "Precios_CaminoArea",
     "Precios_CaminoFuera"},
    {Id::AdicionalDemora, "Precios_Demora", "Precio por Hora demora:", "Precios_DemoraArea",
     "Precios_DemoraFuera"},
    {Id::HorasRescate, "Precios_Rescate", "Precio por Hora rescate:", "Precios_RescateArea",
     "Precios_RescateFuera"},
}};

// Evaluated at compile time: swapping two rows above, or reordering the concept ids, stops the
// build instead of showing prices beside the wrong caption.
constexpr bool RowsInTableOrder() {
  for (size_t i = 0; i < kConcepts.size(); ++i)
    if (static_cast<size_t>(kConcepts[i].id) != i) return false;
  return true;
}
static_assert(RowsInTableOrder(), "row i shows the table's concept i");

// The concept's row of the price table.
const ModOstrevo::PriceConcept& Row(size_t i) { return ModOstrevo::Concept(kConcepts[i].id); }

}  // namespace

const std::array<PriceConcept, kPriceConcepts>& PriceConcepts() { return kConcepts; }

PriceTable ClearedPrices() {
  PriceTable t;
  for (size_t i = 0; i < kPriceConcepts; ++i) {
    // A concept without a price key keeps empty texts, as it has no boxes to show them.
    if (!Row(i).priceKey) continue;
    t.inside[i] = "00.00";
    t.outside[i] = "00.00";
  }
  return t;
}

// Going through the currency value gives one spelling per amount, so the text Save writes is also
// the one it can compare on reading back.
std::string AmountText(std::string text) {
  return AddsCore::Var_CurrencyToString(AddsCore::Var_StringToCurrency(text));
}

std::optional<PriceField> FirstBadPrice(const PriceTable& table) {
  // An empty text or one of spaces alone passes here and is not reported as a bad price.
  auto bad = [](const std::string& text) {
    return text.find_first_not_of(' ') != std::string::npos && !AddsCore::ReadAmount(text);
  };
  for (size_t i = 0; i < kPriceConcepts; ++i) {
    if (!Row(i).priceKey) continue;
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

// The old table is looked for first: without one the result is Unchanged, whatever the new name
// is, and a table already standing under the new name is left as it is.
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
    // Compares the files themselves, not their names, so "Norte" renamed to "NORTE" is Unchanged
    // where both reach one file. If the comparison fails it yields false, and the rename is
    // refused as TargetExists.
    return std::filesystem::equivalent(oldNative, newNative, ec) ? TableRename::Unchanged
                                                                 : TableRename::TargetExists;
  }
  if (shellfs::CopyFile(oldNative, newNative, false)) return TableRename::Copied;
  // Catches a file that appeared between the check above and the copy. errno has to be read before
  // any other call can change it.
  return errno == EEXIST ? TableRename::TargetExists : TableRename::Failed;
}

// Deletes the copy only. A failed removal is not reported, and the original table is untouched
// either way.
void UndoRenamePriceTable(const std::string& programFolder, const std::string& to, TableRename done) {
  if (done != TableRename::Copied) return;
  std::error_code ec;
  std::filesystem::remove(ospath::Native(PriceTablePath(programFolder, to)), ec);
}

// Defined here, where AddsCore is a complete type, because the unique_ptr member cannot destroy
// one that is only declared.
PriceTableFile::PriceTableFile() = default;
PriceTableFile::~PriceTableFile() = default;

AddsCore& PriceTableFile::Ini() {
  if (!ini_) ini_ = std::make_unique<AddsCore>();
  return *ini_;
}

// On false the instance still points at the file used before, so callers must not read or write
// through it.
bool PriceTableFile::Choose(const std::string& programFolder, const std::string& company) {
  const std::string file = PriceTablePath(programFolder, company);
  if (file.empty()) return false;
  Ini().INI_SetFileName(file);
  return true;
}

// A refused name touches no file and gives no charges and zero amounts. Otherwise a flag counts
// only when it is exactly "1", and a missing price key falls back on "00.00", which AmountText
// then normalises like any stored price.
PriceTable PriceTableFile::Load(const std::string& programFolder, const std::string& company,
                                const std::string& initial, const std::string& final) {
  PriceTable t;
  const bool chosen = Choose(programFolder, company);
  const ModOstrevo::PriceSections s = ModOstrevo::PriceSectionNames(initial, final);
  AddsCore& ini = Ini();
  for (size_t i = 0; i < kPriceConcepts; ++i) {
    const ModOstrevo::PriceConcept& c = Row(i);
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
  const ModOstrevo::PriceSections s = ModOstrevo::PriceSectionNames(initial, final);
  AddsCore& ini = Ini();
  struct Written {
    std::string section, key, value;
  };
  // Collected first, so the very texts that are sent can be compared after the write. Six flags
  // and two prices for each of five concepts make sixteen entries; the last argument of the put is
  // true for the first fifteen and false for the last.
  std::vector<Written> writes;
  for (size_t i = 0; i < kPriceConcepts; ++i) {
    const ModOstrevo::PriceConcept& c = Row(i);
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
  // A separate reader takes the values from the file, not from what the writing instance may hold
  // in memory.
  check.ReadIniFile(ini.INI_FileName);
  // The fallback "\x01" can equal neither a flag nor an amount, so a missing key fails the check
  // just as a different value does.
  for (Written& w : writes)
    if (check.ReadFrom(w.section, w.key, "\x01") != w.value) return false;
  return true;
}

}  // namespace tessardo
