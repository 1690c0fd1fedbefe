#pragma once
// Pricing a found service from its company's price table: the unit prices
// for the urban radius and the service types, the total, and the assignment
// that writes the amounts into the service file (with the copy for the firm
// Torvesa).  No window: the main window passes the boxes' texts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime/adds_datetime.h"
#include "suite_data/service_file.h"
#include "suite_data/service_record.h"

namespace pellamar {

struct UnitPrices {
  // As the table holds them ("0" for a missing key or section).
  std::string movidaUrbana, kmAdicional, kmAdicionalCamino, horaDemora, horaRescate;
};
// The prices of "Dentro Radio Movida Urbana" (outside false) or "Fuera
// Radio Movida Urbana", followed by the qualifier (ModOstrevo::PriceQualifier),
// of the table the company is priced from.
UnitPrices LookupPrices(const std::string& company, const std::string& initial, const std::string& final,
                        bool outside);

// The ten boxes of the pricing panel, as typed.
struct PriceBoxes {
  std::string PrecioMovidaUrbana, KmsAdicionales, PrecioKmAdicional, KmsAdicionalesCamino,
      PrecioKmAdicionalCamino, PrecioPeajes, HsAdicionalDemora, PrecioHAdicionalDemora, HsRescate,
      PrecioHRescate;
};

// Base + km price x kms + road price x road kms + tolls + waiting price x
// hours + rescue price x hours; a box that is no number counts 0.
Currency PriceTotal(const PriceBoxes& b);
// "000.00": at least three whole digits, two decimals, the user's separator.
std::string TotalText(Currency total);

// A box's text read as an amount: a plain decimal number with "." or ","
// as its point, blanks around it allowed, within what a Currency holds.
// Nothing for any other text.
std::optional<Currency> AmountOf(std::string_view text);

// The refusal of a box that holds no amount: the box as the window names
// it (`caption`, quoted as it should show), what it holds, and how to type
// an amount in the user's locale.
std::string NoAmountMessage(const std::string& caption, const std::string& text);

struct PriceAssignment {
  PriceBoxes boxes;
  std::string PrecioTotal;
  int radioOption = -1;  // 0 "En Area", 1 "Fuera de Area", -1 neither chosen
  std::string user;      // who prices: "Usuario Precio"
};

enum class AssignStatus {
  Saved,
  NoRadiusOption,  // neither option chosen: nothing written
  NotANumber,      // a box holds no number: nothing written (see `box`)
  NotSaved,        // the service file was not written (see `fileStatus`)
  NoServiceFile,   // a service found only in a day file: nothing to price
};
struct AssignResult {
  AssignStatus status = AssignStatus::NotSaved;
  std::string box;       // the control name of the box that is no number
  ServiceRecord record;  // the record as written
  std::string copyPath;  // the Torvesa copy written ("" when none)
  // Why the file was not written: gone, changed or replaced since it was
  // found, unreadable, no service file, or the save failed.
  ModOstrevo::FoundFileStatus fileStatus = ModOstrevo::FoundFileStatus::Ok;
  // The line's file as it stands after the assignment (a number the read
  // stored into it included): the line keeps it when it stays listed.
  ModOstrevo::FoundServiceFile file;
};

// Reads the line's service again from its file, sets its thirteen price
// fields (amounts in the user's plain decimal form), writes it, and for a
// company whose name holds "Torvesa" (any case) leaves the copy file.
// Checks every box before anything is written; without a file (a service
// of a day file only) writes nothing, nor into a file that is gone, or
// changed or replaced since it was found.
AssignResult AssignPrices(const ModOstrevo::FoundServiceFile* file, const PriceAssignment& a);

// The message shown for a refused or failed assignment ("" when saved).
std::string AssignMessage(const AssignResult& r);

}  // namespace pellamar
