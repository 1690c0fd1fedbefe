#pragma once
// What the update client and the installation actions need of the agent's
// main window: the controls they drive and a few callbacks.  The window
// fills one AgentContext and keeps it as long as it lives.
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "comms/network/adds_net.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QWidget;

struct AgentContext {
  QWidget* window = nullptr;             // owner of the message boxes
  QComboBox* Accion_Combo = nullptr;     // the action list
  QAbstractButton* cmdAccion = nullptr;  // "&Realizar"
  QLabel* LabelAvance = nullptr;         // progress and results; Tag: the file asked for
  QLabel* LabelStatus = nullptr;         // the hidden status line
  SocketXCtl* SocketXCli = nullptr;      // the socket of every request

  // The suite folder (the agent's program folder), a suite text.
  std::string SuiteFolder;
  // The update server's "host:port".
  std::function<std::string()> RemoteServerReg;
  // The automatic update's flag.
  std::function<bool()> actualizacion_automatica;
  std::function<void(bool)> set_actualizacion_automatica;
  // CheckModoPC ticked.
  std::function<bool()> IsServerPC;
  // Both timers: the monitor's TimerScan and the delay board's (start:
  // TimerScan on every PC, wnDemoras.StartTimer on a server PC).
  std::function<void()> StopTimers;
  std::function<void()> StartTimers;
  // The input box: the answer, or no value when cancelled.  Empty: the
  // programs' own input box.
  std::function<std::optional<std::string>(const std::string& title, const std::string& prompt,
                                           const std::string& proposed)>
      InputBox;
};

namespace agentui {

// A label's caption and its Tag (the dynamic property "Tag"), as suite
// texts.  A word-wrapped label whose lines cannot hold the caption shows
// it cut after a word, ending in "...", with the whole as its tooltip.
std::string Caption(const QLabel* label);
void SetCaption(QLabel* label, const std::string& text);
std::string Tag(const QLabel* label);
void SetTag(QLabel* label, const std::string& tag);

// Disables the button while it lives, then gives it back the state it
// had: a transfer inside an action leaves it off until the action ends.
class ButtonOff {
 public:
  explicit ButtonOff(QAbstractButton* button);
  ~ButtonOff();
  ButtonOff(const ButtonOff&) = delete;
  ButtonOff& operator=(const ButtonOff&) = delete;

 private:
  QPointer<QAbstractButton> button_;
  bool wasEnabled_;
};

// A label as the HTTP client's progress label; `changed` runs after every
// change of its caption.
class LabelProgress : public ProgressLabel {
 public:
  LabelProgress(QLabel* label, std::function<void()> changed = {});
  std::string Tag() const override;
  void SetCaption(const std::string& caption) override;
  void Refresh() override;

 private:
  QPointer<QLabel> label_;
  std::function<void()> changed_;
};

}  // namespace agentui
