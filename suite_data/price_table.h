#pragma once
// A company's price table: the file "<company>.def" in the program folder,
// or the general table "GenPrecios.def" there for a company without one.
// An INI file holding, for each service qualification, a section "Valido"
// that flags the concepts charged and the unit prices inside the urban
// radius ("Dentro Radio Movida Urbana") and outside it ("Fuera Radio Movida
// Urbana"), each name followed by the qualification's suffix.  One row per
// concept: its keys in the file and the service window's controls that show
// it.  The editor writes the rows in their order; what a program does with
// a concept beyond that (its own controls, the amounts) stays its own code.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "suite_data/service_fields.h"

namespace ModOstrevo {

// One value per row, in the rows' order.
enum class PriceConceptId : uint8_t {
  MovidaUrbana,
  KmsAdicionales,
  Peajes,
  KmsAdicionalesCamino,
  AdicionalDemora,
  HorasRescate,
};
constexpr size_t kPriceConceptCount = static_cast<size_t>(PriceConceptId::HorasRescate) + 1;

struct PriceConcept {
  PriceConceptId id;
  const char* flagKey;  // its key in "Valido": charged when not zero
  // Its unit price's key in the radius sections; nullptr: none (the tolls,
  // whose amount is typed per service).
  const char* priceKey;
  // The service window's label and box of the count (kilometres, hours);
  // nullptr: the concept has no count (and `count` is unused).
  const char* countLabel;
  ServiceFieldId count;
  // The service window's label and box of the amount.
  const char* priceLabel;
  ServiceFieldId price;
  uint8_t viewPos;  // the order a service window shows or hides them
};

// Every row, in the order the editor writes the keys (row i has the id of
// value i).
std::span<const PriceConcept> PriceConcepts();
const PriceConcept& Concept(PriceConceptId id);
// The rows in the order of a column.
std::vector<const PriceConcept*> PriceConceptsInOrder(uint8_t PriceConcept::*column);
// The service window's controls of a concept, in the order they are set:
// the count's label and box, then the amount's.
std::vector<const char*> ConceptControls(const PriceConcept& c);

// The company name of the general table.
inline constexpr const char* kGeneralPriceTable = "GenPrecios";

// The sections, before the qualification's suffix.
inline constexpr const char* kPriceFlagSection = "Valido";
inline constexpr const char* kPriceInsideSection = "Dentro Radio Movida Urbana";
inline constexpr const char* kPriceOutsideSection = "Fuera Radio Movida Urbana";

// The table's file name: the company name with the characters a file name
// cannot hold turned into "_", and ".def".
std::string PriceTableName(const std::string& company);
// The table of a company: the program folder, "\" and the file name.
std::string PriceFileName(const std::string& company);
// The same in a given folder (a final "\" is added when it lacks one).
std::string PriceFileName(const std::string& company, const std::string& folder);
// The table a company is priced from: its own file in the program folder,
// else the general one there.
std::string PriceFileOf(const std::string& company);

// The suffix a qualification's sections are written under: "" for "*" and
// "*", else a blank and the initial type, the final type, or both joined
// by "/".  "*" (or nothing) means any type.
std::string PriceSuffix(std::string initial, std::string final);

struct PriceSections {
  std::string flag, inside, outside;
};
PriceSections PriceSectionNames(const std::string& initial, const std::string& final);

// The qualifier a lookup prices the initial and final service types by
// ("*" counts as no type): the first of "I/F", "F", "I" for which the table
// has a section "Valido <qualifier>", the whole section name compared
// without regard to case; "" when none.  `sections` as clsINI lists them
// (lower case, each followed by a TAB).
std::string PriceQualifier(std::string_view sections, std::string initial, std::string final);

}  // namespace ModOstrevo
