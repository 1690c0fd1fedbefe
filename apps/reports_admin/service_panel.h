#pragma once
// The editing and pricing side of the main window: edit mode and the save
// of a service's data, the caller and passer boxes, the price lookup from
// the company's price table, the running total and the assignment.  It
// attaches to the main window's controls by their names.
#include <QObject>
#include <string>

class wnPrincipalList;
class QPushButton;
class wnSearchReportes;
namespace pellamar {
struct SavedService;
}

class ServicePanel : public QObject {
  Q_OBJECT
 public:
  explicit ServicePanel(wnPrincipalList* main);

  // Edit mode toggle and save.
  void cmdModificarServicio_Click();
  void cmdGrabar_Click();
  bool InEditMode() const;
  // Price lookup for option 0 "En Area" or 1 "Fuera de Area".
  void OpcionMovidaUrbana_Click(int index);
  void CalculaPrecioTotalServicio();
  void cmdAsignar_Click();
  // Line k of the found list keeps its file as the save left it, and it
  // and its ServiceLine take the service as read back (when it was); the
  // main window then shows line k again.
  static void ReplaceFoundService(wnPrincipalList* main, int k, const pellamar::SavedService& s);
  // The word-search window, created at its first use.
  wnSearchReportes* SearchWindow();

 private:
  void Denunciante_Change();
  void SetEditMode(bool edit);
  int SelectedLine() const;
  std::string Text(const char* name) const;
  void SetText(const char* name, const std::string& text);
  // A price box as the window names it beside the box, quoted.
  std::string BoxCaption(const char* box) const;
  // Says that the box holds no amount and gives it the focus.
  void RefuseAmount(const char* box);

  wnPrincipalList* main_;
  QPushButton* modificar_ = nullptr;
  QPushButton* grabar_ = nullptr;
  wnSearchReportes* search_ = nullptr;
  bool filling_ = false;  // the lookup fills the boxes: one total at its end
};
