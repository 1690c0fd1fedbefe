/*
 * Gets one line of text from the user, through a modal Qt dialog or from the active script, which
 * answers before any widget is built. Live scripts form a stack linked by their previous pointers,
 * so they must be destroyed in reverse order of creation. A caller cannot tell a cancelled box
 * from one confirmed empty.
 */
#include "ui_helpers/base/input_box.h"

#include <QApplication>
#include <QInputDialog>

#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/stored_text.h"
#include "ui_helpers/base/ui_text.h"

namespace ui {
namespace {

// Every answer is a text the program keeps or sends on: one the suite's
// files cannot hold is refused while the box stays up with it, for the
// user to mend or cancel.
class TypedTextBox : public QInputDialog {
 public:
  using QInputDialog::QInputDialog;
  std::string answer;

  // Returning without the base call leaves exec() running, which keeps a refused text on screen.
  // Cancelling skips the check.
  void done(int result) override {
    if (result == QDialog::Accepted) {
      std::optional<std::string> held =
          StoredOrRefused(this, textValue(), "No se puede aceptar el texto escrito");
      if (!held) return;
      answer = std::move(*held);
    }
    QInputDialog::done(result);
  }
};

InputScript*& ActiveScript() {
  static InputScript* script = nullptr;
  return script;
}

}  // namespace

InputScript::InputScript(std::vector<std::optional<std::string>> answers) : answers_(std::move(answers)) {
  previous_ = ActiveScript();
  ActiveScript() = this;
}

InputScript::~InputScript() { ActiveScript() = previous_; }

std::string InputScript::Answer(const std::string& prompt, const std::string& title, const std::string& def) {
  shown_.push_back({prompt, title, def});
  // With two answers, a third box returns "" and raises the count to 1; a scripted cancel also
  // returns "" but is not counted.
  if (next_ >= answers_.size()) {
    ++unanswered_;
    return "";
  }
  const std::optional<std::string>& a = answers_[next_++];
  return a ? *a : "";
}

std::string InputBox(QWidget* parent, const std::string& prompt, const std::string& title,
                     const std::string& def) {
  const std::string caption = title.empty() ? ProgramName() : title;
  // Scripted text is returned without passing through StoredOrRefused.
  if (InputScript* script = ActiveScript()) return script->Answer(prompt, caption, def);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return "";
  TypedTextBox box(parent);
  box.setInputMode(QInputDialog::TextInput);
  box.setWindowTitle(Q(caption));
  box.setLabelText(Q(prompt));
  box.setTextValue(Q(def));
  box.setOkButtonText(QStringLiteral("Aceptar"));
  box.setCancelButtonText(QStringLiteral("Cancelar"));
  if (box.exec() != QDialog::Accepted) return "";
  return box.answer;
}

}  // namespace ui
