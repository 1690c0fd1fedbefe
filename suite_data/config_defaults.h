#pragma once
// The defaults of the suite's configuration (Travesol.ini) that the
// programs' loader, the configuration editor and the sample suite share.
// Where two writers differ today they keep their own entry, named apart:
// the files they write stay as they are.  Texts are Windows-1252.
#include <span>

namespace ModOstrevo::config_defaults {

// A data folder of [Directorios]: its key, and the folder under the
// suite's root folder (which ends in "\") when the key is absent.
struct DataFolder {
  const char* key;
  const char* underRoot;
};

inline constexpr const char* kFoldersSection = "Directorios";
inline constexpr DataFolder kPendingFolder = {"Pendientes", "Eventos\\Nuevos\\"};
inline constexpr DataFolder kInProcessFolder = {"En Proceso", "Eventos\\Proceso\\"};
inline constexpr DataFolder kHistoryFolder = {"Historico", "Eventos\\Historico\\"};
inline constexpr DataFolder kPagingFolder = {"Server de paging", "Eventos\\Mensajes\\"};
// The base folder's key; absent, the base is the root folder itself.
inline constexpr const char* kBaseFolderKey = "Base";
// The paging key as the configuration editor writes it at every save.  Keys
// are read in any letter case, so both spellings name the same key.
inline constexpr const char* kPagingKeyAsEditorWrites = "Server de Paging";

// [Operador]: the service types when "Servicio Inicial 1" / "Servicio Final
// 1" is absent or empty.
inline constexpr const char* kOperatorSection = "Operador";
std::span<const char* const> InitialServiceTypes();
std::span<const char* const> FinalServiceTypes();

// [Mensajes]: the message templates.
inline constexpr const char* kMessagesSection = "Mensajes";
inline constexpr const char* kCancelMessageKey = "Mensaje de Cancelacion";
inline constexpr const char* kAssignMessageKey = "Mensaje de Asignacion";
// ("\xAB" and "\xBB" enclose a placeholder.)
inline constexpr const char* kCancelMessage = "Cancelado Vehiculo patente \xABPatente\xBB";
// The programs' loader stores this assignment text when the key is absent.
inline constexpr const char* kAssignMessageStoredByLoader = "Asignado Vehiculo patente \xABPatente\xBB";
// The editor shows this one when the key is empty (and saves what it shows).
inline constexpr const char* kAssignMessageShownByEditor =
    "Asignado \xABPatente\xBB(\xABVehiculo\xBB):\xAB"
    "Desperfecto\xBB(\xABTipoServicioInicial\xBB) en "
    "\xABUbicacion\xBB";

// [Colores] "1", "2", ...: the vehicle colours the editor offers when the
// section holds none.
inline constexpr const char* kColoursSection = "Colores";
std::span<const char* const> Colours();

// [General]: minutes before a service waiting for its mobile raises the
// alarm.
inline constexpr const char* kGeneralSection = "General";
inline constexpr const char* kAlarmMinutesKey = "Minutos para Alarma por demorados";
inline constexpr const char* kAlarmMinutes = "60";

}  // namespace ModOstrevo::config_defaults
