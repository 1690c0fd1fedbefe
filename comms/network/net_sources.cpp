/*
 * Keeps the one set of sources that Get, Set and Adapters share, and lists the machine's network
 * adapters. Adapters returns the interfaces of that set when it holds some; otherwise it asks the
 * system and builds one entry per adapter name.
 */
#include "comms/network/net_sources.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace netsources {
namespace {
Sources& Current() {
  static Sources s;
  return s;
}
}  // namespace

const Sources& Get() { return Current(); }
void Set(Sources sources) { Current() = std::move(sources); }

std::vector<Interface> Adapters() {
  if (!Get().interfaces.empty()) return Get().interfaces;
  std::vector<Interface> out;
  struct Seen {
    unsigned index;
    Interface iface;
  };
  std::vector<Seen> seen;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name || (a->ifa_flags & IFF_LOOPBACK)) continue;
    // getifaddrs gives an entry for each address, so an adapter can come up several times; they
    // are merged by name, and the first IPv4 address found stays.
    auto it =
        std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.iface.name == a->ifa_name; });
    if (it == seen.end()) {
      seen.push_back({::if_nametoindex(a->ifa_name), {a->ifa_name, ""}});
      it = seen.end() - 1;
    }
    if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET && it->iface.ipv4.empty()) {
      char buf[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, buf, sizeof buf);
      it->iface.ipv4 = buf;
    }
  }
  ::freeifaddrs(list);
  // The stable sort keeps the order of discovery between equal indexes.
  std::stable_sort(seen.begin(), seen.end(), [](const Seen& x, const Seen& y) { return x.index < y.index; });
  for (auto& s : seen) out.push_back(std::move(s.iface));
  return out;
}

}  // namespace netsources
