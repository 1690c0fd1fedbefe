// The company-server list: sources.cfg from the update server into
// section "DynIP" of Quorvin.ini, and the watched servers built from it.
#include <QListWidget>
#include <filesystem>

#include "apps/network_agent/agent/wn_principal.h"
#include "core/os_file.h"
#include "core/os_path.h"
#include "core/win1252.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/ui_text.h"

void wnPrincipal::UpdateSources() {
  Adds& adds = Adds::Shared();
  std::string empresa, pcName;
  RunStep([&] {
    adds.INI_SetFileName(IniFile());
    empresa = adds.INI_GetString("Registracion", "Empresa", "");
    pcName = Machine();
  });
  const std::string file = folder_ + "\\sources.cfg";
  RunStep([&] {
    const std::string native = ospath::Native(file);
    if (!native.empty() && osfile::Exists(native)) std::filesystem::remove(native);
  });
  RunStep([&] {
    // The update client's get-file request, whatever the local version.
    if (actions_.UpdateIfIsPossible)
      actions_.UpdateIfIsPossible(empresa, pcName, "config", "sources.cfg", true);
  });
  RunStep([&] {
    const std::string text = Adds::File_ReadBinary(file, true, false);
    adds.INI_SetFileName(IniFile());
    for (const auto& [key, value] : ParseSourcesCfg(text)) {
      // Only the section's own keys: a key that would read as a section
      // header or a comment is not written.
      if (!IsStorableSourcesKey(key)) continue;
      adds.INI_PutString("DynIP", key, value);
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
