// The sent-message history: one record file per code and day.
#include <ctime>

#include "comms/serial/adds_serial.h"
#include "core/adds_core.h"
#include "core/datetime/datetime_locale.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"

void AddsSerial::Mensajes_GuardaHistorico(const std::string& slCodigo, const std::string& slMensaje,
                                          const std::optional<std::string>& PathHistorico) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  std::string folder;
  if (PathHistorico) {
    folder = *PathHistorico;
  } else {
    char month[16], day[8];
    std::strftime(month, sizeof month, "%Y-%m", &tm);
    std::strftime(day, sizeof day, "%d", &tm);
    // Below the program's own folder; where that is unknown the message
    // is kept nowhere rather than below "/" or the working folder.
    const std::string own = ospath::ProgramFolder();
    if (own.empty()) return;
    folder = ospath::SuiteForm(own) + "\\DB\\" + month + "\\" + day + "\\";
  }
  if (!osfile::IsDir(folder)) AddsFile::Disk_CrearRutaDirectorios(folder);
  AddsFileDB::ARRAY_Append(folder + slCodigo + ".dbs", datetime_detail::DateGeneralText(tm), slMensaje);
}
