// The company-server list: sources.cfg from the update server into
// section "DynIP" of Quorvin.ini, and the watched servers built from it.
#include <QLabel>
#include <QListWidget>
#include <filesystem>
#include <set>

#include "apps/network_agent/agent/wn_principal.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/ui_text.h"

namespace {

// Rewrites the INI file without the company-server keys of section "DynIP"
// that `kept` (keys, any letter case) does not name; every other line stays
// as it is.
void DropWithdrawnServers(const std::string& iniFile, const std::vector<std::string>& kept) {
  clsINI ini;
  ini.ReadIniFile(iniFile);
  if (ini.LoadFailed()) return;
  std::set<std::string> keep;
  for (const std::string& k : kept) keep.insert(win1252::Lower(k));
  std::string text;
  bool inDynIP = false;
  bool dropped = false;
  for (int n = 1; n <= ini.LineCount(); ++n) {
    const std::string& line = ini.Line(n);
    if (clsINI::IsSectionLine(line)) {
      inDynIP = win1252::EqualsNoCase(line, "[DynIP]");
    } else if (const size_t eq = line.find('='); inDynIP && eq != std::string::npos) {
      const std::string key = line.substr(0, eq);
      if (IsDynIPServerKey(key) && !keep.count(win1252::Lower(tools::TrimBlanks(key)))) {
        dropped = true;
        continue;
      }
    }
    text += line + "\r\n";
  }
  if (dropped) osfile::WriteAtomic(iniFile, text);
}

}  // namespace

void wnPrincipal::UpdateSources() {
  Adds& adds = Adds::Shared();
  std::string empresa, pcName;
  RunStep([&] {
    adds.INI_SetFileName(IniFile());
    empresa = adds.INI_GetString("Registracion", "Empresa", "");
    pcName = Machine();
  });
  const std::string file = folder_ + "\\sources.cfg";
  bool removed = false;
  RunStep([&] {
    const std::string native = ospath::Native(file);
    if (!native.empty() && osfile::Exists(native)) std::filesystem::remove(native);
    removed = !native.empty() && !osfile::Exists(native);
  });
  bool downloaded = false;
  RunStep([&] {
    // The update client's get-file request, whatever the local version.
    // It may wait a minute for a server that does not answer: the window
    // says for whom it waits, and then what came instead.
    if (!actions_.UpdateIfIsPossible) return;
    LabelAvance->setText(
        ui::Q("Esperando al servidor de actualizaciones " + RemoteServerReg + " (sources.cfg)..."));
    downloaded = actions_.UpdateIfIsPossible(empresa, pcName, "config", "sources.cfg", true);
    if (!downloaded && actions_.LastFailure) {
      const std::string failure = actions_.LastFailure();
      LabelAvance->setText(
          ui::Q(failure == updates::NoAnswerText()
                    ? "Sin respuesta del servidor de actualizaciones " + RemoteServerReg + "."
                    : "Servidor de actualizaciones " + RemoteServerReg + ": " + failure));
    }
    // Only a file this request wrote is the server's current list.
    downloaded = downloaded && removed && osfile::Exists(file);
  });
  RunStep([&] {
    const std::string text = Adds::File_ReadBinary(file, true, false);
    adds.INI_SetFileName(IniFile());
    std::vector<std::string> written;
    bool yieldsServer = false;
    for (const auto& [key, value] : ParseSourcesCfg(text)) {
      // Only the section's own keys: a key that would read as a section
      // header or a comment is not written.
      if (!IsStorableSourcesKey(key)) continue;
      adds.INI_PutString("DynIP", key, value);
      written.push_back(key);
      yieldsServer = yieldsServer || IsWatchedServerEntry(key, value);
    }
    // The new list is the whole list: a company server it no longer has is
    // no longer watched.  A file that gives no server to watch (no key at
    // all, or only other keys) is no list of servers.
    if (downloaded && yieldsServer) {
      DropWithdrawnServers(IniFile(), written);
      adds.INI_SetFileName(IniFile());
    }
  });
}

void wnPrincipal::LoadServerList() {
  Adds& adds = Adds::Shared();
  RunStep([&] { adds.INI_SetFileName(IniFile()); });
  for (int n = 1; n <= kMaxDynIPServers; ++n) {
    RunStep([&] {
      std::optional<DynIPServer> entry = ParseDynIPServer(adds.INI_GetString("DynIP", DynIPServerKey(n), ""));
      if (!entry) return;
      DynIPList.push_back(*entry);
      ListaDestinos->addItem(ui::Q(entry->Name + "\t..."));
    });
  }
}
