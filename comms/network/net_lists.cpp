// Network lists: resources of the network, adapters' gateways, DHCP
// servers and addresses, and the TCP connection table.
#include <dirent.h>
#include <net/if.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "comms/network/adds_net.h"
#include "comms/network/net_sources.h"
#include "core/base/event_pump.h"
#include "core/base/text_tools.h"

namespace {

// Empties a public list the way the callers may watch it: one row at a
// time, the window running after each.
void EmptyList(std::vector<std::string>& list) {
  while (!list.empty()) {
    list.erase(list.begin());
    pump::ProcessEvents();
  }
}

// The dotted text of an address as /proc/net/route and /proc/net/tcp
// print it: the stored 32 bits in hexadecimal.
uint32_t StoredAddress(const std::string& hex) { return static_cast<uint32_t>(std::stoul(hex, nullptr, 16)); }

// Joins the items, each followed by the separator, and drops the final
// separator (the whole of it, however long).
std::string JoinList(const std::vector<std::string>& items, const std::string& sDelim) {
  std::string out;
  for (const auto& i : items) out += i + sDelim;
  if (!items.empty()) out.erase(out.size() - sDelim.size());
  return out;
}

// The DHCP server of each adapter that has a lease: systemd-networkd and
// NetworkManager's own client write "SERVER_ADDRESS=", dhclient its
// "option dhcp-server-identifier" inside a lease naming the interface.
std::map<std::string, std::string> DhcpServers() {
  std::map<std::string, std::string> out;
  for (const auto& dir : netsources::Get().dhcpLeaseDirs) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.is_regular_file(ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::ifstream f(file);
      std::string line, iface, server;
      const std::string base = file.filename().string();
      // networkd names its lease files by the interface's index.
      if (!base.empty() &&
          std::all_of(base.begin(), base.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        char name[IF_NAMESIZE] = {};
        if (::if_indextoname(static_cast<unsigned>(std::stoul(base)), name)) iface = name;
      }
      // NetworkManager: "internal-<uuid>-<iface>.lease", "dhclient-<uuid>-<iface>.lease".
      if (iface.empty() && base.size() > 6 && base.substr(base.size() - 6) == ".lease") {
        size_t dash = base.rfind('-');
        if (dash != std::string::npos) iface = base.substr(dash + 1, base.size() - 6 - dash - 1);
      }
      while (std::getline(f, line)) {
        const std::string t(tools::TrimCharsView(line, " \t", "; \r"));
        if (t.empty()) continue;
        if (t.rfind("SERVER_ADDRESS=", 0) == 0) server = t.substr(15);
        if (t.rfind("interface ", 0) == 0) {
          iface = t.substr(10);
          iface.erase(std::remove(iface.begin(), iface.end(), '"'), iface.end());
        }
        if (t.rfind("option dhcp-server-identifier ", 0) == 0) server = t.substr(30);
        if (t == "}" && !iface.empty() && !server.empty()) out[iface] = server;  // the last lease counts
      }
      if (!iface.empty() && !server.empty()) out[iface] = server;
    }
  }
  return out;
}

// Linux's TCP states, as /proc/net/tcp numbers them, to the table's.
int MibState(int linuxState) {
  static const int map[] = {0, 5, 3, 4, 6, 7, 11, 1, 8, 10, 2, 9, 4};
  return linuxState >= 1 && linuxState <= 12 ? map[linuxState] : 0;
}

}  // namespace

bool AddsNet::NET_UpdateRecursos(const std::string& Raiz, int Uso) {
  EmptyList(NET_Recursos);
  NET_EnumRecursos(Raiz, Uso);
  if (NET_Recursos.empty()) return false;
  NET_Recursos.insert(NET_Recursos.begin(), "Type\tProvider\tRemoteName\tLocalName\tComment");
  return true;
}

void AddsNet::NET_EnumRecursos(const std::string& /*container*/, int /*displayType*/) {
  // No service walks the network's domains, servers and shares here: the
  // walk finds nothing.
}

std::string AddsNet::NET_GatewayList(std::string sDelim) {
  std::map<std::string, std::vector<std::string>> gateways;
  std::ifstream f(netsources::Get().route);
  std::string line;
  std::getline(f, line);  // the header
  while (std::getline(f, line)) {
    std::istringstream ls(line);
    std::string iface, dest, gw, flags;
    if (!(ls >> iface >> dest >> gw >> flags)) continue;
    uint32_t stored = StoredAddress(gw);
    if (stored == 0 || !(std::stoul(flags, nullptr, 16) & 0x2)) continue;  // RTF_GATEWAY
    auto& list = gateways[iface];
    std::string dotted = NET_IPToString(stored);
    if (std::find(list.begin(), list.end(), dotted) == list.end()) list.push_back(dotted);
  }
  std::vector<std::string> items;
  for (const auto& a : netsources::Adapters())
    for (const auto& g : gateways[a.name]) items.push_back(a.name + ":" + g);
  return JoinList(items, sDelim);
}

std::string AddsNet::NET_DHCPServerList(std::string sDelim) {
  auto servers = DhcpServers();
  std::vector<std::string> items;
  for (const auto& a : netsources::Adapters())
    if (auto it = servers.find(a.name); it != servers.end()) items.push_back(a.name + ":" + it->second);
  return JoinList(items, sDelim);
}

std::string AddsNet::NET_LocalIPList(std::string sDelim) {
  std::vector<std::string> items;
  for (const auto& a : netsources::Adapters()) items.push_back(a.ipv4.empty() ? "0.0.0.0" : a.ipv4);
  return JoinList(items, sDelim);
}

long long AddsNet::NET_Stat(bool ExcluirLocalhost, int FiltrarSoloEstado, long long FiltrarSoloPuertoLocal,
                            long long FiltrarSoloPuertoRemoto) {
  long long result = 0;
  EmptyList(Net_Stat_Lista);
  std::ifstream f(netsources::Get().tcp);
  if (!f) return -1;  // no TCP table on this system
  std::string line;
  std::getline(f, line);  // the header
  while (std::getline(f, line)) {
    std::istringstream ls(line);
    std::string slot, local, remote, st;
    if (!(ls >> slot >> local >> remote >> st)) continue;
    size_t lc = local.find(':'), rc = remote.find(':');
    if (lc == std::string::npos || rc == std::string::npos) continue;
    uint32_t localAddr = StoredAddress(local.substr(0, lc));
    uint32_t remoteAddr = StoredAddress(remote.substr(0, rc));
    long long localPort = std::stol(local.substr(lc + 1), nullptr, 16);
    long long remotePort = std::stol(remote.substr(rc + 1), nullptr, 16);
    int state = MibState(std::stoi(st, nullptr, 16));
    // The table stores a port in network order in the low 16 bits.
    auto stored = [](long long port) { return ((port & 0xFF) << 8) | ((port >> 8) & 0xFF); };
    std::string localText = NET_IPToString(localAddr);
    if (ExcluirLocalhost && (localText == "127.0.0.1" || localText == "0.0.0.0")) continue;
    if (FiltrarSoloEstado != 0 && FiltrarSoloEstado != state) continue;
    if (FiltrarSoloPuertoLocal != 0 && FiltrarSoloPuertoLocal != localPort) continue;
    if (FiltrarSoloPuertoRemoto != 0 && FiltrarSoloPuertoRemoto != remotePort) continue;
    std::string row;
    for (const std::string& field :
         {localText, std::to_string(localPort), NET_IPToString(remoteAddr), std::to_string(remotePort),
          NET_TcpStateName(state), std::to_string(static_cast<int32_t>(localAddr)),
          std::to_string(stored(localPort)), std::to_string(static_cast<int32_t>(remoteAddr)),
          std::to_string(stored(remotePort)), std::to_string(state)})
      row += field + "\t";
    Net_Stat_Lista.push_back(row);
    ++result;
  }
  return result;
}

bool AddsNet::Net_Stat_CloseConnection(long long IndexFromStat) {
  if (IndexFromStat <= 0 || IndexFromStat > static_cast<long long>(Net_Stat_Lista.size())) return false;
  // Ending a connection of another program needs a service this system
  // does not offer to programs: the row's connection stays.
  return false;
}

std::string AddsNet::NET_IPToString(uint32_t address) {
  // The four bytes in memory order, as the table stores them.
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&address);
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
         std::to_string(b[3]);
}

void AddsNet::NET_PortToHost(long long storedPort, long long& result) {
  result = (storedPort & 0xFF) * 256 + ((storedPort >> 8) & 0xFF);
}

std::string AddsNet::NET_TcpStateName(int state) {
  static const char* const names[] = {"",         "CLOSED",    "LISTEN",    "SYN_SENT",   "SYN_RCVD",
                                      "ESTAB",    "FIN_WAIT1", "FIN_WAIT2", "CLOSE_WAIT", "CLOSING",
                                      "LAST_ACK", "TIME_WAIT", "DELETE_TCB"};
  return state >= 1 && state <= 12 ? names[state] : "";
}
