#pragma once
// The window the two company report programs share: a borderless strip
// with the program's name, the summary list's creation time, period and
// count, and the buttons that copy the report to the diskette or into a
// chosen folder.  Each program's wnPrincipal derives from it and writes
// its own report.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class CompanyReportWindow : public QWidget {
  Q_OBJECT

 public:
  // How the program was started.  `folder` is the program's own folder
  // (a suite path, no final "\"); `commandLine` the whole command line as
  // the system gave it (the arguments' bytes joined by blanks): it names
  // the summary list by its bytes.
  struct Program {
    std::string name;
    std::string folder;
    std::string commandLine;
  };
  // The running program: its executable's name without extension, its
  // folder and its arguments (main's, once the toolkit took its own out)
  // joined by blanks.  The folder is "" where it cannot be known, after
  // telling the user: the program ends then.
  static Program ThisProgram(int argc, char** argv);

  // The folder chooser behind "&Fichero": owner, title, start folder; no
  // value when cancelled.  The folder-browse dialog unless replaced.
  using FolderChooser =
      std::function<std::optional<std::string>(QWidget*, const std::string&, const std::string&)>;
  static void SetFolderChooser(FolderChooser chooser);

  QGroupBox* Frame1;
  QLabel* LabelNombreCia;
  QGroupBox* Frame4;
  QLabel* LabelFechaCreacion;
  QGroupBox* Frame3;
  QLabel* LabelCantidadServicios;
  QGroupBox* Frame2;
  QLabel* LabelRangoFechas;
  QGroupBox* Frame5;
  QPushButton* cmdDiskette;
  QPushButton* cmdFichero;
  QPushButton* cmdSalir;

  const Program& program() const { return program_; }
  // Ends with "\"; fixed by the start-up.
  const std::string& WorkFolder() const { return workFolder_; }
  // The report's bare file name; empty until a report was written whole.
  std::string ReportFile() const;
  // True once the program was told to end (the empty-list message, "&Salir").
  bool Ended() const { return ended_; }

 protected:
  CompanyReportWindow(Program program, bool boldName, QWidget* parent);

  // The strip's height in twips, and the top of the button column's row
  // (0 to 3) inside Frame5.
  static constexpr double kHeight = 1545;
  static double ButtonTop(int row);

  // Start-up steps both programs take, in order: the window at (0, 0) with
  // its caption and the program title set to the program's name, the
  // system menu, the name label, the working folder, the old reports of
  // `reportExtension` cleared.
  void PrepareWindow(const char* reportExtension);
  // The summary list's native path in the working folder (the file of the
  // command line's own bytes; "" where the folder did not resolve, which
  // names no file); none after telling the user that the command line
  // names no file there, and ending.
  std::optional<std::string> SummaryListPath();
  // The list gave no line (missing, unreadable or empty): tell the user and end.
  void NoServices();
  // The three labels from the header; `from` and `to` the words before the
  // period's dates.
  void FillLabels(const std::string& headerLine, const char* from, const char* to);
  // Shows the window and lets it paint.
  void ShowAndPaint();
  // The report is complete on disk: offer it to the buttons.
  void OfferReport(const std::string& fileName);
  // Why a list gave no report.
  enum class NoReport {
    kNoDates,          // the header does not carry the report's three stamps
    kNotWritten,       // the file could not be made or written whole
    kTotalAboveRange,  // its TOTAL is above the largest amount a cell holds
    kTotalBelowRange,  // its TOTAL is below the smallest one
  };
  // Says why there is no report (of `fileName` in the working folder);
  // nothing is offered.
  void ReportNotWritten(NoReport why, const std::string& fileName = {});
  // Copies the report into the folder (suite path) with the shell's copy.
  void CopyReportTo(const std::string& folder);
  void End();

  // Buttons that need a report: disabled until one is offered.
  void AddReportButton(QPushButton* button);

  // The hourglass pointer while a report is written.
  struct Hourglass {
    Hourglass();
    ~Hourglass();
  };

 private:
  void cmdDiskette_Click();
  void cmdFichero_Click();
  void cmdSalir_Click();

  Program program_;
  std::string workFolder_;
  bool ended_ = false;
  std::vector<QPushButton*> reportButtons_;
};
