#pragma once
// TopMost.ctlPinHead: the pin on the delay board.  While pinned, the window
// it lies on stays above the other windows (Qt::WindowStaysOnTopHint).  The
// operator toggles it with a click; the board sets and reads it.
#include <QToolButton>

namespace TopMost {

class ctlPinHead : public QToolButton {
  Q_OBJECT

 public:
  explicit ctlPinHead(QWidget* parent = nullptr);

  bool Pinned() const { return isChecked(); }
  // Pins or unpins; the window keeps its place and its visibility (a
  // hidden window is kept on top, or no longer, from its next showing).
  void SetPinned(bool pinned);
  // The control's action: brings its window to the front and gives it the
  // focus, as the board asks right before it pins the window.
  void Activate();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyToWindow(bool pinned);
  bool watching_ = false;
};

}  // namespace TopMost
