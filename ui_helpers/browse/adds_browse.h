#pragma once
// AddsBrowse: component registration and the folder dialog.
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

class AddsBrowse {
 public:
  // --- Component registration, folder dialog -------------------------------
  // Only a library named by an absolute path is loaded.
  static bool Win_ActiveXRegistrar(const std::string& Fichero,
                                   bool TrueEsRegistrar_FalseEsDesregistrar = true);
  // The chosen folder (suite text), or no value when cancelled.
  static std::optional<std::string> Win_BrowseDirectoryDialog(QWidget* ParentForm, const std::string& Title,
                                                              const std::string& CurrDir);
  static int Win_BrowseDirectoryCallbackProc(long long hWnd, int uMsg, long long lParam, long long lpData);
  static std::int32_t FARPROC(long long pfn) { return static_cast<std::int32_t>(pfn); }
};
