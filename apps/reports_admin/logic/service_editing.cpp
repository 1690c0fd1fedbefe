/*
 * Takes shown texts apart into stored values and saves corrected ones into the service file.
 * SaveServiceEdit reads the record afresh, copies the EditedFields table into it, sets caller and
 * driver, writes it, and lets ReadBackService build the new list entries from the stored file. One
 * FoundServiceFile goes through read, write and read-back, and the result hands it on for the next
 * save.
 */
#include "apps/reports_admin/logic/service_editing.h"

#include <algorithm>

#include "apps/reports_admin/logic/display_line.h"
#include "core/base/win1252.h"
#include "core/files/shown_path.h"
#include "suite_data/service_file.h"
#include "suite_data/service_line.h"

namespace pellamar {

CallerParts SplitCaller(std::string_view text) {
  CallerParts p;
  size_t at = text.find("<<");
  // Two characters can at most be the bare marker, so "<<" stays the caller's text, while "<<X"
  // splits into an empty caller and the passer "X".
  if (text.size() <= 2 || at == std::string_view::npos) {
    p.caller = text;
    return p;
  }
  p.split = true;
  p.caller = text.substr(0, at);
  p.passer = text.substr(at + 2);
  return p;
}

std::string JoinCaller(std::string_view caller, std::string_view passer) {
  std::string out(caller);
  if (!passer.empty()) out += "<<" + std::string(passer);
  return out;
}

std::string WithoutShownMark(std::string_view shown, const std::vector<std::string>& items) {
  if (shown.empty() || shown[0] != '*') return std::string(shown);
  // An item that itself begins with "*" is found here and kept whole, so this test must come
  // before the cut.
  if (std::find(items.begin(), items.end(), shown) != items.end()) return std::string(shown);
  return std::string(shown.substr(1));
}

std::span<const EditedField> EditedFields() {
  using Id = ModOstrevo::ServiceFieldId;
  using E = EditedService;
  // The table is static, so the returned span stays valid after the call.
  static const EditedField fields[] = {
      {Id::Empresa, &E::Empresa, EditBox::Line},
      {Id::Telefono, &E::Telefono, EditBox::Line},
      {Id::Denunciante, &E::Denunciante, EditBox::Line},
      {Id::Ubicacion, &E::Ubicacion, EditBox::Line},
      {Id::Localidad, &E::Localidad, EditBox::Line},
      {Id::Desperfecto, &E::Desperfecto, EditBox::Text},
      {Id::Destino, &E::Destino, EditBox::Line},
      {Id::CodAutorizacion, &E::CodAutorizacion, EditBox::Line},
      {Id::Historico, &E::Historico, EditBox::Text},
      {Id::Movil, &E::Movil, EditBox::List},
      {Id::Vehiculo, &E::Vehiculo, EditBox::Line},
      {Id::Patente, &E::Patente, EditBox::Line},
      {Id::Color, &E::Color, EditBox::Line},
      {Id::Titular, &E::Titular, EditBox::Line},
      {Id::TipoServicioInicial, &E::TipoServicioInicial, EditBox::List},
      {Id::TipoServicioFinal, &E::TipoServicioFinal, EditBox::List},
      {Id::Chofer, &E::Chofer, EditBox::List},
  };
  return fields;
}

SavedService ReadBackService(ModOstrevo::FoundServiceFile file) {
  SavedService s;
  ModOstrevo::FoundFileStatus status;
  ServiceRecord r = ModOstrevo::ReadFoundServiceFile(file, status);
  s.file = file;
  s.status = status;
  if (status != ModOstrevo::FoundFileStatus::Ok) return s;
  s.readBack = true;
  s.record = std::move(r);
  s.displayLine = ServiceDisplayLine(s.record, file.Name(), file.Folder());
  // The line is built from a copy, so s.record stays as read whatever ServiceToLine does to its
  // argument.
  ServiceRecord copy = s.record;
  s.serviceLine = ModOstrevo::ServiceToLine(copy);
  return s;
}

SavedService SaveServiceEdit(ModOstrevo::FoundServiceFile file, const EditedService& e) {
  using ModOstrevo::FoundFileStatus;
  SavedService s;
  FoundFileStatus status;
  ServiceRecord r = ModOstrevo::ReadFoundServiceFile(file, status);
  if (status != FoundFileStatus::Ok) {
    s.status = status;
    s.file = std::move(file);
    return s;
  }
  // This sets Denunciante to the caller alone, so JoinCaller must run after the loop; otherwise
  // "Ana<<Centralita" would be stored as "Ana".
  for (const EditedField& f : EditedFields()) r.*ModOstrevo::Field(f.id).text = e.*f.member;
  // The caller box holds the caller alone; the driver is kept in the notes.
  r.Denunciante = JoinCaller(e.Denunciante, e.Pasador);
  r.ServiceNotes.Chofer = e.Chofer;
  status = ModOstrevo::WriteFoundServiceFile(file, r);
  s = ReadBackService(file);
  // ReadBackService has left its own read result in status. The write's result must replace it, or
  // a failed save of a readable file would come out as Ok.
  s.status = status;
  s.saved = status == FoundFileStatus::Ok;
  return s;
}

std::string NoServiceFileMessage(std::string_view refused) {
  return win1252::FromUtf8("Este servicio está sólo en el archivo del día y no tiene archivo de servicio: ") +
         std::string(refused) + ".";
}

std::string FoundFileMessage(ModOstrevo::FoundFileStatus status, const ModOstrevo::FoundServiceFile& file,
                             std::string_view lost) {
  using ModOstrevo::FoundFileStatus;
  const std::string shown = ospath::ShownPath(file.Folder() + file.Name());
  const std::string tail = ": " + std::string(lost) + ".";
  // Gone and Changed also ask for a new search, since the file as found no longer matches the
  // disk. The remaining failures only name the file and what was lost.
  switch (status) {
    case FoundFileStatus::Ok:
      return "";
    case FoundFileStatus::Gone:
      return "El archivo del servicio " + shown + win1252::FromUtf8(" ya no está en su carpeta") + tail +
             " Busque los servicios de nuevo.";
    case FoundFileStatus::Changed:
      return "El archivo del servicio " + shown +
             win1252::FromUtf8(" cambió o fue reemplazado por otro desde la búsqueda") + tail +
             win1252::FromUtf8(" Busque los servicios de nuevo para ver cómo quedó.");
    case FoundFileStatus::Unreadable:
      return "No se pudo leer el archivo del servicio " + shown + tail;
    case FoundFileStatus::NotServiceFile:
      return "El archivo " + shown + " ya no es un archivo de servicio" + tail;
    case FoundFileStatus::NotSaved:
      return "No se pudo grabar el servicio " + shown + tail;
  }
  return "";
}

}  // namespace pellamar
