#pragma once
// Correcting a found service's descriptive data: the caller box's split
// into caller and passer, the display mark of values missing from a list,
// and the save into the service file with the rebuilt list entries.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "suite_data/service_fields.h"
#include "suite_data/service_file.h"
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

// What a save or a comment leaves for the line of the lists: its file as
// it stands after the save (the bytes stored in it), and, where the file
// was read back, the record and the line's new entries.
struct SavedService {
  bool saved = false;
  ModOstrevo::FoundFileStatus status = ModOstrevo::FoundFileStatus::Gone;
  ModOstrevo::FoundServiceFile file;
  bool readBack = false;    // the entries below hold the file as read back
  ServiceRecord record;     // the file as read back
  std::string displayLine;  // the new entry of the display list
  std::string serviceLine;  // the new ServiceLine
};

// Reads the line's service from its file, copies the edited texts into it
// (the caller joined with the passer; the notes' driver), writes it and
// reads it back.  `saved` false when the file could not be written; the
// entries are then built from what the file gives back, unless it is gone,
// changed or replaced since it was found, cannot be read or is no service
// file (`status`): then nothing is written, and the line stays.
SavedService SaveServiceEdit(ModOstrevo::FoundServiceFile file, const EditedService& e);

// The two list entries of a service read from its file (`readBack` false,
// and nothing else filled, when the file is not the found one any more).
SavedService ReadBackService(ModOstrevo::FoundServiceFile file);

// Why a service found only in a day file is left as it is: it has no
// service file to write; `refused` ends the line ("no se puede modificar").
std::string NoServiceFileMessage(std::string_view refused);

// Why the save of a line's service file wrote nothing, naming the file
// ("" for a save that went well); `lost` says what did not happen ("los
// precios no se asignaron").
std::string FoundFileMessage(ModOstrevo::FoundFileStatus status, const ModOstrevo::FoundServiceFile& file,
                             std::string_view lost);

}  // namespace pellamar
