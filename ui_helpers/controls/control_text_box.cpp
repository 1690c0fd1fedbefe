// Line arithmetic, edit commands, margins and drawing locks of text boxes
// and the edit field of combo boxes.  Lines are counted on the text as the
// suite holds it, lines ended by CR LF.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTextFrame>
#include <cmath>

#include "core/base/adds_error.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/controls/adds_control.h"

namespace {

// The control's own edit field: a text box itself, a combo box's line edit
// (none for a drop-down list), nothing for other controls.
QWidget* EditWindow(QWidget* w) {
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
    return w;
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit();
  return nullptr;
}

// Combo boxes are refused even when they have an edit field, which EditWindow alone would accept.
// A null widget fails the casts and ends in the same exception.
QWidget* RequireTextBox(QWidget* w) {
  QWidget* e = EditWindow(w);
  if (!e || qobject_cast<QComboBox*>(w))
    throw AddsError(AddsError::Kind::TypeMismatch, "El control no es un cuadro de texto");
  return e;
}

// The text with CR LF line ends, as the suite holds it.
std::string WinText(QWidget* e) {
  QString t;
  if (auto* l = qobject_cast<QLineEdit*>(e))
    t = l->text();
  else if (auto* p = qobject_cast<QPlainTextEdit*>(e))
    t = p->toPlainText();
  else if (auto* x = qobject_cast<QTextEdit*>(e))
    t = x->toPlainText();
  // Existing CR LF pairs are reduced to LF first; otherwise the second replacement would turn them
  // into CR CR LF and every position after them would be off.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return ui::S(t);
}

// Cursor position in the widget from a position in the CR LF text.
int ToQtPos(const std::string& win, int pos) {
  // Counts each character before pos, except the LF of a CR LF. In "ab\r\ncd" position 4, the 'c',
  // becomes 3. A pos beyond the end stops at the end of the text.
  int q = 0;
  for (int i = 0; i < pos && i < static_cast<int>(win.size()); ++i)
    if (!(win[i] == '\n' && i > 0 && win[i - 1] == '\r')) ++q;  // CR LF is one line break there
  return q;
}

// Offsets at which the lines begin; there is always at least one, so an empty text has one line.
// "ab\r\ncd" gives 0 and 4, and a text ending in CR LF has an empty last line.
std::vector<int> LineStarts(const std::string& t) {
  std::vector<int> starts{0};
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == '\r' && t[i + 1] == '\n') starts.push_back(static_cast<int>(i + 2));
  return starts;
}

int LineFromChar(const std::string& t, int pos) {
  const auto s = LineStarts(t);
  int line = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] <= pos) line = static_cast<int>(i);
  return line;
}

int LineIndex(const std::string& t, int line) {
  const auto s = LineStarts(t);
  if (line < 0 || line >= static_cast<int>(s.size())) return -1;
  return s[line];
}

// Takes any position in the line, not a line number, and leaves the CR LF out. In "ab\r\ncd"
// position 0 gives 4 - 2 - 0 = 2, while the last line runs to the end of the text.
int LineLength(const std::string& t, int first) {
  const auto s = LineStarts(t);
  const int line = LineFromChar(t, first);
  const int start = s[line];
  const int end = line + 1 < static_cast<int>(s.size()) ? s[line + 1] - 2 : static_cast<int>(t.size());
  return end - start;
}

// Brings a line number into range, so that LineIndex on the same text cannot return -1 for it.
int ClampLine(QWidget* e, int n) {
  const int maxLine = static_cast<int>(LineStarts(WinText(e)).size()) - 1;
  if (n < 0) return 0;
  return n > maxLine ? maxLine : n;
}

// start and length count in the CR LF text. Both ends are converted separately, because a line
// break inside the selection is two characters here and one in the widget: in "ab\r\ncd" start 0
// and length 6 become 0 and 5.
void SetSelection(QWidget* e, int start, int length) {
  const std::string t = WinText(e);
  const int a = ToQtPos(t, start), b = ToQtPos(t, start + length);
  if (auto* l = qobject_cast<QLineEdit*>(e)) {
    l->setSelection(a, b - a);
    return;
  }
  QTextCursor c;
  if (auto* p = qobject_cast<QPlainTextEdit*>(e)) c = p->textCursor();
  if (auto* x = qobject_cast<QTextEdit*>(e)) c = x->textCursor();
  // textCursor hands out a copy: the first move sets the anchor, the second extends from it, and
  // nothing shows until setTextCursor puts the cursor back.
  c.setPosition(a);
  c.setPosition(b, QTextCursor::KeepAnchor);
  if (auto* p = qobject_cast<QPlainTextEdit*>(e)) p->setTextCursor(c);
  if (auto* x = qobject_cast<QTextEdit*>(e)) x->setTextCursor(c);
}

QTextDocument* Document(QWidget* e) {
  if (auto* p = qobject_cast<QPlainTextEdit*>(e)) return p->document();
  if (auto* x = qobject_cast<QTextEdit*>(e)) return x->document();
  return nullptr;
}

QString ControlText(QWidget* w) {
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* x = qobject_cast<QTextEdit*>(w)) return x->toPlainText();
  return w->property("text").toString();
}

void SetControlText(QWidget* w, const QString& t) {
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    // A combo box that is not editable has no free text to set and is left as it is.
    if (c->isEditable()) c->setEditText(t);
  } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
    l->setText(t);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setPlainText(t);
  } else if (auto* x = qobject_cast<QTextEdit*>(w)) {
    x->setPlainText(t);
  } else if (w->property("text").isValid()) {
    w->setProperty("text", t);
  }
}

// Lays the text out anew after a margin change.
void Relayout(QWidget* w) {
  // The text must be read before it is emptied. Setting it this way also resets the undo history
  // and the cursor of a text box, so a margin change does so too.
  const QString t = ControlText(w);
  SetControlText(w, QString());
  SetControlText(w, t);
}

// A line edit keeps its margins itself, a multi-line box in the root frame of its document. A
// control without an edit field gives 0.
int Margin(QWidget* w, bool left) {
  QWidget* e = EditWindow(w);
  if (auto* l = qobject_cast<QLineEdit*>(e)) return left ? l->textMargins().left() : l->textMargins().right();
  if (QTextDocument* d = Document(e)) {
    const QTextFrameFormat f = d->rootFrame()->frameFormat();
    return static_cast<int>(left ? f.leftMargin() : f.rightMargin());
  }
  return 0;
}

void SetMargin(QWidget* w, bool left, int px) {
  QWidget* e = EditWindow(w);
  if (auto* l = qobject_cast<QLineEdit*>(e)) {
    // The present margins are read first and one side is changed, so the other sides keep their
    // values.
    QMargins m = l->textMargins();
    left ? m.setLeft(px) : m.setRight(px);
    l->setTextMargins(m);
  } else if (QTextDocument* d = Document(e)) {
    QTextFrameFormat f = d->rootFrame()->frameFormat();
    left ? f.setLeftMargin(px) : f.setRightMargin(px);
    d->rootFrame()->setFrameFormat(f);
  }
  Relayout(w);
}

// The one widget whose drawing is held, shared by Object_Lock and TextBox_LockDefaultPopupMenu.
// The QPointer turns null when the widget is destroyed, so a later Release does not touch a dead
// object.
QPointer<QWidget>& LockedWidget() {
  static QPointer<QWidget> locked;
  return locked;
}

// Only one widget is held at a time: freezing a second one lets the first draw again. Locks do not
// nest, so a single Release undoes several Freeze calls on the same widget. A null w just ends the
// former lock.
void Freeze(QWidget* w) {
  if (LockedWidget() && LockedWidget() != w) LockedWidget()->setUpdatesEnabled(true);
  LockedWidget() = w;
  if (w) w->setUpdatesEnabled(false);
}

void Release() {
  if (LockedWidget()) LockedWidget()->setUpdatesEnabled(true);
  LockedWidget() = nullptr;
}

// Pending events run inside this call, so other handlers may run before the calling method
// returns.
void PumpOnce() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace

void AddsControls::TextBox_GetLineCol(QWidget* hWnd, int nAbsValue, int& nLine, int& nCol) {
  const std::string t = WinText(RequireTextBox(hWnd));
  nLine = LineFromChar(t, nAbsValue);
  nCol = nAbsValue - LineIndex(t, nLine);
}

// Finds the text at the top left corner of the viewport and returns its paragraph, from 0; wrapped
// rows of one paragraph share a number. A line edit gives 0.
int AddsControls::TextBox_FirstVisibleLine(QWidget* TextBox) {
  QWidget* e = RequireTextBox(TextBox);
  if (auto* p = qobject_cast<QPlainTextEdit*>(e)) return p->cursorForPosition(QPoint(0, 0)).blockNumber();
  if (auto* x = qobject_cast<QTextEdit*>(e)) return x->cursorForPosition(QPoint(0, 0)).blockNumber();
  return 0;
}

int AddsControls::TextBox_CountVisibleLines(QWidget* TextBox) {
  QWidget* e = RequireTextBox(TextBox);
  const int charHeight = e->fontMetrics().height();
  int area = e->contentsRect().height();
  if (auto* p = qobject_cast<QPlainTextEdit*>(e)) area = p->viewport()->height();
  if (auto* x = qobject_cast<QTextEdit*>(e)) area = x->viewport()->height();
  if (charHeight <= 0) return 0;
  // Rounded to the nearest whole line, so a partly visible one may count: 108 pixels with a 16
  // pixel font are 6.75, hence 7. It measures the room in the box, not the lines of text present.
  return static_cast<int>(std::nearbyint(static_cast<double>(area) / charHeight));
}

int AddsControls::TextBox_LastVisibleLine(QWidget* TextBox) {
  return TextBox_CountVisibleLines(TextBox) + TextBox_FirstVisibleLine(TextBox) - 1;
}

int AddsControls::TextBox_MaxLines(QWidget* TextBox) {
  // Goes through EditWindow and not RequireTextBox: an editable combo box is accepted, and a
  // control without an edit field gives 0 instead of an exception. An empty box counts as one
  // line.
  QWidget* e = EditWindow(TextBox);
  if (!e) return 0;
  return static_cast<int>(LineStarts(WinText(e)).size());
}

std::string AddsControls::TextBox_LineText(QWidget* EditControl, int nLineNumber) {
  QWidget* e = RequireTextBox(EditControl);
  const std::string t = WinText(e);
  // The number is clamped, so a negative one means the first line and one too large the last; the
  // offset passed to substr is thus always within the text.
  const int first = LineIndex(t, ClampLine(e, nLineNumber));
  const int length = LineLength(t, first);
  std::string piece = t.substr(first, length + 1);
  while (!piece.empty() && piece.front() == ' ') piece.erase(piece.begin());
  while (!piece.empty() && piece.back() == ' ') piece.pop_back();
  return piece;
}

void AddsControls::TextBox_SelectLine(QWidget* EditControl, int nLineNumber) {
  QWidget* e = RequireTextBox(EditControl);
  const std::string t = WinText(e);
  const int first = LineIndex(t, ClampLine(e, nLineNumber));
  const int length = LineLength(t, first);
  // The extra character is the CR, which stands for the whole line break once converted, so the
  // break is selected with the line. The last line has none, and the minimum keeps the length
  // within the text.
  SetSelection(e, first, std::min<int>(length + 1, static_cast<int>(t.size()) - first));
}

int AddsControls::TextBox_Undo(QWidget* TextBox) {
  QWidget* e = RequireTextBox(TextBox);
  if (auto* l = qobject_cast<QLineEdit*>(e)) {
    if (!l->isUndoAvailable()) return 0;
    l->undo();
    return 1;
  }
  // Never null here: RequireTextBox lets through only three kinds of widget, and the line edit has
  // already returned.
  QTextDocument* d = Document(e);
  if (!d->isUndoAvailable()) return 0;
  d->undo();
  return 1;
}

// The three classes do not derive from one another, so just one of the casts succeeds. The result
// is 0 whether or not anything was selected; copy and paste work alike.
int AddsControls::TextBox_Cut(QWidget* TextBox) {
  QWidget* e = RequireTextBox(TextBox);
  if (auto* l = qobject_cast<QLineEdit*>(e)) l->cut();
  if (auto* p = qobject_cast<QPlainTextEdit*>(e)) p->cut();
  if (auto* x = qobject_cast<QTextEdit*>(e)) x->cut();
  return 0;
}

int AddsControls::TextBox_Copy(QWidget* TextBox) {
  QWidget* e = RequireTextBox(TextBox);
  if (auto* l = qobject_cast<QLineEdit*>(e)) l->copy();
  if (auto* p = qobject_cast<QPlainTextEdit*>(e)) p->copy();
  if (auto* x = qobject_cast<QTextEdit*>(e)) x->copy();
  return 0;
}

int AddsControls::TextBox_Paste(QWidget* TextBox) {
  QWidget* e = RequireTextBox(TextBox);
  if (auto* l = qobject_cast<QLineEdit*>(e)) l->paste();
  if (auto* p = qobject_cast<QPlainTextEdit*>(e)) p->paste();
  if (auto* x = qobject_cast<QTextEdit*>(e)) x->paste();
  return 0;
}

int AddsControls::TextOrComboBox_LeftMargin(QWidget* w) { return Margin(w, true); }
void AddsControls::TextOrComboBox_LeftMargin(QWidget* w, int lMargin) { SetMargin(w, true, lMargin); }
int AddsControls::TextOrComboBox_RightMargin(QWidget* w) { return Margin(w, false); }
void AddsControls::TextOrComboBox_RightMargin(QWidget* w, int lMargin) { SetMargin(w, false, lMargin); }

void AddsControls::ComboBox_MuestraLista(QWidget* slCombo, bool slState) {
  auto* c = qobject_cast<QComboBox*>(slCombo);
  if (!c) throw AddsError(AddsError::Kind::TypeMismatch, "El control no es un cuadro combinado");
  slState ? c->showPopup() : c->hidePopup();
}

void AddsControls::ComboBox_EditEnabled(QWidget* ComboBox, bool EditModeIsEnabled) {
  auto* c = qobject_cast<QComboBox*>(ComboBox);
  if (!c) throw AddsError(AddsError::Kind::TypeMismatch, "El control no es un cuadro combinado");
  // Only typing is blocked; an item can still be picked from the list. A combo box without an edit
  // field is left unchanged.
  if (QLineEdit* l = c->lineEdit()) l->setReadOnly(!EditModeIsEnabled);
}

void AddsControls::Object_Lock(QWidget* Object, bool Locked) {
  // Unlocking ignores Object and releases whichever widget was frozen last.
  Locked ? Freeze(Object) : Release();
  PumpOnce();
}

void AddsControls::TextBox_LockDefaultPopupMenu(QWidget* Object, bool state) {
  if (state) {
    // Drawing is held before the widget is disabled, so its greyed look is not painted. A disabled
    // widget takes no mouse input, and so opens no menu.
    Freeze(Object);
    Object->setEnabled(false);
  } else {
    // Enabled again while drawing is still held; the repaint that follows Release shows it in its
    // normal look.
    Object->setEnabled(true);
    Release();
  }
  PumpOnce();
}
