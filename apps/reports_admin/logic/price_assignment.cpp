/*
 * Looks up a company's unit prices, works out a service's total and stores the typed amounts in
 * its service file. Box texts are read through AmountOf, but a text it rejects counts as 0 in
 * PriceTotal and stops AssignPrices. AssignPrices finishes its checks before it reads, changes and
 * writes the record; AssignMessage words the outcome.
 */
#include "apps/reports_admin/logic/price_assignment.h"

#include <cstdio>

#include "apps/reports_admin/logic/service_editing.h"
#include "apps/reports_admin/logic/torvesa_copy.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/ini/cls_ini.h"
#include "suite_data/price_table.h"
#include "suite_data/service_fields.h"
#include "suite_data/service_file.h"
#include "suite_data/suite_config.h"

namespace pellamar {

UnitPrices LookupPrices(const std::string& company, const std::string& initial, const std::string& final,
                        bool outside) {
  clsINI table;
  table.ReadIniFile(ModOstrevo::PriceFileOf(company));
  // PriceQualifier is given the sections the table holds, so the table must be read first. Its
  // answer is appended after a blank; an empty one leaves the plain inside or outside section.
  std::string section = outside ? ModOstrevo::kPriceOutsideSection : ModOstrevo::kPriceInsideSection;
  std::string qualifier = ModOstrevo::PriceQualifier(table.ListSections(), initial, final);
  if (!qualifier.empty()) section += " " + qualifier;
  auto get = [&](ModOstrevo::PriceConceptId id) {
    std::string k = ModOstrevo::Concept(id).priceKey;
    return table.ReadFrom(section, k, "0");
  };
  using C = ModOstrevo::PriceConceptId;
  // Filled by position: this order must follow the members of UnitPrices, or a price lands under
  // another name.
  return {get(C::MovidaUrbana), get(C::KmsAdicionales), get(C::KmsAdicionalesCamino), get(C::AdicionalDemora),
          get(C::HorasRescate)};
}

std::optional<Currency> AmountOf(std::string_view text) { return AddsCore::ReadAmount(text); }

std::string NoAmountMessage(const std::string& caption, const std::string& text) {
  // An empty text or one of spaces alone is reported as empty; any other text is quoted back.
  const std::string what = text.find_first_not_of(' ') == std::string::npos
                               ? W(" está vacío.")
                               : W(" no es un número: \"") + text + "\".";
  return "El valor de " + caption + what + W(" Escriba un número, como 12") +
         AddsCore::Win_LocaleDecimalSeparator() + W("5; no se asignó ningún precio.");
}

namespace {

Currency Num(const std::string& text) { return AmountOf(text).value_or(Currency()); }

}  // namespace

Currency PriceTotal(const PriceBoxes& b) {
  return Num(b.PrecioMovidaUrbana) + Num(b.PrecioKmAdicional) * Num(b.KmsAdicionales) +
         Num(b.PrecioKmAdicionalCamino) * Num(b.KmsAdicionalesCamino) + Num(b.PrecioPeajes) +
         Num(b.PrecioHAdicionalDemora) * Num(b.HsAdicionalDemora) + Num(b.PrecioHRescate) * Num(b.HsRescate);
}

std::string TotalText(Currency total) {
  long long raw = total.Raw();
  bool negative = raw < 0;
  // Negating in unsigned arithmetic also holds for the lowest long long, whose positive does not
  // fit a signed one.
  unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(raw) : raw;
  unsigned long long cents = mag / 100, rest = mag % 100;
  // The raw value counts ten-thousandths: 123450 gives 1234 cents, rest 50, and stays "012.34"
  // with a point as separator; 123550 gives the odd 1235 and goes up to "012.36".
  if (rest > 50 || (rest == 50 && cents % 2 == 1)) ++cents;  // halves to even, as amounts round
  char buf[48];
  // The sign depends on the rounded cents, so raw -50, which rounds to 0, shows no minus.
  std::snprintf(buf, sizeof buf, "%s%03llu%s%02llu", negative && cents ? "-" : "", cents / 100,
                AddsCore::Win_LocaleDecimalSeparator().c_str(), cents % 100);
  return buf;
}

AssignResult AssignPrices(const ModOstrevo::FoundServiceFile* file, const PriceAssignment& a) {
  AssignResult out;
  if (!file) {
    out.status = AssignStatus::NoServiceFile;
    return out;
  }
  if (a.radioOption != 0 && a.radioOption != 1) {
    out.status = AssignStatus::NoRadiusOption;
    return out;
  }
  const PriceBoxes& b = a.boxes;
  // Each box is the control of its record field, which names it when it
  // holds no number.
  using Id = ModOstrevo::ServiceFieldId;
  struct Box {
    Id id;
    const std::string* text;
  };
  const Box boxes[] = {
      {Id::FinalPrecioMovidaUrbana, &b.PrecioMovidaUrbana},
      {Id::FinalKmsAdicionales, &b.KmsAdicionales},
      {Id::FinalPrecioKmAdicional, &b.PrecioKmAdicional},
      {Id::FinalPrecioPeajes, &b.PrecioPeajes},
      {Id::FinalKmsAdicionalesCamino, &b.KmsAdicionalesCamino},
      {Id::FinalPrecioKmAdicionalCamino, &b.PrecioKmAdicionalCamino},
      {Id::FinalHsAdicionalDemora, &b.HsAdicionalDemora},
      {Id::FinalPrecioHAdicionalDemora, &b.PrecioHAdicionalDemora},
      {Id::FinalHsRescate, &b.HsRescate},
      {Id::FinalPrecioHRescate, &b.PrecioHRescate},
      {Id::FinalPrecioTotal, &a.PrecioTotal},
  };
  // All amounts are read before the file is opened, so a bad last box cannot leave earlier ones
  // stored. The entries keep the order of boxes, which the copy into the record relies on.
  std::string values[std::size(boxes)];
  for (size_t i = 0; i < std::size(boxes); ++i) {
    std::optional<Currency> v = AmountOf(*boxes[i].text);
    if (!v) {
      out.status = AssignStatus::NotANumber;
      out.box = ModOstrevo::Field(boxes[i].id).control;
      return out;
    }
    values[i] = AddsCore::Var_CurrencyToString(*v);
  }

  out.file = *file;
  ServiceRecord r = ModOstrevo::ReadFoundServiceFile(out.file, out.fileStatus);
  // Nothing is written unless the read succeeded. fileStatus then takes the write's outcome, so
  // the test after this block catches a failure of either.
  if (out.fileStatus == ModOstrevo::FoundFileStatus::Ok) {
    for (size_t i = 0; i < std::size(boxes); ++i) r.*ModOstrevo::Field(boxes[i].id).text = values[i];
    r.FinalRadioCobertura = a.radioOption == 0 ? "0" : "1";
    r.UsuarioPrecio = a.user;
    out.fileStatus = ModOstrevo::WriteFoundServiceFile(out.file, r);
  }
  if (out.fileStatus != ModOstrevo::FoundFileStatus::Ok) {
    out.status = AssignStatus::NotSaved;
    return out;
  }
  out.status = AssignStatus::Saved;
  // The copy needs the record that was saved, so it comes after the write and before r is moved
  // away.
  if (IsTorvesaService(r.Empresa)) out.copyPath = WriteTorvesaCopy(r);
  out.record = std::move(r);
  return out;
}

std::string AssignMessage(const AssignResult& r) {
  switch (r.status) {
    case AssignStatus::Saved:
      return "";
    case AssignStatus::NoRadiusOption:
      return win1252::FromUtf8("Indique si la movida fue En Area o Fuera de Area.");
    case AssignStatus::NotANumber:
      return win1252::FromUtf8("El valor de " + r.box + " no es un número.");
    case AssignStatus::NotSaved:
      // FoundFileMessage has no text for Ok, so a NotSaved result still carrying Ok, as a default
      // AssignResult does, is worded as a failed save.
      return FoundFileMessage(r.fileStatus == ModOstrevo::FoundFileStatus::Ok
                                  ? ModOstrevo::FoundFileStatus::NotSaved
                                  : r.fileStatus,
                              r.file, "los precios no se asignaron");
    case AssignStatus::NoServiceFile:
      return NoServiceFileMessage("no se le puede asignar precio");
  }
  return "";
}

}  // namespace pellamar
