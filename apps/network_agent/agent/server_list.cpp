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

namespace {

// The value of a header of the raw answer, looked up without regard to
// case; "" when missing.
std::string HeaderValue(const std::string& headers, const std::string& name) {
  size_t at = 0;
  while (at < headers.size()) {
    size_t end = headers.find("\r\n", at);
    if (end == std::string::npos) end = headers.size();
    const std::string line = headers.substr(at, end - at);
    const size_t sep = line.find(": ");
    if (sep != std::string::npos && win1252::EqualsNoCase(line.substr(0, sep), name))
      return line.substr(sep + 2);
    at = end + 2;
  }
  return "";
}

}  // namespace

bool wnPrincipal::FetchSourcesDirect(const std::string& empresa, const std::string& pcName) {
  // The get-file request of the update server for one file, asked for
  // whatever the local version: a body of at most 5 characters means "up
  // to date", a body as long as its content-length is the file.
  const std::string url =
      "http://" + RemoteServerReg + "/ostrevo/updategetfile.cgi?empresa=" + Adds::URL_Encode(empresa) +
      "&group=" + Adds::URL_Encode("config") + "&pcname=" + Adds::URL_Encode(pcName) +
      "&filename=" + Adds::URL_Encode("sources.cfg") + "&version=" + Adds::URL_Encode("0");
  const std::string answer = Adds::NET_HTTPget(SocketXCli, url, "", "", 60).value_or("");
  std::string body = answer, headers;
  if (const size_t cut = answer.find("\r\n\r\n"); cut != std::string::npos) {
    headers = answer.substr(0, cut);
    body = answer.substr(cut + 4);
  }
  if (body.size() <= 5) return true;
  const std::string length = HeaderValue(headers, "content-length");
  if (length.empty() || length.find_first_not_of("0123456789 ") != std::string::npos) return false;
  if (std::stoull(length) != body.size()) return false;
  return Adds::File_SaveBinary(folder_ + "\\sources.cfg", body);
}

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
    if (actions_.UpdateIfIsPossible)
      actions_.UpdateIfIsPossible(empresa, pcName, "config", "sources.cfg", true);
    else
      FetchSourcesDirect(empresa, pcName);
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
