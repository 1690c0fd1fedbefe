// Answers the next modal folder dialog from a test, once it is up: records
// how it opened (its folder, selection, title and modality), then confirms
// `choose`, or cancels when that is empty.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <string>

namespace testing_support {

struct FolderDialogAnswer {
  QString openedAt, selected, title, status;
  bool seen = false, modal = false;

  FolderDialogAnswer() = default;
  explicit FolderDialogAnswer(const std::string& choose) { Arm(QString::fromStdString(choose)); }

  // With `statusLabel`, the dialog is first told that `choose` is current
  // and the text of its child label of that name is kept in `status`.
  void Arm(const QString& choose, const char* statusLabel = nullptr) {
    QTimer::singleShot(0, [=, this] { Answer(choose, statusLabel, 0); });
  }

 private:
  void Answer(const QString& choose, const char* statusLabel, int tries) {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d) {
      if (tries < 300) QTimer::singleShot(10, [=, this] { Answer(choose, statusLabel, tries + 1); });
      return;
    }
    seen = true;
    modal = d->isModal();
    openedAt = d->directory().absolutePath();
    selected = d->selectedFiles().value(0);
    title = d->windowTitle();
    if (choose.isEmpty()) {
      d->reject();
      return;
    }
    d->setDirectory(choose);
    d->selectFile(choose);
    if (statusLabel) {
      emit d->currentChanged(choose);
      if (auto* l = d->findChild<QLabel*>(QString::fromLatin1(statusLabel))) status = l->text();
    }
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
  }
};

}  // namespace testing_support
