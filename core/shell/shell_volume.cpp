// Volume label and serial of the drive or share that a suite root maps to.
#include <blkid/blkid.h>
#include <stdlib.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/base/win1252.h"
#include "core/convert/adds_convert.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"

namespace {

// Borrowed pointer: the installed source must outlive its use here, and null means that the
// machine itself is asked.
VolumeSource* g_source = nullptr;

VolumeSource& Source() {
  static MachineVolumeSource machine;
  return g_source ? *g_source : machine;
}

// /proc/self/mountinfo escapes blanks and such as \040.
std::string Unescape(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash counts as an escape only with three characters after it. The first digit stops
    // at 3 so that the value fits a byte: \040 gives 0*64 + 4*8 + 0 = 32, a blank.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
      int v = (s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0');
      r.push_back(static_cast<char>(v));
      i += 3;
    } else {
      r.push_back(s[i]);
    }
  }
  return r;
}

// The character after the prefix must be a slash or the end, so /mnt/a holds /mnt/a/x but not
// /mnt/ab. The root mount is handled apart because its own slash already ends the prefix.
bool Under(const std::string& path, const std::string& mount) {
  if (mount == "/") return true;
  return path.compare(0, mount.size(), mount) == 0 &&
         (path.size() == mount.size() || path[mount.size()] == '/');
}

// "C" becomes "C:" and then "C:\", while "C:\" stays as it is. An empty drive gives a lone
// backslash.
std::string ToRoot(std::string drive) {
  if (drive.size() == 1 && drive != ":") drive += ':';
  if (drive.empty() || drive.back() != '\\') drive += '\\';
  return drive;
}

}  // namespace

// Only the hex digits count: "1234-ABCD" gives 0x1234ABCD. An id of exactly 16 digits keeps its
// last eight, a longer or shorter one at most its first eight, so the number fits 32 bits. With no
// digits the result is 0, as std::stoul would throw on empty text.
uint32_t MachineVolumeSource::SerialFromUuid(std::string_view uuid) {
  std::string hex;
  for (char c : uuid)
    if (std::isxdigit(static_cast<unsigned char>(c))) hex.push_back(c);
  if (hex.empty()) return 0;
  if (hex.size() == 16) hex = hex.substr(8);
  if (hex.size() > 8) hex = hex.substr(0, 8);
  return static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
}

bool MachineVolumeSource::ProbeDevice(const std::string& device, Info& info) {
  blkid_probe pr = ::blkid_new_probe_from_filename(device.c_str());
  if (!pr) return false;
  ::blkid_probe_enable_superblocks(pr, 1);
  ::blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
  // Zero means one clear answer; nothing found, an ambiguous result and an error all count as
  // failure.
  bool ok = ::blkid_do_safeprobe(pr) == 0;
  if (ok) {
    const char* value = nullptr;
    size_t len = 0;
    // Reset first, so a volume without a label or UUID reports none instead of what the caller's
    // struct held. The looked-up values belong to the probe and are converted before it is freed.
    info.label.clear();
    info.serial = 0;
    if (::blkid_probe_lookup_value(pr, "LABEL", &value, &len) == 0 && value)
      info.label = win1252::FromUtf8(value);
    if (::blkid_probe_lookup_value(pr, "UUID", &value, &len) == 0 && value)
      info.serial = SerialFromUuid(value);
  }
  ::blkid_free_probe(pr);
  return ok;
}

bool MachineVolumeSource::Identify(const std::string& nativeFolder, Info& info) {
  char real[PATH_MAX];
  // Links are resolved first because the mount table is matched by path prefix. A folder that does
  // not exist fails here.
  if (!::realpath(nativeFolder.c_str(), real)) return false;
  std::string path = real;
  std::ifstream in("/proc/self/mountinfo");
  std::string line, bestMount, bestSource;
  while (std::getline(in, line)) {
    // id parent major:minor root mountpoint options ... - type source super
    std::istringstream ls(line);
    std::string id, parent, devno, root, mount;
    ls >> id >> parent >> devno >> root >> mount;
    // The number of optional fields before the dash varies, so type and source are found from the
    // separator and not by position.
    auto dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type, source;
    tail >> type >> source;
    mount = Unescape(mount);
    // The deepest mount holding the path wins. On equal length the later line wins, which is the
    // file system mounted over an earlier one at the same point.
    if (Under(path, mount) && mount.size() >= bestMount.size()) {
      bestMount = mount;
      bestSource = Unescape(source);
    }
  }
  // A source that is no device node, such as tmpfs, has no superblock to probe.
  if (bestSource.rfind("/dev/", 0) != 0) return false;
  return ProbeDevice(bestSource, info);
}

void AddsShell::SetVolumeSource(VolumeSource* source) { g_source = source; }

void AddsShell::Disk_GetVolumeInfo(const std::string& root, std::string& label, std::string& serial) {
  label = std::string(14, ' ');
  std::string native = ospath::Native(root);
  VolumeSource::Info info;
  // On failure the label stays fourteen blanks and the caller's serial is left untouched.
  if (native.empty() || !Source().Identify(native, info)) return;
  label = info.label.substr(0, info.label.find('\0'));
  if (label.find_first_not_of(' ') == std::string::npos) label = "(no label)";
  char hex[16];
  int32_t value = static_cast<int32_t>(info.serial);
  // The casts keep each half to at most four hex digits, so the text fits the buffer: 0x1234ABCD
  // gives "1234ABCD".
  std::snprintf(hex, sizeof hex, "%X%X", static_cast<uint16_t>(AddsConvert::Var_HiWord(value)),
                static_cast<uint16_t>(AddsConvert::Var_LoWord(value)));
  serial = hex;
}

// The caller's own string is rewritten to root form as well.
std::string AddsShell::Disk_GetLabel(std::string& slDrive) {
  slDrive = ToRoot(slDrive);
  std::string label, serial;
  Disk_GetVolumeInfo(slDrive, label, serial);
  return label;
}

std::string AddsShell::Disk_GetLabel() {
  std::string d = "C:";
  return Disk_GetLabel(d);
}

// Gives empty text when the volume cannot be identified, since the local serial starts empty and
// is then not set.
std::string AddsShell::Disk_GetSerial(std::string& slDrive) {
  slDrive = ToRoot(slDrive);
  std::string label, serial;
  Disk_GetVolumeInfo(slDrive, label, serial);
  return serial;
}

std::string AddsShell::Disk_GetSerial() {
  std::string d = "C:";
  return Disk_GetSerial(d);
}
