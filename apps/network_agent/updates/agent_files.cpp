#include "apps/network_agent/updates/agent_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <filesystem>
#include <optional>

#include "core/base/posix_io.h"
#include "core/base/process_table.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "core/system/adds_system.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/process/process.h"

namespace updates {
namespace fs = std::filesystem;

namespace {

std::string InFolder(const std::string& folder, const std::string& relative) {
  std::string f = folder;
  if (!f.empty() && f.back() != '\\' && f.back() != '/') f += '\\';
  return f + relative;
}

}  // namespace

std::string QuorvinIni(const std::string& suiteFolder) { return InFolder(suiteFolder, "Quorvin.ini"); }

std::string ReadQuorvinIni(const std::string& suiteFolder, const std::string& section, const std::string& key,
                           const std::string& def) {
  Adds& a = Adds::Shared();
  a.INI_SetFileName(QuorvinIni(suiteFolder));
  std::string v = a.INI_GetString(section, key, def);
  a.INI_SetLastFileName();
  return v;
}

void WriteQuorvinIni(const std::string& suiteFolder, const std::string& section, const std::string& key,
                     const std::string& value) {
  Adds& a = Adds::Shared();
  a.INI_SetFileName(QuorvinIni(suiteFolder));
  a.INI_PutString(section, key, value);
  a.INI_SetLastFileName();
}

void AgentLog(const std::string& suiteFolder, const std::string& operation, const std::string& description) {
  const std::string stamp = AddsDateTime::Var_DateToString(DateTime::Now());  // yyyymmddhhnnss
  AddsSystem::App_Log(operation, description,
                      InFolder(suiteFolder, "Log\\" + stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "\\" +
                                                stamp.substr(6, 2) + ".log"));
}

namespace {

bool IsTrustedSection(const clsINI& ini, int i) {
  return win1252::EqualsNoCase(ini.SectionName(i), std::string("[") + kTrustedSection + "]");
}

std::vector<std::string> TrustedLinesOf(const clsINI& ini) {
  std::vector<std::string> lines;
  for (int i = 1; i <= ini.SectionCount(); ++i) {
    if (!IsTrustedSection(ini, i)) continue;
    for (int n = ini.SectionStart(i) + 1; n <= ini.SectionStart(i) + ini.SectionLines(i); ++n)
      if (!ini.Line(n).empty()) lines.push_back(ini.Line(n));
  }
  return lines;
}

// The INI's text with `kept` in place of its fingerprint lines: every line
// but the fingerprints', then the fingerprints kept.
std::string WithTrustedLines(const clsINI& ini, const std::vector<std::string>& kept) {
  std::string text;
  int skipTo = 0;
  for (int i = 1, n = 1; n <= ini.LineCount(); ++n) {
    while (i <= ini.SectionCount() && ini.SectionStart(i) < n) ++i;
    if (i <= ini.SectionCount() && ini.SectionStart(i) == n && IsTrustedSection(ini, i))
      skipTo = n + ini.SectionLines(i);
    if (n <= skipTo) continue;
    text += ini.Line(n) + "\r\n";
  }
  if (!kept.empty()) {
    text += std::string("[") + kTrustedSection + "]\r\n";
    for (const auto& l : kept) text += l + "\r\n";
  }
  return text;
}

// The fingerprint lines that the file holds; none when it is missing (no
// such file, or a link that leads nowhere), nothing when it is there but
// cannot be read, or the look at it failed for another reason.
std::optional<std::vector<std::string>> TrustedLinesOfFile(const std::string& native) {
  std::string text;
  osfile::FileStamp stamp;
  switch (osfile::ReadNative(native, text, &stamp)) {
    case osfile::ReadStatus::Missing:
      return std::vector<std::string>{};
    case osfile::ReadStatus::Unreadable:
      return std::nullopt;
    case osfile::ReadStatus::Ok:
      break;
  }
  clsINI ini;
  ini.ReadIniText("", text, stamp);
  return TrustedLinesOf(ini);
}

// The INI text with `kept` in place of its fingerprint lines; the text as
// it is where it holds those already.
std::string TextWithTrustedLines(std::string text, const std::vector<std::string>& kept) {
  clsINI ini;
  ini.ReadIniText("", text, osfile::FileStamp{});
  return TrustedLinesOf(ini) == kept ? text : WithTrustedLines(ini, kept);
}

}  // namespace

bool KeepTrustedLinesOf(const std::string& fromNative, const std::string& intoNative,
                        TrustedLinesFailure* failed) {
  const auto failing = [&](TrustedLinesFailure::Step step) {
    if (failed) *failed = {step, errno};
    return false;
  };
  const std::optional<std::vector<std::string>> kept = TrustedLinesOfFile(fromNative);
  if (!kept) return failing(TrustedLinesFailure::Step::ReadingInstalled);
  std::string text;
  if (osfile::ReadNative(intoNative, text) != osfile::ReadStatus::Ok)
    return failing(TrustedLinesFailure::Step::ReadingCopy);
  const std::string now = TextWithTrustedLines(text, *kept);
  if (now != text && !osfile::WriteAtomicNative(intoNative, now, 0600))
    return failing(TrustedLinesFailure::Step::WritingCopy);
  return true;
}

std::string Sha256OfFile(const std::string& nativeFile) {
  QFile f(QString::fromStdString(nativeFile));
  if (!f.open(QIODevice::ReadOnly)) return "";
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&f)) return "";
  return hash.result().toHex().toStdString();
}

bool IsTrustedProgram(const std::string& suiteFolder, const std::string& nativeFile, const std::string& name,
                      std::string& refusal) {
  const std::string kept = win1252::Lower(ReadQuorvinIni(suiteFolder, kTrustedSection, name));
  const std::string actual = Sha256OfFile(nativeFile);
  if (!kept.empty() && !actual.empty() && kept == actual) return true;
  if (kept.empty())
    refusal = "No se ejecutará " + name +
              ": esta instalación no tiene registrada su huella SHA-256 en Quorvin.ini (sección \"" +
              kTrustedSection + "\").";
  else
    refusal = "No se ejecutará " + name +
              ": el fichero no coincide con la huella SHA-256 registrada en Quorvin.ini (sección \"" +
              kTrustedSection + "\"), puede estar dañado o haber sido alterado.";
  refusal = win1252::FromUtf8(refusal);
  return false;
}

namespace {
bool NamesProgram(const std::string& path) {
  return path.size() > 4 && win1252::EqualsNoCase(path.substr(path.size() - 4), ".exe");
}
}  // namespace

void EndProgramsRunningFrom(const std::string& nativeFile) {
  std::error_code ec;
  std::vector<fs::path> wanted;
  const fs::path file = fs::weakly_canonical(fs::absolute(nativeFile, ec), ec);
  wanted.push_back(file);
  const std::string s = file.string();
  if (NamesProgram(s)) wanted.push_back(fs::path(s.substr(0, s.size() - 4)));
  const pid_t self = ::getpid();
  for (const int pid : processes::Ids()) {
    if (pid == self) continue;
    const auto exe = processes::ExecutableOf(pid);  // only this user's are readable
    if (!exe) continue;
    for (const auto& w : wanted)
      if (fs::path(exe->path) == w) ::kill(pid, SIGTERM);
  }
}

std::string LocalCopyOf(const std::string& suitePath) {
  if (!NamesProgram(suitePath) || osfile::Exists(suitePath)) return suitePath;
  const std::string bare = suitePath.substr(0, suitePath.size() - 4);
  return osfile::Exists(bare) && !osfile::IsDir(bare) ? bare : suitePath;
}

InstallationSettings::InstallationSettings(const std::string& suiteFolder) {
  // The one look at the folder's names: the entry that the suite's text
  // "Quorvin.ini" reaches, in whatever letter case the folder holds it.
  native_ = ospath::Native(QuorvinIni(suiteFolder));
  const std::string folder = ospath::Native(suiteFolder);
  if (native_.empty() || folder.empty()) {
    error_ = ENOENT;
    return;
  }
  const posix_io::StatResult dir = posix_io::Stat(folder);
  if (!dir) {
    error_ = dir.err;
    return;
  }
  folderDev_ = dir.st.st_dev;
  folderIno_ = dir.st.st_ino;
  walked_ = chain_.Walk(native_);
  if (!walked_) error_ = errno;
}

std::optional<InstallationSettings::Effect> InstallationSettings::Of(const osfile::FilePlace& place) {
  // A chain that stops at a folder not there goes on once the step has
  // made it (an update makes the folders of its files): walked again, from
  // the entry found, which lists no folder.
  if (walked_ && chain_.open()) {
    walked_ = chain_.Walk(native_);
    if (!walked_) error_ = errno;
  }
  if (!walked_) {
    errno = error_;
    return std::nullopt;
  }
  switch (chain_.RoleOf(place)) {
    case osfile::PathChain::Role::Way:
      return Effect::Cut;
    case osfile::PathChain::Role::Reached:
      return Effect::Settings;
    case osfile::PathChain::Role::None:
      break;
  }
  const bool inSuiteFolder = place.folderDev == folderDev_ && place.folderIno == folderIno_;
  return inSuiteFolder && win1252::EqualsNoCase(ospath::FromNative(place.name), "Quorvin.ini")
             ? Effect::Settings
             : Effect::None;
}

std::string ProgramToStart(const std::string& suitePath, const std::string& name, std::string& refusal) {
  refusal.clear();
  if (std::string found = ui::ResolveProgram(suitePath); !found.empty()) return found;
  const std::string native = ospath::Native(LocalCopyOf(suitePath));
  if (native.empty()) return "";  // a path that leads nowhere
  const posix_io::StatResult st = posix_io::Stat(native);
  if (!st && (st.err == ENOENT || st.err == ENOTDIR)) return "";
  std::string why;
  if (!st)
    why = "no pudo consultarse el fichero";
  else if (!S_ISREG(st.st.st_mode))
    why = "no es un fichero";
  else
    why = "el fichero no tiene permiso de ejecución; se deja como está";
  refusal = win1252::FromUtf8("No se ejecutará ") + name + ": " + win1252::FromUtf8(why) + ".";
  return "";
}

namespace {

std::function<void(UpdateStep)>& UpdateHook() {
  static std::function<void(UpdateStep)> hook;
  return hook;
}

void Step(UpdateStep s) {
  if (UpdateHook()) UpdateHook()(s);
}

// Whoever may read the file may run it, as the file-creation mask left it:
// the run bits of a program new to the installation, given before it is
// placed.
bool GiveRunBits(osfile::AtomicFile& file) {
  const mode_t mode = file.Mode();
  return (mode & 0111) != 0 || file.SetMode(mode | ((mode & 0444) >> 2));
}

}  // namespace

bool PlaceUpdatedFile(InstallationSettings& settings, const std::string& serverName,
                      const std::string& nativeTarget, const std::string& bytes, std::string& failure) {
  const auto fail = [&](const char* why) {
    failure = win1252::FromUtf8(why);
    return false;
  };
  if (nativeTarget.empty()) return fail("el nombre de fichero no es válido");
  std::error_code ec;
  fs::create_directories(fs::path(nativeTarget).parent_path(), ec);
  osfile::AtomicFile file;
  if (!file.OpenNative(nativeTarget)) return fail("no pudo guardarse el fichero");
  Step(UpdateStep::TempMade);
  // The file it replaces, known by what it is: what the installation's
  // Quorvin.ini reads keeps its fingerprints whatever path the server
  // names.
  osfile::FilePlace place;
  const std::optional<InstallationSettings::Effect> effect =
      file.Place(place) ? settings.Of(place) : std::nullopt;
  if (!effect)
    return fail(
        "no pudo comprobarse si es el Quorvin.ini de esta instalación, cuyas huellas de los programas "
        "verificados deben conservarse");
  if (*effect == InstallationSettings::Effect::Cut)
    return fail((std::string("en la carpeta del sistema, ese nombre ") + kOnSettingsWay).c_str());
  std::string content = bytes;
  if (*effect == InstallationSettings::Effect::Settings) {
    const std::optional<std::vector<std::string>> kept = TrustedLinesOfFile(settings.native());
    if (!kept)
      return fail(
          "no pudo leerse Quorvin.ini de esta instalación, y sin él no se conservarían las huellas de los "
          "programas verificados");
    content = TextWithTrustedLines(std::move(content), *kept);
  }
  if (!file.Write(content)) return fail("no pudo guardarse el fichero");
  Step(UpdateStep::Written);
  if (NamesProgram(serverName) && !place.there && !GiveRunBits(file))
    return fail("no pudo guardarse el fichero");
  Step(UpdateStep::ModeSet);
  if (!file.Commit()) return fail("no pudo guardarse el fichero");
  Step(UpdateStep::Placed);
  return true;
}

void SetUpdateStepHook(std::function<void(UpdateStep)> hook) { UpdateHook() = std::move(hook); }

bool ReplaceWithCopy(const std::string& suiteFolder, const std::string& nativeSource,
                     const std::string& nativeTarget, bool program) {
  const posix_io::UniqueFd source(::open(nativeSource.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const posix_io::StatResult st = source ? posix_io::Fstat(source.get()) : posix_io::StatResult{};
  if (!st || !S_ISREG(st.st.st_mode)) return false;
  std::error_code ec;
  fs::create_directories(fs::path(nativeTarget).parent_path(), ec);
  // The file written keeps the mode of the one it replaces.  A temporary
  // file that a cut copy left goes at the next copy over the same file.
  osfile::AtomicFile file;
  if (!file.OpenNative(nativeTarget)) return false;
  Step(UpdateStep::TempMade);
  // A download is never what the installation's Quorvin.ini reads, nor
  // in the way to it: the server's bytes would vouch for its programs.
  osfile::FilePlace place;
  if (!file.Place(place)) return false;
  if (InstallationSettings(suiteFolder).Of(place) != InstallationSettings::Effect::None) return false;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(source.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!file.Write(std::string_view(buf, static_cast<size_t>(n)))) return false;
  }
  Step(UpdateStep::Written);
  if (program && !place.there && !GiveRunBits(file)) return false;
  Step(UpdateStep::ModeSet);
  if (!file.Commit()) return false;
  Step(UpdateStep::Placed);
  return true;
}

}  // namespace updates
