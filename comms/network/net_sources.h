#pragma once
// Where the network members read this machine's network facts.  Each has
// the system's file by default; tests point them at fixtures.  The CIFS
// mounts are read with the suite's paths (ospath::SetMountTable).
#include <string>
#include <vector>

namespace netsources {

struct Interface {
  std::string name;  // the adapter's name, as its description
  std::string ipv4;  // "" when it has no IPv4 address
};

struct Sources {
  std::string sambaConf = "/etc/samba/smb.conf";  // the shares this machine offers
  std::string route = "/proc/net/route";          // gateways and the default route
  std::string tcp = "/proc/net/tcp";              // the TCP connection table
  std::vector<std::string> dhcpLeaseDirs = {"/run/systemd/netif/leases", "/var/lib/NetworkManager",
                                            "/var/lib/dhcp"};
  // The adapters; empty means the system's own (loopback left out).
  std::vector<Interface> interfaces;
  std::string hostName;  // empty means the system's own
};

const Sources& Get();
// Replaces the sources; Set({}) restores the system's.
void Set(Sources sources);

// Non-loopback adapters in the system's order, from Get().interfaces when
// set, else from the system.
std::vector<Interface> Adapters();

}  // namespace netsources
