// The HTTP-server set-up and the answer header of a program that answers
// HTTP requests itself.
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "comms/network/adds_net.h"
#include "core/files/os_path.h"

void AddsNet::Config_Hessla_CompatibleHTTPd(HttpServerCtl& Control, const std::string& pServerSoftware,
                                            long long pMaxConnections, long long TimeoutConnectionsMin,
                                            bool pCGIEnable) {
  // The running program's folder, native: it stays the path it was found
  // as, whatever its name.  Where it is unknown the control is given no
  // folder ("") rather than ones in "/" or in the working folder.
  const std::string folder = ospath::ProgramFolder();
  const std::string webPages = ospath::JoinNative(folder, "webpages");
  const std::string cgiBin = ospath::JoinNative(folder, "cgi-bin");
  // Made by their native paths, as the folder path creation makes every
  // level: a suite text of them would reach through its levels again, where
  // a name Windows-1252 cannot spell, or one holding "\", is not the folder
  // the program runs from.  A level that cannot be made is left, as there.
  std::error_code ec;
  if (!webPages.empty()) std::filesystem::create_directories(webPages, ec);
  if (!cgiBin.empty()) std::filesystem::create_directories(cgiBin, ec);
  // A refused value passes to the caller, and the ones after it stay unset.
  Control.SetVirtualPath(webPages);
  Control.SetCGIDirectory(cgiBin);
  Control.SetServerSoftware(pServerSoftware);
  Control.SetVisible(false);
  // Running programs from a folder on request is off unless asked for.
  Control.SetCGIEnable(pCGIEnable);
  Control.SetMaxConnections(pMaxConnections);
  Control.SetTrapFileEnable(true);
  Control.SetConnectionTimeout(TimeoutConnectionsMin);
}

std::string AddsNet::NET_HTTPsend(const std::string& /*tmpURL*/, const std::string& tmpContent) {
  if (tmpContent.empty()) return "";
  return "HTTP/1.1 200 OK\r\n"
         "Age: 0\r\n"
         "Server: HTTPd ActiveX (Win32)\r\n"
         "Vary: Host\r\n"
         "Last-Modified: Sun, 03 Sep 2000 20:16:08 GMT\r\n"
         "Content-Length: " +
         std::to_string(tmpContent.size()) +
         "\r\n"
         "Connection: close\r\n"
         "Xonnection: open\r\n"
         "Content-Type: application/octet-stream\r\n"
         "\r\n" +
         tmpContent;
}
