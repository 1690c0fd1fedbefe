/*
 * Holds the constant table of price concepts and works out which file and which sections of it
 * price a service. PriceFileOf settles on a company's own table or the general one. PriceQualifier
 * matches the service types against a list of section names, from the most to the least specific,
 * and PriceSectionNames spells the three sections of a pair of types with one shared suffix.
 */
#include "suite_data/price_table.h"

#include <algorithm>

#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "suite_data/suite_config.h"

namespace ModOstrevo {
namespace {

using Id = PriceConceptId;
using F = ServiceFieldId;

// clang-format off
constexpr PriceConcept kConcepts[] = {
//  concept                    flag key                   price key                        count label, box                     price label, box                       view
  {Id::MovidaUrbana,         "Movida Urbana",           "Precio Movida Urbana",          nullptr, F::FinalPrecioMovidaUrbana,  "txt1",  F::FinalPrecioMovidaUrbana,       1},
  {Id::KmsAdicionales,       "Kms. Adicionales",        "Precio Km. Adicional",          "txt2",  F::FinalKmsAdicionales,      "txt3",  F::FinalPrecioKmAdicional,        2},
  {Id::Peajes,               "Peajes",                  nullptr,                         nullptr, F::FinalPrecioPeajes,        "txt6",  F::FinalPrecioPeajes,             4},
  {Id::KmsAdicionalesCamino, "Kms. Adicionales Camino", "Precio Km. Adicional Camino",   "txt4",  F::FinalKmsAdicionalesCamino, "txt5", F::FinalPrecioKmAdicionalCamino,  3},
  {Id::AdicionalDemora,      "Adicional Demora",        "Precio Hora Adicional Demora",  "txt7",  F::FinalHsAdicionalDemora,   "txt8",  F::FinalPrecioHAdicionalDemora,   5},
  {Id::HorasRescate,         "Horas Rescate",           "Precio Hora Adicional Rescate", "txt9",  F::FinalHsRescate,           "txt10", F::FinalPrecioHRescate,           6},
};
// clang-format on

constexpr bool RowsInIdOrder() {
  for (size_t i = 0; i < std::size(kConcepts); ++i)
    if (static_cast<size_t>(kConcepts[i].id) != i) return false;
  return true;
}
// Concept() uses the id as an index without a check, so a row moved out of place would give
// another concept's keys and controls; here it stops the build instead.
static_assert(RowsInIdOrder(), "row i holds the concept of id i");
static_assert(std::size(kConcepts) == kPriceConceptCount, "one row per id");

}  // namespace

std::span<const PriceConcept> PriceConcepts() { return kConcepts; }

const PriceConcept& Concept(PriceConceptId id) { return kConcepts[static_cast<size_t>(id)]; }

// The pointers lead into the constant table, so they outlive the vector. By viewPos,
// KmsAdicionalesCamino (3) comes before Peajes (4), the reverse of their rows.
std::vector<const PriceConcept*> PriceConceptsInOrder(uint8_t PriceConcept::*column) {
  std::vector<const PriceConcept*> out;
  for (const PriceConcept& c : kConcepts)
    if (c.*column != 0) out.push_back(&c);
  std::stable_sort(out.begin(), out.end(), [column](const PriceConcept* a, const PriceConcept* b) {
    return a->*column < b->*column;
  });
  return out;
}

// KmsAdicionales gives four names: txt2, KmsAdicionales, txt3, PrecioKmAdicional. Peajes gives
// two, txt6 and PrecioPeajes: its count column only repeats the price field, so the label decides
// whether that column is used.
std::vector<const char*> ConceptControls(const PriceConcept& c) {
  std::vector<const char*> out;
  if (c.countLabel) out.insert(out.end(), {c.countLabel, Field(c.count).control});
  out.insert(out.end(), {c.priceLabel, Field(c.price).control});
  return out;
}

std::string PriceTableName(const std::string& company) {
  std::string safe = company;
  for (char& c : safe)
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  return safe + ".def";
}

std::string PriceFileName(const std::string& company) { return PriceFileName(company, ProgramFolder()); }

std::string PriceFileName(const std::string& company, const std::string& folder) {
  return WithFinalBackslash(folder) + PriceTableName(company);
}

// A folder bearing the table's name does not count as a table. The general file's path is returned
// without looking whether it exists.
std::string PriceFileOf(const std::string& company) {
  std::string file = PriceFileName(company);
  if (osfile::Exists(file) && !osfile::IsDir(file)) return file;
  return ProgramFolder() + "\\" + PriceTableName(kGeneralPriceTable);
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
  // The blank comes only with a suffix: "A" and "*" give " A", while "*" and "*" leave the section
  // names bare.
  return suffix.empty() ? suffix : " " + suffix;
}

PriceSections PriceSectionNames(const std::string& initial, const std::string& final) {
  const std::string suffix = PriceSuffix(initial, final);
  return {kPriceFlagSection + suffix, kPriceInsideSection + suffix, kPriceOutsideSection + suffix};
}

std::string PriceQualifier(std::string_view sections, std::string initial, std::string final) {
  if (initial == "*") initial.clear();
  if (final == "*") final.clear();
  std::vector<std::string_view> names;
  for (size_t start = 0; start < sections.size();) {
    size_t tab = sections.find('\t', start);
    if (tab == std::string_view::npos) tab = sections.size();
    names.push_back(sections.substr(start, tab - start));
    start = tab + 1;
  }
  // Whole names are compared, so the candidate "A" does not match a section "valido a/b".
  auto has = [&](const std::string& candidate) {
    for (std::string_view n : names)
      if (win1252::EqualsNoCase(n, kPriceFlagSection + (" " + candidate))) return true;
    return false;
  };
  if (has(initial + "/" + final)) return initial + "/" + final;
  // The final type wins over the initial one: for A and B, with sections "valido a" and "valido
  // b", the answer is B.
  if (!final.empty() && has(final)) return final;
  if (!initial.empty() && has(initial)) return initial;
  return "";
}

}  // namespace ModOstrevo
