#include <QAbstractButton>
#include <QLabel>
#include <QVariant>

#include "apps/network_agent/updates/agent_context.h"
#include "ui_helpers/base/ui_text.h"

namespace agentui {

std::string Caption(const QLabel* label) { return label ? ui::S(label->text()) : std::string(); }

void SetCaption(QLabel* label, const std::string& text) {
  if (label) label->setText(ui::Q(text));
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
