/*
 * Downloads http addresses into temporary files through Qt's network manager and reports by two
 * callbacks. StartTransfer files a Transfer record in running_ under its reply and wires the
 * reply's signals to it, so bytes go to disk as they arrive. Finish takes the record out, settles
 * whether the download holds, empties the file if not, and calls FileReadComplete. The signals
 * come from the event loop, so a download stands still while the thread processes no events.
 */
#include "apps/network_agent/updates/async_transfer.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QUrl>

#include "apps/network_agent/shell_folders/logic/folder_map.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "comms/network/http_text.h"
#include "core/base/win1252.h"

// Lives in running_ until Finish takes it out. The signal handlers hold a plain pointer to it,
// which stays good because moving the unique_ptr does not move the record.
struct CSAsyncTransfer::Transfer {
  std::string key, data;
  int type = 1;
  std::unique_ptr<QTemporaryFile> file;
  bool failed = false;
};

CSAsyncTransfer::CSAsyncTransfer() : manager_(std::make_unique<QNetworkAccessManager>()) {
  // Addresses are the update server's own; no proxy of the desktop's.
  manager_->setProxy(QNetworkProxy::NoProxy);
}

CSAsyncTransfer::~CSAsyncTransfer() {
  // Disconnecting comes before abort(), which emits finished at once: Finish would otherwise erase
  // from running_ in the middle of this loop.
  for (auto& [reply, t] : running_) {
    reply->disconnect();
    reply->abort();
    if (t->file) QFile::remove(t->file->fileName());
  }
  running_.clear();
}

bool CSAsyncTransfer::StartTransfer(const std::string& strFileKey, const std::string& Url, int lngFileType,
                                    const std::string& strData) {
  const QUrl url(QString::fromStdString(win1252::ToUtf8(Url)), QUrl::TolerantMode);
  if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 ||
      url.host().isEmpty())
    return false;
  auto t = std::make_unique<Transfer>();
  t->key = strFileKey;
  t->data = strData;
  t->type = lngFileType;
  const QString pattern =
      QString::fromStdString(shelldirs::TempFolder()) + QStringLiteral("/ostrevo-descarga-XXXXXX");
  t->file = std::make_unique<QTemporaryFile>(pattern);
  t->file->setAutoRemove(false);
  // Nothing is in running_ yet, so a failure here starts no request and brings no event.
  if (!t->file->open()) return false;

  QNetworkRequest request(url);
  request.setTransferTimeout(stallMs_);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = manager_->get(request);
  Transfer* raw = t.get();
  running_[reply] = std::move(t);

  QObject::connect(reply, &QNetworkReply::readyRead, this, [reply, raw] {
    const QByteArray chunk = reply->readAll();
    // A short write is only noted here; the download runs on and Finish reports it.
    if (raw->file->write(chunk) != chunk.size()) raw->failed = true;
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, this, [this, raw](qint64 done, qint64 total) {
    if (!FileReadProgress) return;
    AsyncProperty p;
    p.Value = raw->file->fileName().toStdString();
    p.BytesRead = done;
    // Qt gives -1 as the total while the length is unknown, which becomes 0 here.
    p.BytesMax = total > 0 ? total : 0;
    FileReadProgress(raw->key, raw->type, p, raw->data);
  });
  QObject::connect(reply, &QNetworkReply::finished, this, [this, reply] { Finish(reply); });
  return true;
}

void CSAsyncTransfer::Finish(QNetworkReply* reply) {
  auto it = running_.find(reply);
  if (it == running_.end()) return;
  // Taken out of the map before the event is called, so a handler may start another download
  // without disturbing this one.
  std::unique_ptr<Transfer> t = std::move(it->second);
  running_.erase(it);
  const QByteArray rest = reply->readAll();
  if (t->file->write(rest) != rest.size()) t->failed = true;
  if (!t->file->flush()) t->failed = true;
  // Read before the file is emptied below, so the message of a cut download can tell how much
  // arrived.
  const long long size = t->file->size();
  std::string failure = t->failed ? win1252::FromUtf8("no pudo guardarse lo descargado") : "";
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A refusing status replaces the text of a failed write: a 404 gives "el servidor respondió HTTP
  // 404" and the server's reason, if any.
  if (status != 0 && (status < 200 || status > 299)) {
    const std::string reason =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
    failure = win1252::FromUtf8("el servidor respondió HTTP " + std::to_string(status) +
                                (reason.empty() ? "" : " " + reason));
  } else if (reply->error() != QNetworkReply::NoError || status == 0) {
    // No status: the server never answered; with one, its answer was cut.
    failure = status == 0 ? updates::NoAnswerText()
                          : win1252::FromUtf8("la descarga se cortó tras " + std::to_string(size) + " bytes");
  } else if (long long announced = 0; reply->hasRawHeader("Content-Length") &&
                                      httptext::LengthList(reply->rawHeader("Content-Length").toStdString(),
                                                           announced) != httptext::AnnouncedLength::kWhole) {
    // Repeated lines come joined as one list: two lengths, or one that is
    // no number, leave no telling which bytes are the file.
    failure = win1252::FromUtf8("la respuesta no anuncia una sola longitud válida del fichero");
  }
  if (!failure.empty()) t->failed = true;
  // Whatever arrived of a failed transfer is not the file.
  if (t->failed) t->file->resize(0);
  t->file->close();
  // Finish runs inside the reply's own signal, so the reply must outlive this call and is deleted
  // later from the event loop.
  reply->deleteLater();

  AsyncProperty p;
  p.Value = t->file->fileName().toStdString();
  p.BytesRead = t->failed ? 0 : size;
  p.BytesMax = p.BytesRead;
  p.Failure = failure;
  if (FileReadComplete) FileReadComplete(t->key, t->type, p, t->data);
  // The temporary file is the control's own: gone once the event is over.
  QFile::remove(t->file->fileName());
}
