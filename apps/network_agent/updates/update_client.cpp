#include "apps/network_agent/updates/update_client.h"

#include <sys/stat.h>

#include <QLabel>
#include <algorithm>
#include <filesystem>

#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"

namespace {

namespace fs = std::filesystem;

// A status line "HTTP/x.y 2nn ...".
bool StatusIsSuccess(const std::string& headers) {
  if (headers.compare(0, 5, "HTTP/") != 0) return false;
  const size_t sp = headers.find(' ');
  return sp != std::string::npos && sp + 1 < headers.size() && headers[sp + 1] == '2';
}

// What came in place of a successful answer: nothing, the HTTP client's
// error text, or the answer's status line.
std::string FailureOf(const std::optional<std::string>& raw, const updates::ServerAnswer& answer) {
  if (!raw || raw->empty()) return updates::NoAnswerText();
  const std::string& shown = answer.headers.empty() ? *raw : answer.headers;
  return shown.substr(0, std::min(shown.find("\r\n"), size_t{200}));
}

}  // namespace

UpdateClient::UpdateClient(AgentContext& context, CSAsyncTransfer* transfer)
    : ctx_(context), transfer_(transfer) {
  if (!transfer_) {
    ownTransfer_ = std::make_unique<CSAsyncTransfer>();
    transfer_ = ownTransfer_.get();
  }
  transfer_->FileReadComplete = [this](const std::string& k, int t, const AsyncProperty& p,
                                       const std::string& d) { FileTransfer_FileReadComplete(k, t, p, d); };
  transfer_->FileReadProgress = [this](const std::string& k, int t, const AsyncProperty& p,
                                       const std::string& d) { FileTransfer_FileReadProgress(k, t, p, d); };
}

UpdateClient::~UpdateClient() {
  if (transfer_) {
    transfer_->FileReadComplete = nullptr;
    transfer_->FileReadProgress = nullptr;
  }
}

std::string UpdateClient::SuiteFile(const std::string& relative) const {
  std::string f = ctx_.SuiteFolder;
  if (!f.empty() && f.back() != '\\' && f.back() != '/') f += '\\';
  return f + relative;
}

std::string UpdateClient::Server() const { return ctx_.RemoteServerReg ? ctx_.RemoteServerReg() : ""; }

std::optional<std::string> UpdateClient::Get(const std::string& url, int timeOut, QLabel* label, bool percent,
                                             HTTPTimeOut atTimeOut) {
  SocketXCtl& socket = ctx_.SocketXCli ? *ctx_.SocketXCli : ownSocket_;
  std::function<void()> changed;
  if (label && label == ctx_.LabelStatus) changed = [this] { LabelStatus_Change(); };
  agentui::LabelProgress progress(label, changed);
  return AddsNet::NET_HTTPget(socket, url, "", "", timeOut, std::nullopt, label ? &progress : nullptr,
                              percent, atTimeOut);
}

bool UpdateClient::UpdateIfIsPossible(const std::string& Empresa, const std::string& PCName,
                                      const std::string& Group, const std::string& FileName,
                                      bool ForceDownload) {
  agentui::ButtonOff off(ctx_.cmdAccion);
  lastFailure_.clear();
  // A name from the server's list that would write outside the suite
  // folder is never asked for.
  if (!updates::IsSafeRelativeName(FileName)) {
    lastFailure_ = win1252::FromUtf8("el nombre de fichero no es válido");
    return false;
  }
  const std::string local = updates::LocalCopyOf(SuiteFile(FileName));
  // The copy on disk is replaced whole by a rename, never deleted first, so
  // a write that fails leaves the old file.
  const std::string native = ospath::Native(local);
  if (native.empty()) {
    lastFailure_ = win1252::FromUtf8("el nombre de fichero no es válido");
    return false;
  }
  // A program that lies here is installed, whatever mode its owner gave
  // it: up to date by its version, as any file.
  const std::string version = ForceDownload ? "0" : AddsShell::File_GetVersion(local);
  const std::string url = updates::GetFileUrl(Server(), Empresa, Group, PCName, FileName, version);
  agentui::SetTag(ctx_.LabelAvance, FileName);

  // A file still coming at the time-out is no file, nor an "up to date".
  const std::optional<std::string> raw = Get(url, 60, ctx_.LabelAvance, true, HTTPTimeOut::Fail);
  const updates::ServerAnswer answer = updates::ReadAnswer(raw.value_or(""));
  // No connection, or nothing at all came: not an answer.  Only an answer
  // the server gave as a success says anything about the file: an error
  // page, however short, is no "up to date".
  if (!raw || raw->empty() || !StatusIsSuccess(answer.headers)) {
    lastFailure_ = FailureOf(raw, answer);
    return false;
  }
  if (answer.body.size() <= 5) return true;  // the local copy is up to date
  if (static_cast<long long>(answer.body.size()) != answer.HeaderNumber("content-length")) {
    lastFailure_ = win1252::FromUtf8("la respuesta no trae la longitud del fichero o no coincide con ella");
    return false;
  }

  if (!updates::ProgramToEnd(FileName).empty()) {
    updates::EndProgramsRunningFrom(native);
    AddsDateTime::DateTime_PausaTimer(2);
  }
  // Written whole with all it must hold (this installation's Quorvin.ini,
  // whatever path reaches it, its fingerprints; a new program its run
  // bits) before it takes the old file's place.
  return updates::PlaceUpdatedFile(Settings(), FileName, native, answer.body, lastFailure_);
}

updates::InstallationSettings& UpdateClient::Settings() {
  if (!inRun_ || !settings_) settings_.emplace(ctx_.SuiteFolder);
  return *settings_;
}

UpdateClient::UpdateRun::UpdateRun(UpdateClient& client) : client_(client) {
  client_.inRun_ = true;
  client_.settings_.reset();
}

UpdateClient::UpdateRun::~UpdateRun() {
  client_.inRun_ = false;
  client_.settings_.reset();
}

bool UpdateClient::DownloadAndRun(const std::string& FileName, const std::string& CommandLine,
                                  const std::string& PathInServer, bool ForceOverwrite, bool ForceDownload,
                                  bool NoRun, const std::string& FileNameToSave) {
  agentui::ButtonOff off(ctx_.cmdAccion);
  lastFailure_.clear();
  if (FileNameToSave.empty() && !updates::IsSafeRelativeName(FileName)) {
    lastFailure_ = win1252::FromUtf8("el nombre de fichero no es válido");
    return FileTransfer_Success = false;
  }
  const std::string target = FileNameToSave.empty() ? SuiteFile("Instalables\\" + FileName) : FileNameToSave;

  if (ForceDownload && osfile::Exists(target)) {
    bool remove = ForceOverwrite;
    if (!remove)
      remove = ui::MessageBox(ctx_.window, "Ya existe el fichero en su equipo, desea volver a descargarlo?",
                              ui::MsgButtons::YesNo, ui::MsgIcon::None, "",
                              ui::MsgResult::No) == ui::MsgResult::Yes;
    if (remove) {
      std::error_code ec;
      fs::remove(ospath::Native(target), ec);
    }
  }

  const std::string url = "http://" + Server() + updates::ServerPath(PathInServer) + FileName;
  if (osfile::Exists(target)) {
    FileTransfer_Success = true;
  } else {
    FileTransfer_Finished = false;
    FileTransfer_Success = false;
    // A program downloaded to be run is new here: it is placed runnable.
    downloadingProgram_ = !NoRun;
    const bool started = transfer_->StartTransfer(FileName, url, 1, target);
    if (!started) lastFailure_ = win1252::FromUtf8("no pudo empezar la descarga de ") + url;
    while (started && !FileTransfer_Finished) {
      pump::ProcessEvents();
      pump::Sleep(5);
    }
    downloadingProgram_ = false;
  }

  if (!NoRun && FileTransfer_Success) {
    const std::string native = ospath::Native(target);
    const std::string name = ospath::FromNative(fs::path(native).filename().string());
    // A program that was there keeps the mode its owner set: one he left
    // without run bits is not run, and the user is told.
    std::string refusal;
    const std::string program = updates::ProgramToStart(target, name, refusal);
    if (!program.empty() && updates::IsTrustedProgram(ctx_.SuiteFolder, program, name, refusal)) {
      std::string limit = "120";
      AddsUi::Win_RunAppAndWait("\"" + target + "\" " + CommandLine, 1, limit);
    } else {
      const bool automatic = ctx_.actualizacion_automatica && ctx_.actualizacion_automatica();
      if (!automatic && !refusal.empty())
        ui::MessageBox(ctx_.window, refusal, ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    }
  }
  return FileTransfer_Success;
}

bool UpdateClient::UpdateListFiles(const std::string& Empresa, const std::string& PCName,
                                   const std::string& Group, std::vector<std::string>& names,
                                   std::string& failure) {
  names.clear();
  failure.clear();
  // A list still coming at the time-out is no list: its first names would
  // pass for all of them.
  const auto raw = Get(updates::FileListUrl(Server(), Empresa, PCName, Group), 0, ctx_.LabelStatus, false,
                       HTTPTimeOut::Fail);
  const updates::ServerAnswer answer = updates::ReadAnswer(raw.value_or(""));
  if (!raw || raw->empty() || !StatusIsSuccess(answer.headers)) {
    failure = FailureOf(raw, answer);
    return false;
  }
  names = updates::ReadFileList(answer.body);
  return true;
}

bool UpdateClient::UploadConfiguration(const std::string& Empresa, const std::string& PCName,
                                       const std::string& content) {
  // Judged by the server's "R:OK" alone: once that has come the server
  // has kept the archive, whatever the time-out cuts after it.
  const auto raw = Get(updates::UploadConfigurationUrl(Server(), Empresa, PCName, content), 0,
                       ctx_.LabelStatus, false, HTTPTimeOut::KeepWhatCame);
  return raw && raw->find("R:OK") != std::string::npos;
}

void UpdateClient::FileTransfer_FileReadComplete(const std::string& /*strFileKey*/, int /*lngFileType*/,
                                                 const AsyncProperty& AsyncProp, const std::string& strData) {
  std::error_code ec;
  const auto size = fs::file_size(AsyncProp.Value, ec);
  if (!ec && size >= 2) {
    const std::string target = ospath::Native(strData);
    if (!target.empty()) {
      // Only what runs from the file being replaced is ended.
      updates::EndProgramsRunningFrom(target);
      AddsDateTime::DateTime_PausaTimer(1.5);
    }
    FileTransfer_Success = !target.empty() && updates::ReplaceWithCopy(ctx_.SuiteFolder, AsyncProp.Value,
                                                                       target, downloadingProgram_);
    if (!FileTransfer_Success) lastFailure_ = win1252::FromUtf8("no pudo guardarse lo descargado");
    fs::remove(AsyncProp.Value, ec);
  } else {
    FileTransfer_Success = false;
    lastFailure_ = !AsyncProp.Failure.empty() ? AsyncProp.Failure
                                              : win1252::FromUtf8("el servidor no envió ningún fichero");
  }
  FileTransfer_Finished = true;
}

void UpdateClient::FileTransfer_FileReadProgress(const std::string& /*strFileKey*/, int /*lngFileType*/,
                                                 const AsyncProperty& AsyncProp,
                                                 const std::string& /*strData*/) {
  agentui::SetCaption(ctx_.LabelStatus,
                      std::to_string(AsyncProp.BytesRead) + "/" + std::to_string(AsyncProp.BytesMax));
  LabelStatus_Change();
}

void UpdateClient::LabelStatus_Change() {
  if (agentui::Caption(ctx_.LabelStatus).empty()) agentui::SetCaption(ctx_.LabelAvance, "");
}
