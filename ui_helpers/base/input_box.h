#pragma once
// The one-line input box of the programs.  Window code calls ui::InputBox;
// tests install a ui::InputScript, which answers every box in order without
// showing it, as ui::MessageScript does for the message box.
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ui {

// Shows a modal box with the prompt, an entry field holding `def` and the
// buttons Aceptar and Cancelar.  Gives the entered text, or "" when the
// user cancels.  An empty title is the program's name.  Texts are
// Windows-1252: a text holding a character the code page cannot hold is
// refused with a message that names it, and the box stays up with it.
std::string InputBox(QWidget* parent, const std::string& prompt, const std::string& title = "",
                     const std::string& def = "");

struct ShownInput {
  std::string prompt;
  std::string title;
  std::string def;
};

// While alive, input boxes are answered from `answers` in order: a text is
// typed and confirmed, no value cancels.  A box beyond the script is
// cancelled and counted as unanswered.
class InputScript {
 public:
  explicit InputScript(std::vector<std::optional<std::string>> answers = {});
  ~InputScript();
  InputScript(const InputScript&) = delete;
  InputScript& operator=(const InputScript&) = delete;

  const std::vector<ShownInput>& shown() const { return shown_; }
  int unanswered() const { return unanswered_; }

  // Used by InputBox.
  std::string Answer(const std::string& prompt, const std::string& title, const std::string& def);

 private:
  std::vector<std::optional<std::string>> answers_;
  size_t next_ = 0;
  std::vector<ShownInput> shown_;
  int unanswered_ = 0;
  InputScript* previous_ = nullptr;
};

}  // namespace ui
