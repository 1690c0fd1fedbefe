// The version of a program file, read from the fixed block of its version
// resource (a Windows program file: MZ header, PE header, resource tree).
#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <cstring>

#include "core/base/posix_io.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"

namespace {

struct Bytes {
  const std::string& s;
  bool Has(size_t off, size_t n) const { return off <= s.size() && n <= s.size() - off; }
  uint16_t U16(size_t off) const {
    return static_cast<uint16_t>(static_cast<unsigned char>(s[off]) | static_cast<unsigned char>(s[off + 1])
                                                                          << 8);
  }
  uint32_t U32(size_t off) const { return U16(off) | static_cast<uint32_t>(U16(off + 2)) << 16; }
};

struct Section {
  uint32_t va, vsize, raw, rawSize;
};

// The file version's four parts, or false when the file has no fixed block.
bool ReadFixedVersion(const std::string& file, uint16_t parts[4]) {
  Bytes b{file};
  if (!b.Has(0, 0x40) || file[0] != 'M' || file[1] != 'Z') return false;
  uint32_t pe = b.U32(0x3C);
  if (!b.Has(pe, 24) || std::memcmp(file.data() + pe, "PE\0\0", 4) != 0) return false;
  uint16_t nSections = b.U16(pe + 6);
  uint16_t optSize = b.U16(pe + 20);
  size_t opt = pe + 24;
  if (!b.Has(opt, optSize) || optSize < 2) return false;
  uint16_t magic = b.U16(opt);
  size_t countAt = magic == 0x20B ? 108 : magic == 0x10B ? 92 : 0;
  if (!countAt || optSize < countAt + 4) return false;
  uint32_t nDirs = b.U32(opt + countAt);
  if (nDirs < 3 || optSize < countAt + 4 + 3 * 8) return false;
  size_t resDir = opt + countAt + 4 + 2 * 8;
  uint32_t resRva = b.U32(resDir);
  if (!resRva) return false;
  std::vector<Section> sections;
  size_t sec = opt + optSize;
  for (uint16_t i = 0; i < nSections; ++i, sec += 40) {
    if (!b.Has(sec, 40)) return false;
    sections.push_back({b.U32(sec + 12), b.U32(sec + 8), b.U32(sec + 20), b.U32(sec + 16)});
  }
  auto toOffset = [&](uint32_t rva, size_t& off) {
    for (const auto& s : sections) {
      uint32_t span = s.vsize > s.rawSize ? s.vsize : s.rawSize;
      if (rva >= s.va && rva - s.va < span) {
        off = static_cast<size_t>(s.raw) + (rva - s.va);
        return true;
      }
    }
    return false;
  };
  size_t root;
  if (!toOffset(resRva, root)) return false;
  // Resource tree: type 16 (version), then its first name, first language.
  auto entryFor = [&](size_t dir, bool byType, uint32_t& target) {
    if (!b.Has(dir, 16)) return false;
    uint32_t n = static_cast<uint32_t>(b.U16(dir + 12)) + b.U16(dir + 14);
    for (uint32_t i = 0; i < n; ++i) {
      size_t e = dir + 16 + 8 * static_cast<size_t>(i);
      if (!b.Has(e, 8)) return false;
      if (byType && b.U32(e) != 16) continue;
      target = b.U32(e + 4);
      return true;
    }
    return false;
  };
  uint32_t t;
  if (!entryFor(root, true, t) || !(t & 0x80000000u)) return false;
  if (!entryFor(root + (t & 0x7FFFFFFFu), false, t) || !(t & 0x80000000u)) return false;
  if (!entryFor(root + (t & 0x7FFFFFFFu), false, t) || (t & 0x80000000u)) return false;
  size_t data = root + t;
  if (!b.Has(data, 16)) return false;
  size_t block;
  uint32_t size = b.U32(data + 4);
  if (!toOffset(b.U32(data), block) || !b.Has(block, size) || size < 6) return false;
  // VS_VERSIONINFO: length, value length, type, the key "VS_VERSION_INFO"
  // in UTF-16, padding to 4 bytes, then the fixed block.
  uint16_t valueLen = b.U16(block + 2);
  if (valueLen < 52) return false;
  size_t fixed = block + 6 + 16 * 2;
  fixed = (fixed - block + 3) / 4 * 4 + block;
  if (!b.Has(fixed, 52) || fixed + 52 > block + size || b.U32(fixed) != 0xFEEF04BDu) return false;
  uint32_t ms = b.U32(fixed + 8), ls = b.U32(fixed + 12);
  parts[0] = static_cast<uint16_t>(ms >> 16);
  parts[1] = static_cast<uint16_t>(ms & 0xFFFF);
  parts[2] = static_cast<uint16_t>(ls >> 16);
  parts[3] = static_cast<uint16_t>(ls & 0xFFFF);
  return true;
}

// Parts are shown as signed 16-bit numbers, as the update server has
// always received them.
std::string Signed(uint16_t v) { return std::to_string(static_cast<int16_t>(v)); }

long long Length(std::string_view suitePath) {
  std::string native = ospath::Native(suitePath);
  if (native.empty()) return 0;
  const posix_io::StatResult st = posix_io::Stat(native);
  if (!st || !S_ISREG(st.st.st_mode)) return 0;
  return static_cast<long long>(st.st.st_size);
}

bool Parts(std::string_view sFileName, uint16_t parts[4]) {
  std::string file;
  if (osfile::ReadAll(sFileName, file) != osfile::ReadStatus::Ok) return false;
  return ReadFixedVersion(file, parts);
}

// A decimal text read with "." whatever the locale; a text that stops
// being a number is read up to there.
double ReadNumber(const std::string& text) {
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc()) return 0;
  return v;
}

}  // namespace

std::string AddsShell::File_GetVersion(std::string_view sFileName) {
  uint16_t p[4];
  if (Parts(sFileName, p)) return Signed(p[0]) + "." + Signed(p[1]) + "." + Signed(p[2]) + "." + Signed(p[3]);
  long long len = Length(sFileName);
  return "0.0." + std::to_string(len / 65536) + "." + std::to_string(len % 65536);
}

double AddsShell::File_GetVersionNumeric(std::string_view sFileName) {
  uint16_t p[4];
  if (Parts(sFileName, p)) return ReadNumber(Signed(p[0]) + "." + Signed(p[1]));
  return ReadNumber("0." + std::to_string(Length(sFileName)));
}
