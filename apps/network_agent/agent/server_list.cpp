// The company-server list: sources.cfg from the update server into
// section "DynIP" of Quorvin.ini, and the watched servers built from it.
#include <QLabel>
#include <QListWidget>
#include <filesystem>

#include "apps/network_agent/agent/wn_principal.h"
#include "apps/network_agent/updates/agent_context.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/ui_text.h"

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
    // It may wait a minute for a server that does not answer: the window
    // says for whom it waits, and then what came instead.
    if (!actions_.UpdateIfIsPossible) return;
    agentui::SetCaption(LabelAvance,
                        "Esperando al servidor de actualizaciones " + RemoteServerReg + " (sources.cfg)...");
    const bool downloaded = actions_.UpdateIfIsPossible(empresa, pcName, "config", "sources.cfg", true);
    if (!downloaded && actions_.LastFailure) {
      const std::string failure = actions_.LastFailure();
      agentui::SetCaption(LabelAvance,
                          failure == updates::NoAnswerText()
                              ? "Sin respuesta del servidor de actualizaciones " + RemoteServerReg + "."
                              : "Servidor de actualizaciones " + RemoteServerReg + ": " + failure);
    }
  });
  RunStep([&] {
    const std::string text = Adds::File_ReadBinary(file, true, false);
    adds.INI_SetFileName(IniFile());
    // Each key the file writes takes its value (the last of two wins); no
    // key is ever removed, so a server the file no longer names, or names
    // after a blank line or on a last line without its CR LF, stays
    // watched with what earlier starts wrote.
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
