#pragma once
// wnDisketteCia, "Reporte para Compañias": the programs of the Cias folder,
// started with the summary list's name and shown inside PicForm while they
// run.
#include <sys/types.h>

#include <QDialog>
#include <string>
#include <vector>

#include "apps/reports_admin/logic/company_programs.h"

class ProgramFocus;
class QFrame;
class QListWidget;
class QPushButton;

class wnDisketteCia : public QDialog {
  Q_OBJECT
 public:
  wnDisketteCia(QWidget* parent, std::string listFileName);

  // Fills the list; false (after telling the user) when the folder holds no
  // program, and the window is not to be shown.
  bool Load();

  void cmdIniciar_Click();
  void cmdSalir_Click();

  // The name of the program shown in PicForm ("" when none).
  std::string PicFormTag() const;
  QFrame* PicForm() const { return picForm_; }
  // How long "&Iniciar" looks for the started program's window.  Under a
  // window manager it is listed only once shown, which a report program
  // may do only after its start-up pause.
  static inline int windowLookupMs = 10000;
  // How long "&Cerrar" gives a program to end once asked, before it asks
  // again harder.
  static inline int endGraceMs = 1500;

 protected:
  void reject() override { cmdSalir_Click(); }

 private:
  // Waits, serving the windows, until the process has ended or the window
  // that was embedded is gone; meanwhile `keys`, when given, keeps the
  // keyboard with the program while it is the one shown.
  void WaitFor(pid_t pid, unsigned window, ProgramFocus* keys);

  // A program started from here that has not ended yet, and its window
  // once found.
  struct Running {
    pid_t pid;
    unsigned window;
  };

  std::string listFile_;
  std::string folder_;
  std::vector<pellamar::CompanyProgram> programs_;
  std::vector<Running> running_;
  unsigned shownWindow_ = 0;
  QListWidget* lista_;
  QPushButton* iniciar_;
  QFrame* picForm_;
};
