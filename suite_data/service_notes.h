#pragma once
// The notes text of a service (its "Observaciones"): free comment lines
// plus key-and-value lines ("Demora: 15", "Gasto.Peaje: 10", ...) that the
// control room keeps in it.  Lines end in CR LF; the stored forms carry
// each CR LF as "/&&/", and the parser accepts both.
#include <string>
#include <string_view>

#include "suite_data/service_record.h"

namespace ModOstrevo {

// Notes text to structure.  Never fails: bad numbers read as 0, unknown
// keys and lines without ": " are free text.  A driver mark ("·Chofer: ")
// that does not start a line starts one of its own; any other "·" is text.  `knowsLeido` false: the
// reading of the Dunesca report program, to which a "Leido" line is free
// text.
ServiceNotes ParseNotes(std::string_view notes, bool knowsLeido = true);
// The same into `into`, whatever it held (`notes` not a part of it): its
// texts and lists keep their room, for a scan that reads service after
// service into one record.
void ParseNotesInto(std::string_view notes, ServiceNotes& into, bool knowsLeido = true);

// Structure to notes text: the free text, then "Demora", the Remoto,
// Servicio, Cobro and Gasto concepts, "Leido", the three odometers and
// "Chofer", every line ended by CR LF.  A concept name held twice is written
// once, with its newest (last) value.  A non-empty Texto without a final
// CR LF gets one, in the caller's notes too.
std::string FormatNotes(ServiceNotes& notes);
// The same into `text`, whatever it held, keeping its room.
void FormatNotesInto(ServiceNotes& notes, std::string& text);

// The number reading of the notes ("12 km" is 12, "1,5" is 1, "2.5" is 2):
// the leading decimal number, "." as the point, blanks ignored, rounded half
// to even; outside [lo, hi] it is 0.
long long NotesNumber(std::string_view value, long long lo, long long hi);

}  // namespace ModOstrevo
