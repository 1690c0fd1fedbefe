/*
 * Checks the version text and version number that AddsShell reports for a file. ProgramFile
 * assembles a small executable image in memory through Put16 and Put32, the fixture's Write puts
 * it in the temporary folder, and the tests compare what File_GetVersion and
 * File_GetVersionNumeric return for that path. One test varies the stored version; the other uses
 * files with no usable version resource, where the file length takes its place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "core/shell/adds_shell.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace {

// Stores the low byte first whatever the host's byte order, growing the string with zeros if the
// field would end past it. Put32 builds on this, so 0xFEEF04BD is laid down as BD 04 EF FE.
void Put16(std::string& s, size_t at, uint16_t v) {
  if (s.size() < at + 2) s.resize(at + 2, '\0');
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, at + 2, static_cast<uint16_t>(v >> 16));
}

// A minimal Windows program file: DOS header, PE header, one resource
// section whose tree holds one version resource with its fixed block.
std::string ProgramFile(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision,
                        bool pe64 = false) {
  // The optional header follows a 4-byte signature and a 20-byte file header, so it starts at
  // 0x98. The section table comes right after it, at 0x178 for PE32 or 0x188 for PE32+.
  const size_t pe = 0x80, opt = pe + 24;
  const uint16_t optSize = pe64 ? 240 : 224;
  const size_t sectionTable = opt + optSize;
  const uint32_t raw = 0x400, rva = 0x2000;
  std::string f(raw, '\0');
  f[0] = 'M';
  f[1] = 'Z';
  Put32(f, 0x3C, pe);
  f.replace(pe, 4, std::string("PE\0\0", 4));
  Put16(f, pe + 4, pe64 ? 0x8664 : 0x14C);
  Put16(f, pe + 6, 1);  // one section
  Put16(f, pe + 20, optSize);
  Put16(f, opt, pe64 ? 0x20B : 0x10B);
  // The directory count sits 16 bytes further on in PE32+; the 8-byte directory entries follow it,
  // and index 2 is the resource one.
  size_t count = opt + (pe64 ? 108 : 92);
  Put32(f, count, 16);
  Put32(f, count + 4 + 2 * 8, rva);  // resource directory
  Put32(f, count + 4 + 2 * 8 + 4, 0x200);
  f.replace(sectionTable, 5, ".rsrc");
  Put32(f, sectionTable + 8, 0x200);  // virtual size
  Put32(f, sectionTable + 12, rva);
  Put32(f, sectionTable + 16, 0x200);  // raw size
  Put32(f, sectionTable + 20, raw);
  std::string r(0x200, '\0');
  // Root: one id entry, type 16, pointing at a subdirectory.
  Put16(r, 14, 1);
  Put32(r, 16, 16);
  // The high bit marks a subdirectory, and tree offsets count from the section start. A 16-byte
  // header plus one 8-byte entry puts the next levels at 0x18, 0x30 and 0x48.
  Put32(r, 20, 0x80000000u | 0x18);
  // Name level: id 1.
  Put16(r, 0x18 + 14, 1);
  Put32(r, 0x18 + 16, 1);
  Put32(r, 0x18 + 20, 0x80000000u | 0x30);
  // Language level: 0x0C0A, to a data entry.
  Put16(r, 0x30 + 14, 1);
  Put32(r, 0x30 + 16, 0x0C0A);
  Put32(r, 0x30 + 20, 0x48);
  Put32(r, 0x48, rva + 0x60);  // data RVA
  Put32(r, 0x4C, 92);
  // VS_VERSIONINFO at 0x60.
  const size_t v = 0x60;
  Put16(r, v, 92);
  Put16(r, v + 2, 52);
  const char* key = "VS_VERSION_INFO";
  for (size_t i = 0; key[i]; ++i) Put16(r, v + 6 + 2 * i, static_cast<uint16_t>(key[i]));
  const size_t fixed = v + 40;  // 6 + 32 bytes of key, padded to 4
  Put32(r, fixed, 0xFEEF04BDu);
  Put32(r, fixed + 4, 0x10000);
  Put32(r, fixed + 8, static_cast<uint32_t>(major) << 16 | minor);
  Put32(r, fixed + 12, static_cast<uint32_t>(build) << 16 | revision);
  // The headers fill exactly 0x400 bytes, so the section lands at the raw offset its header
  // declares.
  return f + r;
}

}  // namespace

class VersionTest : public TempDirTest {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteBytes(Path(name), bytes);
    return Path(name);
  }
};

// Minor 40000 is shown as a signed 16-bit value, 40000 - 65536 = -25536, and the number then keeps
// just the major part, 1.0.
TEST_F(VersionTest, ReadsTheVersionResource) {
  struct Case {
    uint16_t a, b, c, d;
    bool pe64;
    const char* text;
    double number;
  } cases[] = {
      {3, 8, 0, 12, false, "3.8.0.12", 3.8},        {3, 8, 0, 12, true, "3.8.0.12", 3.8},
      {1, 40000, 0, 0, false, "1.-25536.0.0", 1.0}, {3, 5, 1, 2, false, "3.5.1.2", 3.5},
      {3, 12, 0, 0, false, "3.12.0.0", 3.12},       {0, 0, 0, 0, false, "0.0.0.0", 0.0},
  };
  for (const auto& c : cases) {
    std::string f = Write("prog.exe", ProgramFile(c.a, c.b, c.c, c.d, c.pe64));
    EXPECT_EQ(AddsShell::File_GetVersion(f), c.text);
    EXPECT_DOUBLE_EQ(AddsShell::File_GetVersionNumeric(f), c.number) << c.text;
  }
  // 3.5 is newer than 3.12 as a number, as the update server compares.
  EXPECT_GT(AddsShell::File_GetVersionNumeric(Write("a.exe", ProgramFile(3, 5, 0, 0))),
            AddsShell::File_GetVersionNumeric(Write("b.exe", ProgramFile(3, 12, 0, 0))));
}

TEST_F(VersionTest, WithoutAResourceTheLengthStandsIn) {
  std::string good = ProgramFile(3, 8, 0, 12);
  std::string badSignature = good;
  // Clears the low byte of the fixed block's signature; the size stays 0x600, hence 1536 below.
  badSignature[0x400 + 0x60 + 40] = 0;
  // The length is split into 16-bit halves for the text: 70000 is 1 * 65536 + 4464. For the number
  // its decimal digits follow "0.", giving 0.70000.
  struct Case {
    std::string bytes;
    const char* text;
    double number;
  } cases[] = {
      {"0123456789", "0.0.0.10", 0.1},
      {std::string(70000, 'x'), "0.0.1.4464", 0.7},
      {"", "0.0.0.0", 0.0},
      {good.substr(0, 0x300), "0.0.0.768", 0.768},  // cut short
      {badSignature, "0.0.0.1536", 0.1536},
      {"MZ" + std::string(100, '\xFF'), "0.0.0.102", 0.102},
  };
  for (const auto& c : cases) {
    std::string f = Write("f.bin", c.bytes);
    EXPECT_EQ(AddsShell::File_GetVersion(f), c.text);
    EXPECT_DOUBLE_EQ(AddsShell::File_GetVersionNumeric(f), c.number) << c.text;
  }
  EXPECT_EQ(AddsShell::File_GetVersion(Path("no-existe.exe")), "0.0.0.0");
  EXPECT_EQ(AddsShell::File_GetVersionNumeric(Path("no-existe.exe")), 0.0);
}
