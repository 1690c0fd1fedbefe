#include <QAbstractButton>
#include <QLabel>
#include <QVariant>

#include "apps/network_agent/updates/agent_context.h"
#include "ui_helpers/base/ui_text.h"

namespace agentui {

std::string Caption(const QLabel* label) { return label ? ui::S(label->text()) : std::string(); }

namespace {

// Whether the label's lines hold its text, a word longer than a line too.
bool Fits(const QLabel* label) {
  const QRect room = label->contentsRect();
  const QRect needed = label->fontMetrics().boundingRect(
      QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap | label->alignment(), label->text());
  return needed.width() <= room.width() && label->heightForWidth(room.width()) <= room.height();
}

// The longest of the first `count` starts of the text (start(i) grows with
// i) that, followed by "...", the label's lines hold; the label shows it.
// False when not even the shortest does.
template <typename Start>
bool ShowLongestStart(QLabel* label, int count, Start start) {
  int fits = -1;
  for (int low = 0, high = count - 1; low <= high;) {
    const int mid = (low + high) / 2;
    label->setText(start(mid) + "...");
    if (Fits(label)) {
      fits = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  if (fits >= 0) label->setText(start(fits) + "...");
  return fits >= 0;
}

}  // namespace

void SetCaption(QLabel* label, const std::string& text) {
  if (!label) return;
  const QString whole = ui::Q(text);
  label->setText(whole);
  label->setToolTip(QString());
  // A wrapped label whose lines cannot hold the text shows it cut after
  // the last word that fits, and the whole in its tooltip: an unattended
  // step has nothing else to show its end with.
  if (!label->wordWrap() || whole.isEmpty() || label->contentsRect().isEmpty() || Fits(label)) return;
  QList<int> wordEnds;
  for (int i = 1; i < whole.size(); ++i)
    if (whole[i] == ' ' && whole[i - 1] != ' ') wordEnds.push_back(i);
  if (!ShowLongestStart(label, static_cast<int>(wordEnds.size()),
                        [&](int i) { return whole.left(wordEnds[i]); }) &&
      !ShowLongestStart(label, static_cast<int>(whole.size()), [&](int i) { return whole.left(i); }))
    label->setText("...");
  label->setToolTip(whole);
}

ButtonOff::ButtonOff(QAbstractButton* button) : button_(button), wasEnabled_(button && button->isEnabled()) {
  if (button_) button_->setEnabled(false);
}

ButtonOff::~ButtonOff() {
  if (button_) button_->setEnabled(wasEnabled_);
}

std::string Tag(const QLabel* label) {
  return label ? ui::S(label->property("Tag").toString()) : std::string();
}

void SetTag(QLabel* label, const std::string& tag) {
  if (label) label->setProperty("Tag", ui::Q(tag));
}

LabelProgress::LabelProgress(QLabel* label, std::function<void()> changed)
    : label_(label), changed_(std::move(changed)) {}

std::string LabelProgress::Tag() const { return agentui::Tag(label_); }

void LabelProgress::SetCaption(const std::string& caption) {
  agentui::SetCaption(label_, caption);
  if (changed_) changed_();
}

void LabelProgress::Refresh() {
  if (label_) label_->repaint();
}

}  // namespace agentui
