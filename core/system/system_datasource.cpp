#include "core/files/os_path.h"
#include "core/ini/adds_ini.h"
#include "core/system/adds_system.h"

DBSource AddsSystem::DB_InitSource(std::string_view DatabaseName,
                                   const std::function<void(const DBSource&)>& dataControls,
                                   std::string_view programFolder) {
  std::string folder;
  if (!programFolder.empty()) {
    folder = std::string(programFolder);
  } else if (const std::string own = ospath::ProgramFolder(); !own.empty()) {
    folder = ospath::SuiteForm(own);
  }
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (folder.empty()) {
    // No folder to keep DB.ini in (the program's own is unknown): the
    // defaults, and nothing read or written in "\" instead.
    DBSource src;
    src.Connect = "Access";
    src.DatabaseName = std::string(DatabaseName);
    if (dataControls) dataControls(src);
    return src;
  }
  const std::string defaultDb = folder + "\\" + std::string(DatabaseName);

  // Through this instance's INI access when it is part of the utility
  // class, so its current file is the one it had before.
  AddsIni* ini = dynamic_cast<AddsIni*>(this);
  AddsIni own;
  if (!ini) ini = &own;

  ini->INI_SetFileName(folder + "\\DB.ini");
  DBSource src;
  bool connectMissing = ini->INI_GetString("DBSource", "Connect", "").empty();
  bool databaseMissing = ini->INI_GetString("DBSource", "DatabaseName", "").empty();
  src.Connect = ini->INI_GetString("DBSource", "Connect", "Access");
  src.DatabaseName = ini->INI_GetString("DBSource", "DatabaseName", defaultDb);
  // Only what is missing gets its default: a configured database stays.
  if (connectMissing) ini->INI_PutString("DBSource", "Connect", "Access");
  if (databaseMissing) ini->INI_PutString("DBSource", "DatabaseName", defaultDb);
  if (dataControls) dataControls(src);
  ini->INI_SetLastFileName();
  return src;
}
