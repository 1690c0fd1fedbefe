#include "apps/network_agent/updates/agent_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <filesystem>

#include "core/base/posix_io.h"
#include "core/base/process_table.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "core/system/adds_system.h"
#include "ui_helpers/adds.h"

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

}  // namespace

std::vector<std::string> TrustedLines(const std::string& suiteFolder) {
  clsINI ini;
  ini.ReadIniFile(QuorvinIni(suiteFolder));
  return TrustedLinesOf(ini);
}

namespace {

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

}  // namespace

void KeepTrustedLines(const std::string& suiteFolder, const std::vector<std::string>& kept) {
  const std::string file = QuorvinIni(suiteFolder);
  clsINI ini;
  ini.ReadIniFile(file);
  if (ini.LoadFailed() || TrustedLinesOf(ini) == kept) return;
  osfile::WriteAtomic(file, WithTrustedLines(ini, kept));
}

bool KeepTrustedLinesOf(const std::string& fromNative, const std::string& intoNative,
                        TrustedLinesFailure* failed) {
  const auto failing = [&](TrustedLinesFailure::Step step) {
    if (failed) *failed = {step, errno};
    return false;
  };
  std::vector<std::string> kept;
  if (posix_io::Lstat(fromNative)) {
    std::string text;
    osfile::FileStamp stamp;
    if (osfile::ReadNative(fromNative, text, &stamp) != osfile::ReadStatus::Ok)
      return failing(TrustedLinesFailure::Step::ReadingInstalled);
    clsINI ini;
    ini.ReadIniText("", text, stamp);
    kept = TrustedLinesOf(ini);
  }
  std::string text;
  osfile::FileStamp stamp;
  if (osfile::ReadNative(intoNative, text, &stamp) != osfile::ReadStatus::Ok)
    return failing(TrustedLinesFailure::Step::ReadingCopy);
  clsINI ini;
  ini.ReadIniText("", text, stamp);
  if (TrustedLinesOf(ini) == kept) return true;
  if (!osfile::WriteAtomicNative(intoNative, WithTrustedLines(ini, kept), 0600))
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

void MakeNewProgramRunnable(const std::string& suitePath) {
  if (!NamesProgram(suitePath)) return;
  const std::string native = ospath::Native(suitePath);
  if (native.empty()) return;
  const posix_io::StatResult st = posix_io::Stat(native);
  if (!st || !S_ISREG(st.st.st_mode)) return;
  // Whoever may read it may run it, as the file-creation mask left it.
  const mode_t mode = st.st.st_mode & 07777;
  ::chmod(native.c_str(), mode | ((mode & 0444) >> 2));
}

bool ReplaceWithCopy(const std::string& nativeSource, const std::string& nativeTarget) {
  std::error_code ec;
  const fs::path target(nativeTarget);
  fs::create_directories(target.parent_path(), ec);
  std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  if (!posix_io::UniqueFd(::mkstemp(tmpl.data()))) return false;  // the name is ours now
  bool ok = fs::copy_file(nativeSource, tmpl, fs::copy_options::overwrite_existing, ec) && !ec;
  if (ok) {
    // A program keeps being a program after its update.
    const posix_io::StatResult st = posix_io::Stat(nativeTarget);
    ::chmod(tmpl.c_str(), st ? (st.st.st_mode & 07777) : 0644);
    // On disk before it takes the old file's place.
    if (const posix_io::UniqueFd f(::open(tmpl.c_str(), O_RDONLY)); f) ok = ::fsync(f.get()) == 0;
    if (ok) ok = ::rename(tmpl.c_str(), nativeTarget.c_str()) == 0;
  }
  if (!ok) ::unlink(tmpl.c_str());
  return ok;
}

}  // namespace updates
