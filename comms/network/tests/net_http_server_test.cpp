#include <gtest/gtest.h>

#include <filesystem>

#include "comms/network/adds_net.h"

namespace {

TEST(HttpServerSetUp, MakesTheFoldersAndSetsThePropertiesWithCgiOffByDefault) {
  const auto exeDir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  for (int run = 0; run < 2; ++run) {  // a second run leaves the folders as they are
    HttpServerSettings c;
    AddsNet::Config_Hessla_CompatibleHTTPd(c, "Ostrevo/1.0", 12, 5);
    EXPECT_EQ(c.VirtualPath, (exeDir / "webpages").string());
    EXPECT_EQ(c.CGIDirectory, (exeDir / "cgi-bin").string());
    EXPECT_EQ(c.ServerSoftware, "Ostrevo/1.0");
    EXPECT_FALSE(c.Visible);
    EXPECT_FALSE(c.CGIEnable);
    EXPECT_EQ(c.MaxConnections, 12);
    EXPECT_TRUE(c.TrapFileEnable);
    EXPECT_EQ(c.ConnectionTimeout, 5);
    EXPECT_TRUE(std::filesystem::is_directory(exeDir / "webpages"));
    EXPECT_TRUE(std::filesystem::is_directory(exeDir / "cgi-bin"));
  }
  HttpServerSettings cgi;
  AddsNet::Config_Hessla_CompatibleHTTPd(cgi, "x", 1, 1, true);
  EXPECT_TRUE(cgi.CGIEnable);
}

TEST(HttpServerSetUp, ARefusedPropertyReachesTheCallerAndStopsTheRest) {
  struct Refusing : HttpServerSettings {
    void SetServerSoftware(const std::string&) override { throw std::invalid_argument("no"); }
  } c;
  EXPECT_THROW(AddsNet::Config_Hessla_CompatibleHTTPd(c, "x", 3, 4), std::invalid_argument);
  EXPECT_FALSE(c.CGIDirectory.empty());
  EXPECT_EQ(c.MaxConnections, 0);
}

TEST(HttpSend, HeaderBlockThenTheContent) {
  EXPECT_EQ(AddsNet::NET_HTTPsend("", ""), "");
  EXPECT_EQ(AddsNet::NET_HTTPsend("ignored", "hola!"),
            "HTTP/1.1 200 OK\r\nAge: 0\r\nServer: HTTPd ActiveX (Win32)\r\nVary: Host\r\n"
            "Last-Modified: Sun, 03 Sep 2000 20:16:08 GMT\r\nContent-Length: 5\r\nConnection: close\r\n"
            "Xonnection: open\r\nContent-Type: application/octet-stream\r\n\r\nhola!");
}

}  // namespace
