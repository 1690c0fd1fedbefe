#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "comms/network/adds_net.h"
#include "comms/network/net_sources.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "test_support/net_peer.h"
#include "test_support/temp_dir.h"

namespace {

// A machine with the suite's drive C in a scratch folder, its Samba
// shares and its CIFS mounts written by the test.
class NetNamesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* v : {"OSTREVO_DRIVES", "OSTREVO_SHARES"})
      saved_.emplace_back(v, std::getenv(v) ? std::optional<std::string>(std::getenv(v)) : std::nullopt);
    for (const char* d :
         {"c/Datos/Eventos", "c/Datosx", "c/Spool", "mnt/srv/sub/Informes", "mnt/esp", "otro", "share"})
      std::filesystem::create_directories(Path(d));
    ::setenv("OSTREVO_DRIVES", ("C=" + Path("c") + ";Z=" + Path("mnt/srv/sub")).c_str(), 1);
    ::unsetenv("OSTREVO_SHARES");
    WriteBytes(Path("smb.conf"),
               "# shares of the control room\n[global]\n  netbios name = pc1\n"
               "[Dat]\n path = " +
                   Path("c/Dat") + "\n[Datos]\n path = " + Path("c/Datos") +
                   "\n comment = Datos de la central\n max connections = 4\n"
                   "[impresora]\n path = " +
                   Path("c/Spool") +
                   "\n printable = yes\n"
                   "[oculto]\n path = " +
                   Path("c/Datosx") +
                   "\n available = no\n"
                   "[C]\n path = " +
                   Path("c") + "\n[homes]\n comment = Home\n");
    WriteBytes(Path("mounts"), "proc /proc proc rw 0 0\n//SRV2/Compartido " + Path("mnt/srv") +
                                   " cifs rw,relatime 0 0\n//SRV2/Con\\040espacio " + Path("mnt/esp") +
                                   " cifs rw 0 0\n");
    netsources::Sources s;
    s.sambaConf = Path("smb.conf");
    s.route = Path("route");
    netsources::Set(s);
    ospath::SetMountTable(Path("mounts"));
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    ospath::SetMountTable("");
    netsources::Set({});
    TempDirTest::TearDown();
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(NetNamesTest, MachineNameFromSambaOrTheHostName) {
  EXPECT_EQ(AddsNet::NET_CurrentMachineName(), "PC1");
  netsources::Sources s;
  s.sambaConf = Path("none.conf");
  s.hostName = "servidor-central-de-asistencia.example.es";
  netsources::Set(s);
  EXPECT_EQ(AddsNet::NET_CurrentMachineName(), "SERVIDOR-CENTRA");
}

TEST_F(NetNamesTest, UncFormOfLocalFoldersInsideDiskShares) {
  struct Case {
    std::string in, out;
  } cases[] = {
      // "Dat" is listed first, but a share ends only at a "\" of the path.
      {"C:\\Datos\\Eventos\\", "\\\\PC1\\Datos\\Eventos\\"},
      {"C:\\Datos\\Eventos", "\\\\PC1\\Datos\\Eventos"},
      {"C:\\Datos\\", "\\\\PC1\\Datos\\"},
      {"C:\\Datos", "\\\\PC1\\Datos"},
      {"c:\\datos\\eventos", "\\\\PC1\\Datos\\eventos"},  // the rest keeps the caller's case
      {"C:\\Datosx\\a", "\\\\PC1\\C\\Datosx\\a"},         // the hidden share is not offered
      {"C:\\Eventos\\", "\\\\PC1\\C\\Eventos\\"},
      {"C:\\", "\\\\PC1\\C\\"},
      {"C:\\Spool\\x", "\\\\PC1\\C\\Spool\\x"},  // a printer share never matches
      {Path("c/Datos/Eventos"), "\\\\PC1\\Datos\\Eventos"},
      {Path("otro"), Path("otro")},  // inside no share
  };
  for (const auto& c : cases) EXPECT_EQ(AddsNet::NET_GetUncName(c.in), c.out) << c.in;
}

TEST_F(NetNamesTest, UncFormOfMountedSharesAndPathsThatMapNowhere) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Z:\\Informes\\", "\\\\SRV2\\Compartido\\sub\\Informes\\"},
      {Path("mnt/srv/sub"), "\\\\SRV2\\Compartido\\sub"},
      {Path("mnt/esp/x"), "\\\\SRV2\\Con espacio\\x"},
      {"\\\\PC3\\Otro\\x", "\\\\PC3\\Otro\\x"},
      {"Q:\\sin\\unidad", ""},
      {"relativo\\x", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AddsNet::NET_GetUncName(c.in), c.out) << c.in;
  // Without any share a local path comes back as it is.
  netsources::Sources s;
  s.sambaConf = Path("none.conf");
  netsources::Set(s);
  EXPECT_EQ(AddsNet::NET_GetUncName("C:\\Datos\\"), "C:\\Datos\\");
}

// The share map that the suite's paths are read through is the one that
// gives a folder its network form: every share of it, mounted or named in
// OSTREVO_SHARES, a mount of a folder below a share included, maps the same
// way in both directions; a share named twice keeps its mount both ways.
TEST_F(NetNamesTest, AShareMapsTheSameWayBothWays) {
  for (const char* d : {"mnt/inf/2024", "mnt/srv/x", "share/a", "doble"})
    std::filesystem::create_directories(Path(d));
  WriteBytes(Path("mounts"), "//SRV2/Compartido " + Path("mnt/srv") +
                                 " cifs rw 0 0\n//SRV2/Con\\040espacio " + Path("mnt/esp") +
                                 " cifs rw 0 0\n//SRV3/Datos/Informes " + Path("mnt/inf") + " smb3 rw 0 0\n");
  ::setenv("OSTREVO_SHARES", ("PC9/Datos=" + Path("share") + ";SRV2\\Compartido=" + Path("doble")).c_str(),
           1);
  ospath::ReloadMaps();
  struct Case {
    std::string unc, native;
  } cases[] = {
      {"\\\\SRV2\\Compartido\\sub\\Informes", Path("mnt/srv/sub/Informes")},
      {"\\\\SRV2\\Compartido\\x\\", Path("mnt/srv/x") + "/"},
      {"\\\\SRV2\\Con espacio\\x", Path("mnt/esp/x")},
      {"\\\\PC9\\Datos\\a", Path("share/a")},
      {"\\\\PC9\\Datos", Path("share")},
      {"\\\\SRV3\\Datos\\Informes\\2024", Path("mnt/inf/2024")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ospath::Native(c.unc), c.native) << c.unc;
    EXPECT_EQ(AddsNet::NET_GetUncName(c.native), c.unc) << c.native;
  }
  // Letter case does not part a name from its share; the deeper mount holds
  // what lies below it.
  EXPECT_EQ(ospath::Native("\\\\srv2\\compartido\\x"), Path("mnt/srv/x"));
  EXPECT_EQ(ospath::Native("\\\\SRV3\\Datos\\Informes\\..\\x"), Path("mnt/inf/x"));
  EXPECT_EQ(ospath::Native("\\\\SRV3\\Datos\\Otros"), "");
  // The name given twice: its mount, both ways; the other folder is in no share.
  EXPECT_EQ(ospath::Native("\\\\SRV2\\Compartido\\x"), Path("mnt/srv/x"));
  EXPECT_EQ(AddsNet::NET_GetUncName(Path("doble")), Path("doble"));
}

// A folder inside a share whose name Windows-1252 cannot spell (or that
// holds "\\"), beside one spelled the same: its network form would lead to
// the other, so it keeps the form it was given.
TEST_F(NetNamesTest, AFolderThatNoNetworkFormSpellsKeepsItsOwnForm) {
  for (const char* d :
       {"mnt/srv/\xCE\xA9mega", "mnt/srv/\xCE\xA3mega", "mnt/srv/a\\b", "mnt/srv/a/b", "mnt/srv/c"})
    std::filesystem::create_directories(Path(d));
  WriteBytes(Path("mounts"), "//SRV2/Compartido " + Path("mnt/srv") + " cifs rw 0 0\n");
  ospath::ReloadMaps();
  for (const char* d : {"mnt/srv/\xCE\xA9mega", "mnt/srv/\xCE\xA3mega", "mnt/srv/a\\b"}) {
    const std::string suite = ospath::SuiteForm(Path(d));
    EXPECT_EQ(AddsNet::NET_GetUncName(suite), suite) << d;
  }
  EXPECT_EQ(AddsNet::NET_GetUncName(Path("mnt/srv/c")), "\\\\SRV2\\Compartido\\c");
}

TEST_F(NetNamesTest, ShareTableOfThisMachineOnly) {
  std::vector<NET_ShareInfo> t;
  ASSERT_EQ(AddsNet::NET_ShareList(t, ""), 5);
  std::vector<std::string> names;
  for (const auto& r : t) names.push_back(r.NetName);
  EXPECT_EQ(names, (std::vector<std::string>{"Dat", "Datos", "impresora", "C", "IPC$"}));
  EXPECT_EQ(t[1].Remark, "Datos de la central");
  EXPECT_EQ(t[1].MaxUses, 4);
  EXPECT_EQ(t[1].ShareType, 0);
  EXPECT_EQ(t[2].ShareType, 1);
  EXPECT_NE(t[4].ShareType, 0);
  EXPECT_EQ(AddsNet::NET_ShareListNT(t, "\\\\pc1"), 5);
  std::vector<NET_ShareInfo> other = {NET_ShareInfo{}};
  EXPECT_EQ(AddsNet::NET_ShareListNT(other, "PC2"), 0);
  EXPECT_EQ(AddsNet::NET_ShareList9x(other, ""), 0);
  EXPECT_EQ(other.size(), 1u);
}

TEST_F(NetNamesTest, RemoteTimeIsNeverThisMachinesTimeInDisguise) {
  auto near = [](DateTime a, DateTime b) { return std::abs(a.serial - b.serial) < 5.0 / 86400; };
  EXPECT_TRUE(near(AddsNet::NET_GetRemoteDateTime(""), DateTime::Now()));
  EXPECT_TRUE(near(AddsNet::NET_GetRemoteDateTime("   "), DateTime::Now()));
  EXPECT_TRUE(near(AddsNet::NET_GetRemoteDateTime("\\\\PC1"), DateTime::Now()));
  for (const std::string server : {"PC2", "\\\\PC2"}) {
    EXPECT_TRUE(AddsNet::NET_GetRemoteDateTime(server).IsZero()) << server;
    EXPECT_TRUE(AddsNet::NET_GetRemoteDateTime(server, true).IsZero()) << server;
    EXPECT_TRUE(AddsNet::Net_SyncRemoteDateTime(server).IsZero()) << server;
  }
  EXPECT_TRUE(near(AddsNet::Net_SyncRemoteDateTime(""), DateTime::Now()));
}

TEST_F(NetNamesTest, ConnectionStateFlags) {
  WriteBytes(Path("route"),
             "Iface\tDestination\tGateway\tFlags\n"
             "eth0\t0000A8C0\t00000000\t0001\n");
  EXPECT_FALSE(AddsNet::NET_CheckState(64));
  WriteBytes(Path("route"),
             "Iface\tDestination\tGateway\tFlags\n"
             "eth0\t00000000\t0100A8C0\t0003\n");
  EXPECT_TRUE(AddsNet::NET_CheckState(64));
  for (int notAFlag : {0, 3, 5, 128, -1}) EXPECT_FALSE(AddsNet::NET_CheckState(notAFlag)) << notAFlag;
  for (int never : {8, 16, 32}) EXPECT_FALSE(AddsNet::NET_CheckState(never)) << never;
}

TEST_F(NetNamesTest, DriveLetterStandsForAShareUntilDisconnected) {
  ::setenv("OSTREVO_SHARES", ("PC9/Datos=" + Path("share")).c_str(), 1);
  ospath::ReloadMaps();
  std::string letter = "Zeta";
  EXPECT_FALSE(AddsNet::NET_ShareConnect("\\\\PC9\\Datos", letter)) << "Z is in use";
  EXPECT_EQ(letter, "Z");
  letter = "yunque";
  ASSERT_TRUE(AddsNet::NET_ShareConnect("\\\\PC9\\Datos", letter));
  EXPECT_EQ(letter, "y");
  EXPECT_EQ(ospath::Native("Y:\\a.txt"), Path("share") + "/a.txt");
  std::string other = "X";
  EXPECT_FALSE(AddsNet::NET_ShareConnect("\\\\PC9\\Nada", other));
  std::string empty;
  EXPECT_FALSE(AddsNet::NET_ShareConnect("\\\\PC9\\Datos", empty));
  EXPECT_FALSE(AddsNet::NET_ShareConnect("", other));

  // Without force, a file held open on the connection keeps it.
  FILE* open = std::fopen((Path("share") + "/abierto.txt").c_str(), "w");
  ASSERT_NE(open, nullptr);
  std::string y = "Y";
  EXPECT_FALSE(AddsNet::NET_ShareDisconnect(y, false));
  EXPECT_FALSE(ospath::Native("Y:\\").empty());
  EXPECT_TRUE(AddsNet::NET_ShareDisconnect(y, true));
  std::fclose(open);
  EXPECT_TRUE(ospath::Native("Y:\\").empty());
  EXPECT_FALSE(AddsNet::NET_ShareDisconnect(y, true)) << "no longer connected";
  std::string c = "C";
  EXPECT_FALSE(AddsNet::NET_ShareDisconnect(c, true)) << "the suite's own drive is no connection";
  EXPECT_FALSE(ospath::Native("C:\\").empty());
  std::string none;
  EXPECT_FALSE(AddsNet::NET_ShareDisconnect(none, true));
}

TEST(PointerToLong, CopiesTheStoredValue) {
  int32_t stored = -123456, value = 7;
  AddsNet::Var_PointerToLong(reinterpret_cast<std::uintptr_t>(&stored), value);
  EXPECT_EQ(value, -123456);
  AddsNet::Var_PointerToLong(0, value);
  EXPECT_EQ(value, -123456);
}

}  // namespace
