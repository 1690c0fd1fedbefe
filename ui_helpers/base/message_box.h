#pragma once
// The one message box of the programs.  Window code calls ui::MessageBox;
// tests install a ui::MessageScript, which answers every box in order
// without showing it, so window code runs on the offscreen platform
// without hanging on a modal box.
#include <optional>
#include <string>
#include <vector>

class QString;
class QWidget;

namespace ui {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Warning, Critical, Question };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// Shows a modal box and returns the button pressed.  An empty title is the
// program's name.  Texts are Windows-1252.  `defaultButton` is the button
// that Enter presses; every question names its own, since a stray Enter
// must not quit or write what the user did not mean.  A box that names none
// gets its first button, as the platform's message box does.
MsgResult MessageBox(QWidget* parent, const std::string& text, MsgButtons buttons = MsgButtons::Ok,
                     MsgIcon icon = MsgIcon::None, const std::string& title = "",
                     std::optional<MsgResult> defaultButton = std::nullopt);

// The same box for a text that may hold characters beyond the code page
// (one that names a character the user typed), as the window shows it.
MsgResult MessageBoxQ(QWidget* parent, const QString& text, MsgButtons buttons = MsgButtons::Ok,
                      MsgIcon icon = MsgIcon::None, const std::string& title = "",
                      std::optional<MsgResult> defaultButton = std::nullopt);

// The program's name, the title of boxes that give none.
std::string ProgramName();

struct ShownMessage {
  std::string text;
  std::string title;
  MsgButtons buttons;
  MsgIcon icon;
  MsgResult answer;
  std::optional<MsgResult> defaultButton = std::nullopt;
  std::string utf8;  // the text as the box shows it, characters beyond the code page included
};

// While alive, boxes are answered from `answers` in order.  A box beyond
// the script gets its escape answer (Cancel, No or Ok) and is counted as
// unanswered, so a test sees it instead of hanging.
class MessageScript {
 public:
  explicit MessageScript(std::vector<MsgResult> answers = {});
  ~MessageScript();
  MessageScript(const MessageScript&) = delete;
  MessageScript& operator=(const MessageScript&) = delete;

  const std::vector<ShownMessage>& shown() const { return shown_; }
  int unanswered() const { return unanswered_; }

  // Used by MessageBox.
  MsgResult Answer(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon,
                   std::optional<MsgResult> defaultButton = std::nullopt, const std::string& utf8 = "");

 private:
  std::vector<MsgResult> answers_;
  size_t next_ = 0;
  std::vector<ShownMessage> shown_;
  int unanswered_ = 0;
  MessageScript* previous_ = nullptr;
};

// While alive, boxes are shown for real although a script is active, so
// that a test can answer them from the keyboard.
class RealMessageBoxes {
 public:
  RealMessageBoxes();
  ~RealMessageBoxes();
  RealMessageBoxes(const RealMessageBoxes&) = delete;
  RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

 private:
  MessageScript* suspended_;
};

}  // namespace ui
