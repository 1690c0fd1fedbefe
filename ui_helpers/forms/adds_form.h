#pragma once
// AddsForms: the system menu, the about lines and the crash box, the
// typed-characters buffer, window positions and the work area.
#include <QWidget>
#include <optional>
#include <string>

class AddsForms {
 public:
  // --- System menu, about lines, crash box ---------------------------------
  // Removes the item at the 0-based position of the window's system menu
  // (ui::SystemMenu).  Removing "Cerrar" also drops the title bar's close
  // button and refuses the window manager's close request.
  static bool Form_RemoveMenu(QWidget* frm, int NumMenu);
  static bool Zentarro_AgregarAboutEnMenu(QWidget* frm, const std::string& ParaEmpresa = "");
  static bool APP_AcercaDe(QWidget* Form = nullptr, const std::string& AppTitle = "",
                           const std::string& AppDescription = "", const std::string& Icon = "");
  // Outside development mode: a fault while ending closes the program
  // without a report box.  Linux shows none; the mode is only recorded.
  void Win_UnloadAppGPFFix();
  static int Win_ErrorMode();
  // Feeds the typed-characters buffer.  The maker's sign is recognised but
  // deliberately opens nothing.
  void Zentarro_Egg(const std::string& CharInput, QWidget* FormEgg);
  const std::string& Zentarro_EggBuffer() const { return eggBuffer_; }

  // --- Window positions and work area --------------------------------------
  static void Form_GrabaPosicion(QWidget* slVentana);
  static void Form_LeePosicion(QWidget* slVentana);
  // An edge of the primary screen's work area (0 left, 1 top, 2 right,
  // 3 bottom); no value for another selector.
  static std::optional<long> Win_AreaLibrePantalla(bool InTwips, int sParam);

 private:
  std::string eggBuffer_;
};
