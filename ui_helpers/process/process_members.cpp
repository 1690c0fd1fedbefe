// Starting programs and waiting for them, reading what they print,
// listing and ending processes, the command line, opening documents.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "core/base/posix_io.h"
#include "core/base/process_table.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/files/shown_path.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/controls/list_ops.h"
#include "ui_helpers/process/adds_process.h"
#include "ui_helpers/process/process.h"

namespace {

// Answers -1 for a command line with no words in it. Only the program to run is resolved; argv[0]
// stays as it was typed.
pid_t StartCommandLine(const std::string& commandLine, const ui::SpawnOptions& opt = {}) {
  const auto args = ui::SplitCommandLine(commandLine);
  if (args.empty()) return -1;
  return ui::Spawn(ui::ResolveProgram(args[0]), args, opt);
}

// Blocks until the process ends or the time passes (0: no limit).
void WaitBlocking(pid_t pid, long long limitMs) {
  using clock = std::chrono::steady_clock;
  // The steady clock keeps the limit right when the system time is changed during the wait.
  const auto end = clock::now() + std::chrono::milliseconds(limitMs);
  while (true) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // With WNOHANG, 0 means still running and the pid means ended and collected. An error other
    // than an interrupted call leaves nothing to wait for, so it ends the wait too.
    if (r == pid || (r < 0 && errno != EINTR)) return;
    // Tested after waitpid, so a process that ended just in time is collected here and not handed
    // to ReapLater.
    if (limitMs > 0 && clock::now() >= end) {
      ui::ReapLater(pid);  // it goes on running; collect it when it ends
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The file-backed mappings of a process, in address order, each once.
std::vector<std::string> Modules(int pid) {
  // A file is usually mapped in several segments, one line each: the set drops the repeats while
  // the vector keeps the order. An unreadable maps file gives an empty list.
  std::vector<std::string> out;
  std::set<std::string> seen;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // The columns before the path hold no slash, so the first one starts the path, and taking the
    // rest of the line keeps names with blanks whole. Anonymous memory and entries such as [heap]
    // have no slash and are passed over.
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    std::string path = line.substr(slash);
    if (seen.insert(path).second) out.push_back(path);
  }
  return out;
}

}  // namespace

namespace ui {

bool OpenDocument(const std::string& nativePath, std::function<void()> failed) {
  const QString file = QString::fromStdString(nativePath);
  // xdg-open tells by its exit status whether a program showed the file;
  // without it Qt's own look for the desktop's opener is all there is.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  // On this way `failed` is never called; the caller learns the outcome from the returned value
  // alone.
  if (opener.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  auto* p = new QProcess(QCoreApplication::instance());
  p->setProcessChannelMode(QProcess::ForwardedChannels);
  p->setStandardInputFile(QProcess::nullDevice());
  // Shared by both handlers below, so that `failed` runs at most once.
  auto done = std::make_shared<bool>(false);
  auto fail = [failed, done] {
    if (*done) return;
    *done = true;
    if (failed) failed();
  };
  // Both handlers are connected before the start, so that even an immediate failure is heard.
  QObject::connect(p, &QProcess::finished, p, [p, fail](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) fail();
    p->deleteLater();
  });
  QObject::connect(p, &QProcess::errorOccurred, p, [p, fail](QProcess::ProcessError e) {
    // Qt sends no finished signal for a program that never started, so that case is reported and
    // cleaned up here. A crash does send finished, and the handler above deals with it.
    if (e != QProcess::FailedToStart) return;
    fail();
    p->deleteLater();
  });
  p->start(opener, {file});
  return true;
}

void ShowReportFile(QWidget* parent, const std::string& suitePath, const DocumentOpener& open) {
  const std::string native = ospath::Native(suitePath);
  const std::string where = ospath::ShownPath(suitePath);
  QPointer<QWidget> owner(parent);
  // An owner that was never given and one destroyed since both read as null in the QPointer; this
  // flag tells them apart, so a report shown without a parent still gets its message.
  const bool hadOwner = parent != nullptr;
  auto nothingShowsIt = [owner, hadOwner, where] {
    if (hadOwner && !owner) return;  // the window has gone meanwhile
    MessageBox(owner,
               W("Ningún programa de este equipo puede mostrar el reporte.") + "\r\n" +
                   W("El archivo está en ") + where + ".",
               MsgButtons::Ok, MsgIcon::Information);
  };
  // Tells the user at once when the path has no native form or the opener refuses; otherwise the
  // opener may call back later. An opener must not both return false and call back, or the message
  // appears twice.
  if (native.empty() || !open(native, nothingShowsIt)) nothingShowsIt();
}

}  // namespace ui

bool AddsProcess::Win_RunAppAndWait(const std::string& AppExeAndPath, int WinStyle) {
  std::string none;
  return Win_RunAppAndWait(AppExeAndPath, WinStyle, none);
}

bool AddsProcess::Win_RunAppAndWait(const std::string& AppExeAndPath, int /*WinStyle*/,
                                    std::string& TimeOutInSeconds) {
  // The default is written back into the caller's string; "0" stands for waiting without limit.
  if (TimeOutInSeconds.empty()) TimeOutInSeconds = "0";
  const double seconds = tools::LeadingNumber(TimeOutInSeconds, {.exponent = tools::Exponent::EorD});
  // Seconds become whole milliseconds: "2.5" gives 2500. Zero and negative numbers give 0, no
  // limit.
  const long long limitMs = seconds > 0 ? static_cast<long long>(std::nearbyint(seconds * 1000)) : 0;
  const pid_t pid = StartCommandLine(AppExeAndPath);
  if (pid > 0) WaitBlocking(pid, limitMs);
  return false;
}

bool AddsProcess::Win_ProcessList(QWidget* DestListBox, bool WithModules, const std::string& TextFilter) {
  ui::ListOps list(DestListBox);
  list.Clear();
  for (int pid : processes::Ids()) {
    const auto executable = processes::ExecutableOf(pid);
    if (!executable) continue;  // not ours to inspect
    const std::string& exe = executable->path;
    const std::string name = ospath::FromNative(exe);
    // The filter is looked for anywhere in the full path in the suite's form, case included.
    if (!TextFilter.empty() && name.find(TextFilter) == std::string::npos) continue;
    const int at = list.Add(name);
    // Only the rows of executables carry a process id; the module rows below them start with a tab
    // and get none.
    list.SetItemData(at, pid);
    if (!WithModules) continue;
    int added = 0;
    for (const auto& m : Modules(pid)) {
      if (m == exe) continue;
      // The count is compared before it grows, so 49 modules are listed and the 50th ends the
      // loop. The executable's own mapping was skipped above and does not count.
      if (added++ >= 49) break;
      list.Add("\t" + ospath::FromNative(m));
    }
  }
  return true;
}

bool AddsProcess::INET_OpenURL(QWidget* /*ParentForm*/, const std::string& TheURL, bool, bool) {
  const QString text = ui::Q(TheURL);
  QUrl url(text);
  // Text without "://" or a leading "mailto:" is taken as a file path, so a bare host name is not
  // opened as a web address.
  const bool looksLikeAddress =
      text.contains(QLatin1String("://")) || text.startsWith(QLatin1String("mailto:"));
  if (!looksLikeAddress || !url.isValid()) {
    const std::string native = ospath::Native(TheURL);
    if (native.empty()) return false;
    url = QUrl::fromLocalFile(QString::fromStdString(native));
  }
  QDesktopServices::openUrl(url);
  return false;
}

std::string AddsProcess::App_Arguments(int Position) {
  std::string sep;
  return App_Arguments(Position, sep);
}

std::string AddsProcess::App_Arguments(int Position, std::string& Separator) {
  std::string cl;
  if (QCoreApplication::instance()) {
    const QStringList args = QCoreApplication::arguments();
    // The program's own name is left out. Joining with single blanks loses the quotes that grouped
    // an argument.
    cl = ui::S(args.mid(1).join(QLatin1Char(' ')));
  }
  return App_Arguments(Position, Separator, cl);
}

// Position 0 gives the whole trimmed text, a negative one or one past the last piece "". The text
// before the first separator is piece 1 even when empty: "/a /b" split at "/" has "" as 1, "a" as
// 2 and "b" as 3.
std::string AddsProcess::App_Arguments(int Position, std::string& Separator,
                                       const std::string& SourceString) {
  // The default goes back to the caller as well. The loop needs a separator that is not empty,
  // since an empty one would be found at 0 every time.
  if (Separator.empty()) Separator = "/";
  std::string rest = tools::TrimBlanks(SourceString);
  if (Position < 0) return "";
  if (Position == 0) return rest;
  int piece = 0;
  while (true) {
    ++piece;
    const size_t at = rest.find(Separator);
    if (at == std::string::npos) return piece == Position ? rest : "";
    if (piece == Position) return tools::TrimRightBlanks(rest.substr(0, at));
    // The rest goes on one character after the start of the separator.
    rest = tools::TrimLeftBlanks(rest.substr(at + 1));
  }
}

void AddsProcess::App_Kill(const std::string& EjecutableAplicacion) {
  std::string none;
  App_Kill(EjecutableAplicacion, none);
}

void AddsProcess::App_Kill(const std::string& EjecutableAplicacion, std::string& UtilPath) {
  if (!UtilPath.empty() && UtilPath.back() != '\\') UtilPath += '\\';
  std::string wanted = EjecutableAplicacion;
  const size_t cut = wanted.find_last_of("\\/");
  // Only the file name counts: a folder given with it does not narrow the search.
  if (cut != std::string::npos) wanted = wanted.substr(cut + 1);
  if (wanted.empty()) return;
  std::string bare = wanted;
  // A program may run here without its Windows ending, so "X.exe" is also compared as "X". The
  // length test keeps a name that is just ".exe" from becoming empty.
  if (bare.size() > 4 && win1252::EqualsNoCase(bare.substr(bare.size() - 4), ".exe"))
    bare.resize(bare.size() - 4);
  const uid_t me = ::getuid();
  const pid_t self = ::getpid();
  for (int pid : processes::Ids()) {
    if (pid == self || processes::OwnerOf(pid) != me) continue;
    const auto exe = processes::ExecutableOf(pid);
    if (!exe) continue;
    const std::string nativeBase = std::filesystem::path(exe->path).filename().string();
    const std::string base = ospath::FromNative(nativeBase);
    // A name that Windows-1252 cannot spell is named by no text: its "?"
    // would match a program of another name.
    if (win1252::ToUtf8(base) != nativeBase) continue;
    // Every process that matches is signalled, not just the first. SIGTERM is a request and
    // nothing waits here, so a program may still be running on return.
    if (win1252::EqualsNoCase(base, wanted) || win1252::EqualsNoCase(base, bare)) ::kill(pid, SIGTERM);
  }
}

std::optional<std::string> AddsProcess::APP_RunAndCaptureOutput(const std::string& CommandLineToRun,
                                                                bool /*WindowVisible*/) {
  posix_io::UniqueFd inRead, inWrite, outRead, outWrite;
  // No program is started unless both pipes exist.
  if (!posix_io::MakePipe(inRead, inWrite) || !posix_io::MakePipe(outRead, outWrite)) return std::nullopt;
  ui::SpawnOptions opt;
  opt.stdinFd = inRead.get();
  opt.stdoutFd = outWrite.get();
  opt.stderrToNull = true;
  const pid_t pid = StartCommandLine(CommandLineToRun, opt);
  // These copies are closed only after the child has been given them. Were our write end left
  // open, the pipe would never report its end, and a child that exits without printing would cost
  // the full ten seconds.
  inRead.reset();  // the child's ends
  outWrite.reset();
  std::optional<std::string> result;
  if (pid > 0) {
    // One read of the first block it prints, bounded so that a program
    // that prints nothing cannot hold us for ever.
    pollfd p{outRead.get(), POLLIN, 0};
    // A closed pipe also wakes poll; read then gives 0 and the result stays empty, just as after
    // the ten seconds or a failed start.
    if (::poll(&p, 1, 10000) > 0) {
      char buf[256];
      // At most 256 bytes come back, and fewer if the program's first write was shorter; later
      // output is not read.
      const ssize_t n = ::read(outRead.get(), buf, sizeof buf);
      if (n > 0) result = std::string(buf, static_cast<size_t>(n));
    }
    // The program may still be running, so its exit is collected in the background instead of
    // being waited for.
    ui::ReapLater(pid);
  }
  return result;
}
