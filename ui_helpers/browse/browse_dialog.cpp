/*
 * Runs a modal Qt folder dialog and returns the pick as suite text. BrowseForFolder stores the
 * start folder in one process-wide string, builds the dialog, and calls callback itself: message 1
 * before exec, and message 2 on a changed selection if a status line was asked for. An accepted
 * folder goes through ChosenFolder, which can still refuse it with "".
 */
#include "ui_helpers/browse/browse_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>

#include "core/files/os_path.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/browse/chosen_folder.h"

namespace BrowseDialog {

namespace {

// The text outlives the dialog: StartFolder gives the last one stored until the next
// BrowseForFolder overwrites it.
std::string& Start() {
  static std::string start;
  return start;
}

constexpr int32_t kInitialized = 1;
constexpr int32_t kSelChanged = 2;

// The path the status line shows, never resolved again.
std::string ShownPathOf(const QString& native) {
  return ospath::FromNative(QDir::cleanPath(native).toStdString());
}

}  // namespace

const std::string& StartFolder() { return Start(); }

int32_t callback(QWidget* dialog, int32_t message, const std::string& value, int32_t) {
  auto* d = qobject_cast<QFileDialog*>(dialog);
  // A null widget and one that is no QFileDialog both end here.
  if (!d) return 0;
  if (message == kInitialized) {
    const std::string native = value.empty() ? std::string() : ospath::Native(value);
    QFileInfo info(QString::fromStdString(native));
    if (!native.empty() && info.isDir()) {
      // Opened in the folder above, with the start folder selected and in view.
      QDir dir(info.absoluteFilePath());
      // "/" has no folder above it, so cdUp fails and the root itself is opened with nothing
      // selected.
      if (dir.cdUp()) {
        d->setDirectory(dir.absolutePath());
        d->selectFile(info.absoluteFilePath());
      } else {
        d->setDirectory(info.absoluteFilePath());
      }
    }
  } else if (message == kSelChanged) {
    // The label exists only with kStatusText; without it the message does nothing.
    if (auto* status = d->findChild<QLabel*>("BrowseDialogStatus")) status->setText(ui::Q(value));
  }
  return 0;
}

std::string BrowseForFolder(QWidget* owner, const std::string& title, const std::string& startFolder,
                            int32_t flags) {
  Start() = startFolder;
  QFileDialog dialog(owner, ui::Q(title));
  dialog.setObjectName("BrowseDialog");
  dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (flags & kStatusText) {
    auto* status = new QLabel(&dialog);
    status->setObjectName("BrowseDialogStatus");
    if (dialog.layout()) dialog.layout()->addWidget(status);
    // Connected before message 1 is sent, so a change caused by selecting the start folder reaches
    // the label too.
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                     [&dialog](const QString& path) { callback(&dialog, kSelChanged, ShownPathOf(path)); });
  }
  callback(&dialog, kInitialized, Start());
  if (dialog.exec() != QDialog::Accepted) return "";
  const QStringList chosen = dialog.selectedFiles();
  // Tested before ChosenFolder, which may remember a form for the path or show a message.
  if (chosen.isEmpty() || !QFileInfo(chosen.first()).isDir()) return "";
  return ChosenFolder(owner, chosen.first());
}

}  // namespace BrowseDialog
