// Registrations with the desktop: which program opens a file type (a MIME
// type and a desktop entry), the recently used documents, and internet
// shortcut files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "core/base/spawn.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "core/shell/desktop_records.h"
#include "core/shell/recent_list.h"
#include "core/shell/shell_fs.h"

namespace {

std::string Home(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && *v) return v;
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + fallback : std::string();
}

std::string XmlEscape(std::string_view s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '"':
        r += "&quot;";
        break;
      case '\'':
        r += "&apos;";
        break;
      case '\t':
        r += "&#9;";
        break;
      case '\n':
        r += "&#10;";
        break;
      case '\r':
        r += "&#13;";
        break;
      default:
        r += c;
    }
  }
  return r;
}

// A name fit for a MIME subtype and a desktop file: lower case ASCII
// letters, digits, ".", "+" and "-".
std::string Token(std::string_view s) {
  std::string r;
  for (unsigned char c : win1252::Lower(s)) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
    r += ok ? static_cast<char>(c) : '-';
  }
  return r;
}

// "X.exe" names the program "X.exe" or "X" in that folder.
std::string ProgramNative(const std::string& suitePath) {
  std::string native = ospath::Native(suitePath);
  if (native.empty() || ::access(native.c_str(), F_OK) == 0) return native;
  if (native.size() > 4 && win1252::EqualsNoCase(native.substr(native.size() - 4), ".exe")) {
    std::string bare = native.substr(0, native.size() - 4);
    if (::access(bare.c_str(), F_OK) == 0) return bare;
  }
  return native;
}

// Sets "type=desktop" under [Default Applications], keeping every other line.
// Other writers of the list wait for the lock, so none loses the other's line.
void SetDefaultApp(const std::string& file, const std::string& type, const std::string& desktop) {
  const osfile::FileLock lock(file, osfile::kLockWaitMs, osfile::PathForm::Native);
  std::string text;
  if (!lock.locked() || lock.Read(text) == osfile::ReadStatus::Unreadable) return;
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  const std::string entry = type + "=" + desktop + ";";
  bool inSection = false, done = false;
  size_t sectionEnd = std::string::npos;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    const std::string& l = lines[i];
    if (!l.empty() && l[0] == '[') {
      if (inSection) {
        sectionEnd = i;
        break;
      }
      inSection = l == "[Default Applications]";
      continue;
    }
    if (inSection && l.compare(0, type.size() + 1, type + "=") == 0) {
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (inSection && sectionEnd == std::string::npos) {
      lines.push_back(entry);
    } else if (sectionEnd != std::string::npos) {
      lines.insert(lines.begin() + static_cast<long>(sectionEnd), entry);
    } else {
      lines.push_back("[Default Applications]");
      lines.push_back(entry);
    }
  }
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  lock.Save(out);
}

std::string IsoNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

constexpr char kBookmarkNs[] = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr char kMimeNs[] = "http://www.freedesktop.org/standards/shared-mime-info";

std::string FileUri(const std::string& absNative) { return "file://" + desktoprec::UriPath(absNative); }

}  // namespace

std::optional<bool> AddsShell::Win_AsociarTipoDeArchivo(std::string& Extension, std::string_view AppName,
                                                        std::string_view ItemName, std::string& AppPath,
                                                        std::string_view AppExeFile) {
  if (Extension.empty() || AppName.empty() || ItemName.empty() || AppPath.empty() || AppExeFile.empty())
    return std::nullopt;
  if (Extension[0] != '.') Extension = "." + Extension;
  if (AppPath.back() != '\\') AppPath += '\\';
  const std::string className = std::string(AppName) + "." + std::string(ItemName);
  const std::string description = std::string(AppName) + " " + std::string(ItemName);
  const std::string program = ProgramNative(AppPath + std::string(AppExeFile));
  const std::string token = Token(className);
  const std::string type = "application/x-" + token;
  std::string data = Home("XDG_DATA_HOME", "/.local/share");
  std::string config = Home("XDG_CONFIG_HOME", "/.config");
  if (data.empty() || config.empty()) return true;

  // The steps run one after another; one that fails does not stop the rest.
  std::string mime = data + "/mime";
  shellfs::MakeFolders(mime + "/packages");
  osfile::WriteAtomicNative(mime + "/packages/" + token + ".xml",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                            "  <mime-type type=\"" +
                                type +
                                "\">\n"
                                "    <comment>" +
                                XmlEscape(win1252::ToUtf8(description)) +
                                "</comment>\n"
                                "    <glob pattern=\"*" +
                                XmlEscape(win1252::ToUtf8(win1252::Lower(Extension))) +
                                "\"/>\n"
                                "  </mime-type>\n"
                                "</mime-info>\n");
  // An entry whose Exec no desktop could read is not written, nor made the
  // type's default.
  const std::string desktop = token + ".desktop";
  if (const auto exec = desktoprec::ExecValue({program}, "%f")) {
    shellfs::MakeFolders(data + "/applications");
    osfile::WriteAtomicNative(data + "/applications/" + desktop,
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=" +
                                  desktoprec::KeyFileValue(win1252::ToUtf8(description)) +
                                  "\n"
                                  "Exec=" +
                                  *exec +
                                  "\n"
                                  "MimeType=" +
                                  type +
                                  ";\n"
                                  "NoDisplay=true\n");
    shellfs::MakeFolders(config);
    SetDefaultApp(config + "/mimeapps.list", type, desktop);
  }
  // The desktop's MIME cache, where its tool is installed.
  const std::string updater = "/usr/bin/update-mime-database";
  if (::access(updater.c_str(), X_OK) == 0) spawner::Run(updater, {updater, mime}, spawner::Quiet());
  return true;
}

bool AddsShell::Win_DocumentosRecientesAgregar(std::string_view FicheroConRutaCompleta) {
  std::string native = ospath::Native(FicheroConRutaCompleta);
  std::string data = Home("XDG_DATA_HOME", "/.local/share");
  if (native.empty() || data.empty()) return true;
  std::error_code ec;
  std::string abs = std::filesystem::absolute(native, ec).lexically_normal().string();
  const std::string file = data + "/recently-used.xbel";
  // The list is read, changed and written back under its lock, so writers
  // in other processes wait for each other and none loses an entry.
  shellfs::MakeFolders(data);
  const osfile::FileLock lock(file, osfile::kLockWaitMs, osfile::PathForm::Native);
  if (!lock.locked()) return true;
  std::string xbel;
  osfile::ReadStatus st = lock.Read(xbel);
  if (st == osfile::ReadStatus::Unreadable) return true;
  // A list that is missing or empty is begun; one that is there is read
  // as XML, and one that cannot be so read is left as it is, with every
  // other program's entries: the document is then not listed.
  if (st == osfile::ReadStatus::Missing || xbel.empty())
    xbel =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbel version=\"1.0\"\n"
        "      xmlns:bookmark=\"" +
        std::string(kBookmarkNs) +
        "\"\n"
        "      xmlns:mime=\"" +
        kMimeNs +
        "\"\n"
        ">\n"
        "</xbel>\n";
  const std::string uri = FileUri(abs);
  const std::string href = XmlEscape(uri);
  std::string now = IsoNow();
  std::string program = shellfs::BaseName(ospath::ProgramFile());
  std::string entry =
      "  <bookmark href=\"" + href + "\" added=\"" + now + "\" modified=\"" + now + "\" visited=\"" + now +
      "\">\n"
      "    <info>\n"
      "      <metadata owner=\"http://freedesktop.org\">\n"
      "        <mime:mime-type type=\"application/octet-stream\"/>\n"
      "        <bookmark:applications>\n"
      "          <bookmark:application name=\"" +
      XmlEscape(program) + "\" exec=\"&apos;" + XmlEscape(program) + " %u&apos;\" modified=\"" + now +
      "\" count=\"1\"/>\n"
      "        </bookmark:applications>\n"
      "      </metadata>\n"
      "    </info>\n"
      "  </bookmark>\n";
  // The document's earlier entries give way to the new one; nothing else
  // of the list changes.
  const std::vector<std::pair<std::string, std::string>> prefixes = {{"bookmark", kBookmarkNs},
                                                                     {"mime", kMimeNs}};
  if (const auto changed = recentlist::PutBookmark(xbel, uri, entry, prefixes)) lock.Save(*changed);
  return true;
}

std::optional<bool> AddsShell::Win_CreateInternetShortCut(std::string_view TargetURL,
                                                          std::string_view FullPath) {
  std::string text = "[InternetShortcut]\r\nURL=" + std::string(TargetURL) + "\r\n";
  if (FullPath.empty() || !osfile::WriteAtomic(FullPath, text)) return std::nullopt;
  return true;
}
