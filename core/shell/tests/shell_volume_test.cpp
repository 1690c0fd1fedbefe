/*
 * Checks how AddsShell turns a drive or share name into a root, label and serial text, and how
 * MachineVolumeSource gets a serial and label from real data. The fixture maps drives and a share
 * to the temporary folder and installs FakeVolumes, so the Disk_ calls get their answers from the
 * test. The last two tests call MachineVolumeSource directly, with identifier strings and with
 * disk images built in memory.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "test_support/temp_dir.h"

namespace {

// Answers with whatever the test put in info and records the folder asked for, even when ok is
// false and the lookup fails.
class FakeVolumes : public VolumeSource {
 public:
  bool Identify(const std::string& folder, Info& out) override {
    asked.push_back(folder);
    if (!ok) return false;
    out = info;
    return true;
  }
  bool ok = true;
  Info info;
  std::vector<std::string> asked;
};

}  // namespace

class VolumeTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ::setenv("OSTREVO_DRIVES", ("C=" + dir_.string() + ";D=" + dir_.string()).c_str(), 1);
    ::setenv("OSTREVO_SHARES", ("PC1/Datos=" + dir_.string()).c_str(), 1);
    // The maps must be reloaded after the variables change, here and again in TearDown, or the
    // drive lookups would work from the earlier settings.
    ospath::ReloadMaps();
    AddsShell::SetVolumeSource(&fake_);
  }
  void TearDown() override {
    // AddsShell holds a plain pointer to a fixture member, so it is withdrawn before the fixture
    // is destroyed.
    AddsShell::SetVolumeSource(nullptr);
    ::unsetenv("OSTREVO_DRIVES");
    ::unsetenv("OSTREVO_SHARES");
    ospath::ReloadMaps();
    TempDirTest::TearDown();
  }
  FakeVolumes fake_;
};

TEST_F(VolumeTest, DriveBecomesARootInTheCallersVariable) {
  struct Case {
    std::string in, out;
  } cases[] = {{"d", "d:\\"}, {"D:", "D:\\"}, {"D:\\", "D:\\"}, {"\\\\PC1\\Datos", "\\\\PC1\\Datos\\"}};
  for (auto c : cases) {
    std::string drive = c.in;
    AddsShell::Disk_GetLabel(drive);
    EXPECT_EQ(drive, c.out);
    // The first call rewrote the variable, so it is reset to give the serial call the same raw
    // input.
    drive = c.in;
    AddsShell::Disk_GetSerial(drive);
    EXPECT_EQ(drive, c.out);
  }
  // A prefix test: the source must be asked about the mapped native folder, not the drive or share
  // name.
  for (const auto& folder : fake_.asked) EXPECT_EQ(folder.rfind(dir_.string(), 0), 0u) << folder;
}

// The serial is two 16-bit halves in hex, each without leading zeros, so 0x0A0B000C becomes "A0B"
// + "C" and 0xFFFF0000 ends in a single 0. A label of blanks counts as none.
TEST_F(VolumeTest, LabelAndSerialTexts) {
  struct Case {
    std::string label;
    uint32_t serial;
    std::string wantLabel, wantSerial;
  } cases[] = {
      {"DATOS", 0x1A2B3C4D, "DATOS", "1A2B3C4D"},
      {"", 0x0A0B000C, "(no label)", "A0BC"},
      {"   ", 0x00120034, "(no label)", "1234"},
      {"OSTREVO", 0xFFFF0000, "OSTREVO", "FFFF0"},
  };
  for (const auto& c : cases) {
    fake_.info = {c.label, c.serial};
    EXPECT_EQ(AddsShell::Disk_GetLabel(), c.wantLabel);
    EXPECT_EQ(AddsShell::Disk_GetSerial(), c.wantSerial);
  }
}

TEST_F(VolumeTest, AnUnreadableDriveGivesBlanksAndNoSerial) {
  fake_.ok = false;
  EXPECT_EQ(AddsShell::Disk_GetLabel(), std::string(14, ' '));
  EXPECT_EQ(AddsShell::Disk_GetSerial(), "");
  fake_.ok = true;
  // Q has no entry in the drive map, yet the caller's variable is still normalised to a root.
  std::string unmapped = "Q";
  EXPECT_EQ(AddsShell::Disk_GetLabel(unmapped), std::string(14, ' '));
  EXPECT_EQ(unmapped, "Q:\\");
  EXPECT_EQ(AddsShell::Disk_GetSerial(unmapped), "");
  std::string serial = "antes";
  std::string label;
  AddsShell::Disk_GetVolumeInfo("Q:\\", label, serial);
  EXPECT_EQ(serial, "antes");  // left as it was
}

// A dashed short form is read whole, 16 straight digits give their low 32 bits, and a long dashed
// identifier gives its first group.
TEST(VolumeSerial, FromTheFileSystemIdentifier) {
  struct Case {
    const char* uuid;
    uint32_t serial;
  } cases[] = {
      {"1A2B-3C4D", 0x1A2B3C4Du},
      {"0123456789ABCDEF", 0x89ABCDEFu},
      {"2f1e3a4b-5c6d-7e8f-9a0b-1c2d3e4f5a6b", 0x2F1E3A4Bu},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MachineVolumeSource::SerialFromUuid(c.uuid), c.serial) << c.uuid;
}

// A FAT12 boot sector, as a formatted diskette holds it.
TEST_F(VolumeTest, ProbesARealFileSystemImage) {
  // 2880 sectors of 512 bytes, allocated up front because put16 writes in place and does not grow
  // the string.
  std::string img(1474560, '\0');
  auto put16 = [&](size_t at, uint16_t v) {
    img[at] = static_cast<char>(v & 0xFF);
    img[at + 1] = static_cast<char>(v >> 8);
  };
  img[0] = '\xEB';
  img[1] = '\x3C';
  img[2] = '\x90';
  img.replace(3, 8, "MSDOS5.0");
  put16(11, 512);   // bytes per sector
  img[13] = 1;      // sectors per cluster
  put16(14, 1);     // reserved sectors
  img[16] = 2;      // FATs
  put16(17, 224);   // root entries
  put16(19, 2880);  // sectors
  img[21] = '\xF0';
  put16(22, 9);  // sectors per FAT
  put16(24, 18);
  put16(26, 2);
  img[36] = 0;
  img[38] = 0x29;  // extended boot signature
  put16(39, 0x000C);
  put16(41, 0x0A0B);  // serial 0A0B-000C
  img.replace(43, 11, "DISKETTE   ");
  img.replace(54, 8, "FAT12   ");
  img[510] = '\x55';
  img[511] = '\xAA';
  // Both FAT copies start with the media byte from offset 21 followed by FF FF, which fills the
  // two reserved 12-bit entries.
  for (size_t fat : {512u, 512u + 9 * 512u}) {
    img[fat] = '\xF0';
    img[fat + 1] = '\xFF';
    img[fat + 2] = '\xFF';
  }
  // The root folder's volume entry carries the label too.
  size_t root = 512 * (1 + 18);
  img.replace(root, 11, "DISKETTE   ");
  img[root + 11] = 0x08;
  // The temporary stream closes at the end of the statement, so the image is fully written before
  // the probe opens it.
  std::ofstream(Path("a.img"), std::ios::binary) << img;
  VolumeSource::Info info;
  ASSERT_TRUE(MachineVolumeSource::ProbeDevice(Path("a.img"), info));
  // The label is stored padded to 11 characters and must come back without the trailing blanks.
  EXPECT_EQ(info.label, "DISKETTE");
  EXPECT_EQ(info.serial, 0x0A0B000Cu);
  std::ofstream(Path("zero.img"), std::ios::binary) << std::string(4096, '\0');
  EXPECT_FALSE(MachineVolumeSource::ProbeDevice(Path("zero.img"), info));
}
