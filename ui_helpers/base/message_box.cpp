/*
 * Puts a question to the user and turns the pressed button into the suite's own result type, with
 * Qt's enums kept inside this file. Both entry points meet in MessageBoxQ, which asks the active
 * script first, then gives the escape answer if there is no QApplication, and only then builds a
 * real box. Scripts and RealMessageBoxes share one static pointer, each saving the old value and
 * putting it back, so their lifetimes must nest.
 */
#include "ui_helpers/base/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "ui_helpers/base/ui_text.h"

namespace ui {
namespace {

// Null means boxes are shown for real. The reference lets constructors and destructors assign the
// pointer in place.
MessageScript*& ActiveScript() {
  static MessageScript* script = nullptr;
  return script;
}

// Stands in for an answer nobody gave: a script that has run out, a program without a
// QApplication, or a Qt result that matches no known button. The default case covers the sets that
// contain Cancel.
MsgResult EscapeAnswer(MsgButtons b) {
  switch (b) {
    case MsgButtons::Ok:
      return MsgResult::Ok;
    case MsgButtons::YesNo:
      return MsgResult::No;
    case MsgButtons::AbortRetryIgnore:
      return MsgResult::Abort;
    default:
      return MsgResult::Cancel;
  }
}

QMessageBox::StandardButtons QtButtons(MsgButtons b) {
  switch (b) {
    case MsgButtons::Ok:
      return QMessageBox::Ok;
    case MsgButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
      return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return QMessageBox::Ok;
}

QMessageBox::Icon QtIcon(MsgIcon i) {
  switch (i) {
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::Warning:
      return QMessageBox::Warning;
    case MsgIcon::Critical:
      return QMessageBox::Critical;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// The button that Enter presses when the caller names none: the first.
MsgResult FirstButton(MsgButtons b) {
  switch (b) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
      return MsgResult::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
      return MsgResult::Yes;
    case MsgButtons::RetryCancel:
      return MsgResult::Retry;
    case MsgButtons::AbortRetryIgnore:
      return MsgResult::Abort;
  }
  return MsgResult::Ok;
}

// Takes the button set as well, because an unrecognised code is answered according to what the box
// offered: No for YesNo, Cancel for YesNoCancel.
MsgResult FromQt(int button, MsgButtons b) {
  switch (button) {
    case QMessageBox::Ok:
      return MsgResult::Ok;
    case QMessageBox::Cancel:
      return MsgResult::Cancel;
    case QMessageBox::Yes:
      return MsgResult::Yes;
    case QMessageBox::No:
      return MsgResult::No;
    case QMessageBox::Retry:
      return MsgResult::Retry;
    case QMessageBox::Abort:
      return MsgResult::Abort;
    case QMessageBox::Ignore:
      return MsgResult::Ignore;
    default:
      return EscapeAnswer(b);
  }
}

QMessageBox::StandardButton ToQt(MsgResult r) {
  switch (r) {
    case MsgResult::Ok:
      return QMessageBox::Ok;
    case MsgResult::Cancel:
      return QMessageBox::Cancel;
    case MsgResult::Yes:
      return QMessageBox::Yes;
    case MsgResult::No:
      return QMessageBox::No;
    case MsgResult::Retry:
      return QMessageBox::Retry;
    case MsgResult::Abort:
      return QMessageBox::Abort;
    case MsgResult::Ignore:
      return QMessageBox::Ignore;
  }
  return QMessageBox::NoButton;
}

}  // namespace

// Gives "" before the application object exists, so a box without a title then has an empty
// caption.
std::string ProgramName() {
  if (!QCoreApplication::instance()) return "";
  QString name = QGuiApplication::applicationDisplayName();
  if (name.isEmpty()) name = QCoreApplication::applicationName();
  return S(name);
}

MessageScript::MessageScript(std::vector<MsgResult> answers) : answers_(std::move(answers)) {
  previous_ = ActiveScript();
  ActiveScript() = this;
}

MessageScript::~MessageScript() { ActiveScript() = previous_; }

// The initialiser saves the script before the body clears the pointer; the other way round, the
// script would be lost and never restored.
RealMessageBoxes::RealMessageBoxes() : suspended_(ActiveScript()) { ActiveScript() = nullptr; }

RealMessageBoxes::~RealMessageBoxes() { ActiveScript() = suspended_; }

MsgResult MessageScript::Answer(const std::string& text, const std::string& title, MsgButtons buttons,
                                MsgIcon icon, std::optional<MsgResult> defaultButton,
                                const std::string& utf8) {
  MsgResult r;
  // With answers {Yes} and two YesNo boxes, the first gets Yes and the second No, with the
  // unanswered count at 1.
  if (next_ < answers_.size()) {
    r = answers_[next_++];
  } else {
    r = EscapeAnswer(buttons);
    ++unanswered_;
  }
  // Recorded after the answer is settled, so the entry holds what the caller received. A caller
  // that passes no UTF-8 form gets one converted from the Windows-1252 text.
  shown_.push_back(
      {text, title, buttons, icon, r, defaultButton, utf8.empty() ? win1252::ToUtf8(text) : utf8});
  return r;
}

MsgResult MessageBox(QWidget* parent, const std::string& text, MsgButtons buttons, MsgIcon icon,
                     const std::string& title, std::optional<MsgResult> defaultButton) {
  return MessageBoxQ(parent, Q(text), buttons, icon, title, defaultButton);
}

MsgResult MessageBoxQ(QWidget* parent, const QString& text, MsgButtons buttons, MsgIcon icon,
                      const std::string& title, std::optional<MsgResult> defaultButton) {
  const std::string caption = title.empty() ? ProgramName() : title;
  // The script receives the text twice: in the code page, and as UTF-8, which keeps characters the
  // code page lacks. Coming before the QApplication check, it also works in a test that has none.
  if (MessageScript* script = ActiveScript())
    return script->Answer(S(text), caption, buttons, icon, defaultButton, text.toStdString());
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return EscapeAnswer(buttons);
  QMessageBox box(QtIcon(icon), Q(caption), text, QtButtons(buttons), parent);
  // Spanish captions on the buttons, as the control room's boxes have.
  if (auto* b = box.button(QMessageBox::Yes)) b->setText(QStringLiteral("&Sí"));
  // button() gives null for a button the box was not built with, so only those present are
  // renamed.
  if (auto* b = box.button(QMessageBox::No)) b->setText(QStringLiteral("&No"));
  if (auto* b = box.button(QMessageBox::Ok)) b->setText(QStringLiteral("Aceptar"));
  if (auto* b = box.button(QMessageBox::Cancel)) b->setText(QStringLiteral("Cancelar"));
  if (auto* b = box.button(QMessageBox::Retry)) b->setText(QStringLiteral("&Reintentar"));
  if (auto* b = box.button(QMessageBox::Abort)) b->setText(QStringLiteral("&Anular"));
  if (auto* b = box.button(QMessageBox::Ignore)) b->setText(QStringLiteral("&Omitir"));
  // A default the box does not contain is replaced by the first button: Cancel asked of a YesNo
  // box makes Enter press Yes.
  const MsgResult enter =
      defaultButton && box.button(ToQt(*defaultButton)) ? *defaultButton : FirstButton(buttons);
  box.setDefaultButton(ToQt(enter));
  return FromQt(box.exec(), buttons);
}

}  // namespace ui
