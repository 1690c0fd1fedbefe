#pragma once
// Correcting a found service's descriptive data: the caller box's split
// into caller and passer, the display mark of values missing from a list,
// and the save into the service file with the rebuilt list entries.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "suite_data/service_fields.h"
#include "suite_data/service_record.h"

namespace pellamar {

// A caller text longer than two characters holding "<<": the caller before
// the first "<<" and the passer after it.  `split` false: the text stays
// whole and the passer is empty.
struct CallerParts {
  bool split = false;
  std::string caller, passer;
};
CallerParts SplitCaller(std::string_view text);
// The stored caller field: the caller, and "<<" with the passer when there is one.
std::string JoinCaller(std::string_view caller, std::string_view passer);

// A list value shown with the "*" that marks it as missing from the list's
// items gives back the stored value: one leading "*" is dropped when the
// shown text is not one of the items.
std::string WithoutShownMark(std::string_view shown, const std::vector<std::string>& items);

// The texts of the edit-mode controls, as the save stores them.
struct EditedService {
  std::string Empresa, Telefono, Denunciante, Pasador, Ubicacion, Localidad, Desperfecto, Destino,
      CodAutorizacion, Historico, Movil, Vehiculo, Patente, Color, Titular, TipoServicioInicial,
      TipoServicioFinal, Chofer;
};

// How the panel edits a field: a one-line box, a text box or a list.
enum class EditBox { Line, Text, List };

// A field of EditedService that is a field of the record (the passer is
// not): the record's field, whose control the panel reads, the member and
// the box.
struct EditedField {
  ModOstrevo::ServiceFieldId id;
  std::string EditedService::*member;
  EditBox box;
};
// In EditedService's order.
std::span<const EditedField> EditedFields();

// What a save or a comment leaves for the two lists.
struct SavedService {
  bool saved = false;
  ServiceRecord record;     // the file as read back
  std::string displayLine;  // the new entry of the display list
  std::string serviceLine;  // the new ServiceLine
};

// Reads the service, copies the edited texts into it (the caller joined
// with the passer; the notes' driver), writes it and reads it back.
// `saved` false when the file could not be written; the lines are then
// built from what the file gives back.
SavedService SaveServiceEdit(const std::string& fileName, const std::string& folder, const EditedService& e);

// The two list entries of a service read from its file.
SavedService ReadBackService(const std::string& fileName, const std::string& folder);

// Why a service found only in a day file is left as it is: it has no
// service file to write; `refused` ends the line ("no se puede modificar").
std::string NoServiceFileMessage(std::string_view refused);

}  // namespace pellamar
