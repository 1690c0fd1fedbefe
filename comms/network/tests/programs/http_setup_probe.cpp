// Sets up an HTTP-server control as a program that answers HTTP requests
// does, from the folder it was copied into, and writes the control's two
// folders, one a line.
#include <cstdio>

#include "comms/network/adds_net.h"

int main() {
  HttpServerSettings control;
  AddsNet::Config_Hessla_CompatibleHTTPd(control, "probe", 1, 1);
  std::printf("%s\n%s\n", control.VirtualPath.c_str(), control.CGIDirectory.c_str());
  return 0;
}
