// The folder-browse dialog and component registration.
#include <dlfcn.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <chrono>
#include <future>
#include <thread>

#include "core/files/os_path.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/browse/adds_browse.h"
#include "ui_helpers/browse/chosen_folder.h"

bool AddsBrowse::Win_ActiveXRegistrar(const std::string& Fichero, bool TrueEsRegistrar_FalseEsDesregistrar) {
  const char* entryName = TrueEsRegistrar_FalseEsDesregistrar ? "DllRegisterServer" : "DllUnregisterServer";
  // Only an absolute path is loaded: a bare name would be looked for along
  // the loader's search path, where anyone may have put a library.
  const std::string native = ospath::Native(Fichero);
  if (native.empty() || native.front() != '/') return false;
  void* lib = ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  using Entry = long (*)();
  auto entry = reinterpret_cast<Entry>(::dlsym(lib, entryName));
  if (!entry) {
    ::dlclose(lib);
    return false;
  }
  // The entry runs on a thread of its own; the library stays loaded until
  // the entry has ended, also when we stop waiting for it.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  try {
    std::thread([entry, lib, done] {
      entry();
      done->set_value();
      ::dlclose(lib);
    }).detach();
  } catch (...) {
    ::dlclose(lib);
    return false;
  }
  return finished.wait_for(std::chrono::milliseconds(10000)) == std::future_status::ready;
}

std::optional<std::string> AddsBrowse::Win_BrowseDirectoryDialog(QWidget* ParentForm,
                                                                 const std::string& Title,
                                                                 const std::string& CurrDir) {
  QFileDialog dialog(ParentForm, ui::Q(Title));
  dialog.setObjectName("ostrevoBrowseDirectory");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const std::string start = CurrDir.empty() ? std::string() : ospath::Native(CurrDir);
  if (!start.empty() && QFileInfo(QString::fromStdString(start)).isDir()) {
    QDir dir(QString::fromStdString(start));
    // Opened inside the folder, so that choosing at once gives it back.
    dialog.setDirectory(dir.absolutePath());
  } else {
    dialog.setDirectory(QDir::homePath());
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  std::string folder = BrowseDialog::ChosenFolder(ParentForm, chosen.first());
  if (folder.empty()) return std::nullopt;
  return folder;
}

int AddsBrowse::Win_BrowseDirectoryCallbackProc(long long, int, long long, long long) {
  // The dialog selects its starting folder itself.
  return 0;
}
