#pragma once
// UpdateClient: the agent's side of the update server.  It lists an update
// group, fetches a newer copy of a file and replaces it in place, downloads
// a file through the file-download control (and may run it), uploads the
// configuration archive, and keeps the two progress labels of the main
// window.  Every request goes through the window's socket control.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/network_agent/updates/agent_context.h"
#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/async_transfer.h"

class UpdateClient {
 public:
  // `transfer`: the window's download control; none makes one of our own.
  explicit UpdateClient(AgentContext& context, CSAsyncTransfer* transfer = nullptr);
  ~UpdateClient();
  UpdateClient(const UpdateClient&) = delete;
  UpdateClient& operator=(const UpdateClient&) = delete;

  // True when FileName (relative to the suite folder) is up to date or has
  // been replaced by the server's copy; ForceDownload asks for it whatever
  // the local version.  A failed or cut transfer leaves the file as it was.
  bool UpdateIfIsPossible(const std::string& Empresa, const std::string& PCName, const std::string& Group,
                          const std::string& FileName, bool ForceDownload);

  // Downloads "http://" server + PathInServer + FileName into the target
  // (FileNameToSave, or FileName in "Instalables") and, unless NoRun, runs
  // it with CommandLine, waiting at most 120 s, once its fingerprint
  // matches the one the installation keeps.  Gives FileTransfer_Success.
  bool DownloadAndRun(const std::string& FileName, const std::string& CommandLine,
                      const std::string& PathInServer, bool ForceOverwrite, bool ForceDownload, bool NoRun,
                      const std::string& FileNameToSave);

  // The names of an update group (the file-list request).  False when no
  // list came (no answer, the HTTP client's error text, an answer that is
  // not a success); `failure` then says what came instead.
  bool UpdateListFiles(const std::string& Empresa, const std::string& PCName, const std::string& Group,
                       std::vector<std::string>& names, std::string& failure);
  // Sends the archive's bytes; true when the server answers "R:OK".
  bool UploadConfiguration(const std::string& Empresa, const std::string& PCName, const std::string& content);

  // The download control's events.
  void FileTransfer_FileReadComplete(const std::string& strFileKey, int lngFileType,
                                     const AsyncProperty& AsyncProp, const std::string& strData);
  void FileTransfer_FileReadProgress(const std::string& strFileKey, int lngFileType,
                                     const AsyncProperty& AsyncProp, const std::string& strData);
  // Runs on every change of LabelStatus's caption.
  void LabelStatus_Change();

  // Why the last UpdateIfIsPossible or DownloadAndRun failed, in Spanish:
  // no answer, the server's status, a cut answer ("" after a success).
  const std::string& LastFailure() const { return lastFailure_; }

  bool FileTransfer_Finished = false;
  bool FileTransfer_Success = false;
  CSAsyncTransfer& FileTransfer() { return *transfer_; }

  // A file of the suite folder (suite text).
  std::string SuiteFile(const std::string& relative) const;

  // While it lives, the updates of one run of many files know this
  // installation's Quorvin.ini as the first of them found it; an update
  // outside a run finds it for itself.
  class UpdateRun {
   public:
    explicit UpdateRun(UpdateClient& client);
    ~UpdateRun();
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

   private:
    UpdateClient& client_;
  };

 private:
  std::optional<std::string> Get(const std::string& url, int timeOut, QLabel* label, bool percent,
                                 HTTPTimeOut atTimeOut);
  std::string Server() const;

  AgentContext& ctx_;
  std::unique_ptr<CSAsyncTransfer> ownTransfer_;
  CSAsyncTransfer* transfer_;
  SocketXCtl ownSocket_;
  std::string lastFailure_;
  // The download under way brings a program to run (DownloadAndRun).
  bool downloadingProgram_ = false;
  // This installation's Quorvin.ini, as the update run found it.
  updates::InstallationSettings& Settings();
  bool inRun_ = false;
  std::optional<updates::InstallationSettings> settings_;
};
