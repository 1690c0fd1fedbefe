#pragma once
// CSAsyncTransfer: the file-download control.  One call starts a download
// of an http:// address into a temporary file; the progress and completion
// events come back on the window's thread while the caller keeps the
// window's events running.  A download that fails (no connection, an
// answer other than 2xx, a transfer cut short of its announced length, no
// data for a long while) completes with an empty temporary file, so no
// caller takes a part of a file for the whole.
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

// What the events carry: the temporary file (Value) and the bytes so far.
struct AsyncProperty {
  std::string Value;  // native path of the temporary file
  long long BytesRead = 0;
  long long BytesMax = 0;  // 0 while unknown
  // On completion: why the download failed, in Spanish ("" when it did not).
  std::string Failure;
};

class CSAsyncTransfer : public QObject {
 public:
  using Event = std::function<void(const std::string& strFileKey, int lngFileType,
                                   const AsyncProperty& AsyncProp, const std::string& strData)>;

  CSAsyncTransfer();
  ~CSAsyncTransfer() override;

  // Starts the download of Url; the key and the user data come back with
  // its events.  False when it cannot start (not an http address, no
  // temporary file).  Type 1 is a file download, the only kind here.
  bool StartTransfer(const std::string& strFileKey, const std::string& Url, int lngFileType,
                     const std::string& strData);

  Event FileReadComplete;
  Event FileReadProgress;

  // Milliseconds without any data after which a download counts as failed.
  void SetStallTimeout(int ms) { stallMs_ = ms; }

 private:
  struct Transfer;
  void Finish(QNetworkReply* reply);

  std::unique_ptr<QNetworkAccessManager> manager_;
  std::map<QNetworkReply*, std::unique_ptr<Transfer>> running_;
  int stallMs_ = 60000;
};
