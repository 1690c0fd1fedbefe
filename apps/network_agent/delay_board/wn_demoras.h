#pragma once
// wnDemoras: the delay board of the network agent.  One row a zone
// ("Mecanica" and "Grua" always among them) with the zone's current average
// delay.  On a server PC the agent loads it, sets QueryEvery and calls
// StartTimer; every ten seconds the board brings itself back home when it
// was dragged away and, once more than QueryEvery minutes have passed since
// the last confirmation, shows itself pinned above the other windows with a
// sound.  "A&ctualizar" or Enter writes OstrevoDemoras.txt in the program
// folder (whole, through a temporary file: the agent's monitor reads it
// every second) and hides the board.  The board sends nothing itself.
//
// How the agent uses it:
//   wnDemoras& board = wnDemoras::Shared(folder);  // loads it hidden, timer off
//   board.SetQueryEvery("20"); board.StartTimer();
//   board.LastScan = DateTime();              // pop up at the next tick
//   board.TimerScan->stop();                  // while an action runs
//   board.close();                            // at shut-down: saves, stays
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/datetime/adds_datetime.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;

namespace TopMost {
class ctlPinHead;
}

class wnDemoras : public QWidget {
  Q_OBJECT

 public:
  // Creates the window hidden and runs its loading steps: no Close item,
  // home position, the two list columns, the rows of the delays file in
  // `programFolder` (suite text; empty: the running program's folder).
  explicit wnDemoras(std::string programFolder = {}, QWidget* parent = nullptr);
  ~wnDemoras() override;

  // The program's board, created (loaded) on first use, in `programFolder`
  // (empty: the running program's folder; only the first call's counts),
  // and kept until the application ends; its close requests are refused
  // like any other.
  static wnDemoras& Shared(const std::string& programFolder = {});
  // The program's board when it was loaded, else nullptr (shut-down asks
  // this, so a client PC does not load the board only to close it).
  static wnDemoras* SharedIfLoaded();
  // Destroys the program's board (tests).
  static void ResetShared();

  // Minutes between two confirmations of the delays; 0 or less: never due.
  int QueryEvery = 0;
  // The last confirmation (the last save, written or not); the zero date
  // is long ago, so writing DateTime() makes the board due at once.
  DateTime LastScan;

  // Sets QueryEvery from a setting's text holding a whole number; any other
  // text leaves it as it is (false).
  bool SetQueryEvery(const std::string& minutes);
  // Starts TimerScan when QueryEvery is greater than 0.
  void StartTimer();
  // Writes the delays file with the rows when its text differs or it is 30
  // minutes old or older; sets LastScan.  True when the file was written.
  bool SaveDelays();
  // A quarter of the screen's width and height from its top-left corner.
  void MoveToHomePosition();

  // The delays file and the program folder (suite text).
  const std::string& ProgramFolder() const { return programFolder_; }
  std::string DelaysFile() const;

  // The row index (decimal text) whose delay InputDemora shows; empty when
  // the box belongs to no row.
  const std::string& InputDemoraTag() const { return inputTag_; }
  // The rows as the list holds them ("zone TAB delay TAB").
  std::vector<std::string> Rows() const;

  // The controls, by their names.
  QListWidget* Lista = nullptr;
  QLineEdit* InputDemora = nullptr;
  QToolButton* cmdMore = nullptr;
  QToolButton* cmdLess = nullptr;
  QPushButton* cmdEnviar = nullptr;
  TopMost::ctlPinHead* TopMost = nullptr;
  QPushButton* cmdListAdd = nullptr;
  QPushButton* cmdListRemove = nullptr;
  QTimer* TimerScan = nullptr;

  // The handlers, run by the controls; public so the agent and tests can
  // run a tick or a click directly.
  void TimerScan_Timer();
  void Lista_Click();
  void cmdMore_Click();
  void cmdLess_Click();
  void cmdEnviar_Click();
  void cmdListAdd_Click();
  void cmdListRemove_Click();

  // The board's wall clock (local time); tests put their own in its place,
  // an empty function restores the system's.
  static void SetClock(std::function<DateTime()> now);
  static DateTime Now();

 protected:
  // A close request saves the delays and is refused.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void LoadRows();
  void Step(int minutes);
  // The box's delay into the row of its tag; false, and the row left as
  // it was, when the delays file cannot hold what the box holds.
  bool Commit();
  void RefuseDelay();
  void EnterKey();
  void FocusList();
  int SelectedRow() const;
  void PlayBoardSound();
  QPoint HomePosition() const;

  std::string programFolder_;
  std::string inputTag_;
  bool refusalPending_ = false;  // a delay refused while the list moved, to be told
  int HomeCountdown = 0;
  // The file existed but could not be read at load: the rows shown are the
  // defaults, not the file's, so they are written over it only once the
  // operator confirms them.
  bool rowsUnconfirmed_ = false;
  // The list's current row when a mouse press began on it.
  int rowAtPress_ = -1;
  // Where MoveToHomePosition last put the window.
  QPoint homeAt_;
};
