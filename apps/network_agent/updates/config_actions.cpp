// The configuration backup and restore through the update server, and the
// shortcuts of the suite's programs.
#include <filesystem>

#include "apps/network_agent/shell_folders/shell_folders.h"
#include "apps/network_agent/updates/agent_actions.h"
#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "apps/network_agent/updates/restore_place.h"
#include "apps/network_agent/updates/zip_tool.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"

namespace {

namespace fs = std::filesystem;

struct ShortcutRow {
  const char* group;
  const char* file;
  const char* name;
};

constexpr ShortcutRow kStartup[] = {
    {"Inicio", "Quorvin.exe", "Quorvin"},
    {"Inicio", "OstrevoExchange.exe", "OstrevoExchange"},
    {"Inicio", "Pratel_Dunesca.exe", "Pratel Dunesca"},
    {"Inicio", "Morandel.exe", "Pratel Calvaro"},
    {"Inicio", "Fenwarra.exe", "Fenwarra"},
};

constexpr ShortcutRow kSuite[] = {
    {"Ostrevo", "Quorvin.exe", "Quorvin"},
    {"Ostrevo", "OstrevoExchange.exe", "OstrevoExchange"},
    {"Ostrevo", "Pratel_Dunesca.exe", "Pratel Dunesca"},
    {"Ostrevo", "Morandel.exe", "Pratel Calvaro"},
    {"Ostrevo", "Lumbreth.exe", "Lumbreth"},
    {"Ostrevo", "Fenwarra.exe", "Fenwarra"},
    {"Ostrevo", "Pellamar.exe", "Pellamar"},
    {"Ostrevo", "Tessardo.exe", "Tessardo"},
    {"Ostrevo", "Lumbreth.hlp", "Ayuda de Lumbreth"},
    {"Ostrevo", "Fenwarra.hlp", "Ayuda de Fenwarra"},
    {"Ostrevo", "Pellamar.hlp", "Ayuda de Pellamar"},
};

std::string T(const char* utf8) { return win1252::FromUtf8(utf8); }

// What a configuration backup holds and a restore writes back: the suite
// folder's settings and record files.
const std::vector<std::string> kConfigurationFiles = {"*.ini", "*.dbs"};

// The label of a restore that did not happen.
std::string RestoreFailedLabel() {
  return win1252::FromUtf8("Recuperación fallida: no se ha restaurado nada.");
}

// The names a restore left out, at most this many shown.
constexpr size_t kRefusedShown = 40;

// A program "X.exe" of the suite folder may lie here as "X".
bool InSuiteFolder(const std::string& suitePath) {
  if (osfile::Exists(suitePath)) return true;
  return suitePath.size() > 4 && win1252::EqualsNoCase(suitePath.substr(suitePath.size() - 4), ".exe") &&
         osfile::Exists(suitePath.substr(0, suitePath.size() - 4));
}

}  // namespace

void AgentActions::Backup(const std::string& empresa, const std::string& pcname) {
  Label("...");
  const std::string archive = client_.SuiteFile("Instalables\\Configuracion.zip");
  std::error_code ec;
  if (const std::string native = ospath::Native(archive); !native.empty()) fs::remove(native, ec);
  AddsFile::Disk_CrearRutaDirectorios(client_.SuiteFile("Instalables"));
  // The system's zip in place of the tool the server delivers for Windows:
  // every "*.ini" and "*.dbs" file of the suite folder.
  const bool made = updates::ZipTool::Add(archive, ctx_.SuiteFolder, kConfigurationFiles);

  // An archive that was not made whole (no files, zip failed or ran past
  // its time) is never sent: the server would keep it in place of the last
  // good backup.
  const std::string content = made ? AddsFile::File_ReadBinary(archive) : std::string();
  if (!content.empty() && client_.UploadConfiguration(empresa, pcname, content)) {
    Label("Backup correcto!.");
  } else {
    ui::MessageBox(ctx_.window, T("No pudo subirse el backup al server en Internet. Reintente la operación."),
                   ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    Label("Backup fallido.");
  }
}

void AgentActions::Restore(const std::string& empresa, const std::string& pcname) {
  Label("...");
  const std::string archive = client_.SuiteFile("Instalables\\temp.zip");
  // Without the archive there is nothing to restore, and the user is told
  // what the server did instead.
  if (!client_.DownloadAndRun(updates::DownloadConfigurationQuery(empresa, pcname), "", "/ostrevo/", true,
                              true, true, archive)) {
    const std::string server = ctx_.RemoteServerReg ? ctx_.RemoteServerReg() : "";
    ui::MessageBox(ctx_.window,
                   T("No pudo descargarse la configuración guardada del servidor de actualizaciones ") +
                       server + ":\r\n" + client_.LastFailure() + "\r\n\r\n" + T("No se ha restaurado nada."),
                   ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    Label(RestoreFailedLabel());
    return;
  }
  // The archive is read here in place of the tool the server delivers for
  // Windows; the restore tells its own failures, as that tool did in its
  // window.
  std::string message;
  std::vector<std::string> refused;
  // Held until the restored files are whole: another copy of the agent
  // does not end this one meanwhile.  The restored Quorvin.ini keeps this
  // installation's fingerprints: the restore writes them into it before it
  // takes its place.
  const updates::RestoreMark mark(ospath::Native(ctx_.SuiteFolder));
  if (updates::ZipTool::Extract(archive, ctx_.SuiteFolder, kConfigurationFiles, message, refused)) {
    // The settings in memory are the old ones: read the restored files
    // from disk from now on, never write the old ones back over them.
    Adds& a = Adds::Shared();
    a.INI_SetFileName(updates::QuorvinIni(ctx_.SuiteFolder));
    a.INI_SetLastFileName();
    // A configuration holds no programs nor folders: whatever else the
    // archive brought stays out, and the user is told what.
    if (!refused.empty()) {
      std::string text = T("Solo se restauran los ficheros de configuración (*.ini y *.dbs) que están en la "
                           "raíz del archivo; no se ha restaurado:") +
                         "\r\n\r\n";
      for (size_t i = 0; i < refused.size() && i < kRefusedShown; ++i) text += refused[i] + "\r\n";
      if (refused.size() > kRefusedShown)
        text += T("... y ") + std::to_string(refused.size() - kRefusedShown) + T(" más.") + "\r\n";
      ui::MessageBox(ctx_.window, text, ui::MsgButtons::Ok, ui::MsgIcon::Warning);
    }
    Label("Instalacion finalizada!.");
  } else {
    ui::MessageBox(ctx_.window, message, ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    Label(RestoreFailedLabel());
  }
}

void AgentActions::Shortcuts() {
  Label("...");
  SpecialFolders& folders = folders_ ? *folders_ : SpecialFolders::Shared();
  const bool startup =
      ui::MessageBox(
          ctx_.window,
          T("Desea que también se creen accesos directos en el Inicio, para que el sistema se ejecute "
            "automáticamente al iniciar la PC?"),
          ui::MsgButtons::YesNo, ui::MsgIcon::Question, "", ui::MsgResult::Yes) == ui::MsgResult::Yes;
  auto make = [&](const ShortcutRow& row) {
    const std::string file = client_.SuiteFile(row.file);
    if (!InSuiteFolder(file)) return;
    std::string group = row.group;
    bool allUsers = true;
    folders.Win_CreateShortCutSTKit(group, file, "", row.name, allUsers, true);
  };
  if (startup)
    for (const auto& row : kStartup) make(row);
  for (const auto& row : kSuite) make(row);
  Label("Creacion de iconos finalizada!.");
}
