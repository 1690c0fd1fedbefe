#pragma once
// Showing a service in any window by the names of its controls, and the
// price concepts a company's price table offers.  A control the window
// lacks, or one that refuses a value, is passed over.
#include <optional>
#include <string>

#include "core/datetime/adds_datetime.h"
#include "suite_data/view_controls.h"

namespace ModOstrevo {

// Loads the service (from `line` when given, which is consumed as
// LineToService does; else from its service file, name and folder as
// ReadServiceFile takes them) and writes it into the window's controls:
// FrameEvento, Empresa, Telefono, ... PrecioTotal, then the tooltips.
void ShowService(view::Window& window, const std::string& serviceName, bool pending,
                 std::optional<std::string> folder = std::nullopt, std::string* line = nullptr);

// Shows the labels and boxes of the price concepts that the company's price
// table (its ".def" file in the program folder, else "GenPrecios.def")
// offers in its section "Valido", and hides the others.
void ApplyPriceConcepts(view::Window& window, const std::string& company);

// Display forms of the view.
std::string DayMonthHourMinute(DateTime d);        // "25/12 10:30"
std::string HourMinute(DateTime d);                // "10:30"
std::string GeneralDateTime(DateTime d);           // "25/12/2011 10:30:00", as the locale orders a date
std::string MoneyText(const std::string& amount);  // "5" is "05,00"; a text that is no number stays
// Minutes from `a` to `b` counted on whole minutes, a negative span taken
// as reaching into the next day, as "HH:MM".
std::string SpanText(DateTime a, DateTime b);

}  // namespace ModOstrevo
