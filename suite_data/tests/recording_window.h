/*
 * Backs view::Window and view::Control with plain members, so that binding code can run without a
 * toolkit. A test adds controls by name and index, hands the window to the code under test, then
 * reads the controls' state or the log. The window owns the controls, and each control points back
 * to it to append to the one shared log, which keeps writes to different controls in their
 * relative order. A refused write returns false or -1 before it logs, so the log holds accepted
 * writes plus the Run calls.
 */
#pragma once
// A window for tests of the view binding: controls held in memory that
// behave like the toolkit's (a fixed list refuses a text it does not hold)
// and a log of every write, in order, as "Name.What=value".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "suite_data/view_controls.h"

class RecordingWindow;

class RecordingControl : public view::Control {
 public:
  // The window pointer is not owned: the window has to outlive the control and stay at the same
  // address.
  RecordingControl(RecordingWindow* w, std::string name, view::ControlKind kind)
      : window_(w), name_(std::move(name)), kind_(kind) {}

  view::ControlKind Kind() const override { return kind_; }
  std::string Text() const override { return text_; }
  bool SetText(std::string_view text) override;
  std::string Tag() const override { return tag_; }
  bool SetTag(std::string_view tag) override {
    tag_ = tag;
    Log("Tag", tag);
    return true;
  }
  std::string ToolTip() const override { return tip_; }
  bool Visible() const override { return visible_; }
  bool Enabled() const override { return enabled_; }
  bool SetToolTip(std::string_view tip) override {
    tip_ = tip;
    Log("ToolTip", tip);
    return true;
  }
  view::Colour BackColour() const override { return colour_; }
  bool SetBackColour(view::Colour c) override {
    colour_ = c;
    Log("BackColour", std::to_string(c));
    return true;
  }
  bool SetVisible(bool v) override {
    visible_ = v;
    Log("Visible", v ? "1" : "0");
    return true;
  }
  bool SetEnabled(bool e) override {
    enabled_ = e;
    Log("Enabled", e ? "1" : "0");
    return true;
  }
  // An option button keeps its state in text_ as "1" or "0", so Text() reports it. SetText refuses
  // such a control, which leaves this as the way to change it.
  bool SetChecked(bool on) override {
    if (kind_ != view::ControlKind::OptionButton) return false;
    text_ = on ? "1" : "0";
    Log("Checked", text_);
    return true;
  }
  bool SetCaret(size_t pos) override {
    if (kind_ != view::ControlKind::TextBox) return false;
    caret_ = pos;
    Log("Caret", std::to_string(pos));
    return true;
  }
  std::vector<std::string> Items() const override { return items_; }
  bool ClearItems() override {
    if (!IsList()) return false;
    items_.clear();
    selected_ = -1;
    // A fixed list cannot show a text it no longer holds; an edit list keeps what was typed.
    if (kind_ == view::ControlKind::FixedList) text_.clear();
    Log("Clear", "");
    return true;
  }
  int AddItem(std::string_view item) override {
    if (!IsList()) return -1;
    items_.emplace_back(item);
    Log("AddItem", item);
    return static_cast<int>(items_.size()) - 1;
  }
  int SelectedIndex() const override { return selected_; }
  bool SetSelectedIndex(int index) override {
    // -1 is accepted and means no selection.
    if (!IsList() || index < -1 || index >= static_cast<int>(items_.size())) return false;
    selected_ = index;
    // With a valid index both list kinds take the item's text. With -1 a fixed list loses its
    // text, while an edit list keeps its own.
    if (kind_ == view::ControlKind::FixedList || index >= 0) text_ = index >= 0 ? items_[index] : "";
    Log("Selected", std::to_string(index));
    return true;
  }

  bool IsList() const {
    return kind_ == view::ControlKind::FixedList || kind_ == view::ControlKind::EditList;
  }
  void Log(const std::string& what, std::string_view value);

  RecordingWindow* window_;
  std::string name_;
  view::ControlKind kind_;
  std::string text_, tag_, tip_;
  view::Colour colour_ = 0xFFFFFF;
  bool visible_ = true, enabled_ = true;
  size_t caret_ = 0;
  std::vector<std::string> items_;
  int selected_ = -1;
};

class RecordingWindow : public view::Window {
 public:
  explicit RecordingWindow(std::string name = "wnPrincipalList") : name_(std::move(name)) {}

  RecordingControl& Add(const std::string& name, view::ControlKind kind = view::ControlKind::TextBox,
                        int index = -1) {
    auto key = Key(name, index);
    // The log names an indexed control "name(2)" while the map key is "name#2", so LogOf needs the
    // form with parentheses.
    auto c = std::make_unique<RecordingControl>(
        this, index < 0 ? name : name + "(" + std::to_string(index) + ")", kind);
    auto* raw = c.get();
    // Adding the same name and index again destroys the earlier control, and references from the
    // first Add dangle.
    controls_[key] = std::move(c);
    return *raw;
  }
  // Throws std::out_of_range for a control that was not added, where Find returns null.
  RecordingControl& At(const std::string& name, int index = -1) { return *controls_.at(Key(name, index)); }
  bool Has(const std::string& name) const { return controls_.count(Key(name, -1)) > 0; }

  std::string Name() const override { return name_; }
  view::Control* Find(std::string_view name, int index = -1) override {
    auto it = controls_.find(Key(std::string(name), index));
    return it == controls_.end() ? nullptr : it->second.get();
  }
  // Logs the call whether or not the operation is known: "Open" with 3 and 4 gives "Run.Open=3,4".
  // The answer is true when the test has put the name into operations.
  bool Run(std::string_view operation, const std::vector<long long>& args) override {
    std::string entry = "Run." + std::string(operation) + "=";
    for (size_t i = 0; i < args.size(); ++i) entry += (i ? "," : "") + std::to_string(args[i]);
    log.push_back(entry);
    return operations.count(std::string(operation)) > 0;
  }

  // Entries of the log that concern one control ("Name.").
  std::vector<std::string> LogOf(const std::string& name) const {
    std::vector<std::string> out;
    // The search is pinned to position 0 and the dot is part of it, so "txt" does not pick up
    // entries of "txtOther".
    for (const auto& e : log)
      if (e.rfind(name + ".", 0) == 0) out.push_back(e);
    return out;
  }

  std::vector<std::string> log;
  std::map<std::string, int> operations;

 private:
  static std::string Key(const std::string& name, int index) { return name + "#" + std::to_string(index); }
  std::string name_;
  std::map<std::string, std::unique_ptr<RecordingControl>> controls_;
};

// Defined down here because it needs RecordingWindow to be a complete type.
inline void RecordingControl::Log(const std::string& what, std::string_view value) {
  window_->log.push_back(name_ + "." + what + "=" + std::string(value));
}

inline bool RecordingControl::SetText(std::string_view text) {
  if (kind_ == view::ControlKind::FixedList) {
    // The match is exact, case included, and the first of equal items becomes the selected one.
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i] == text) {
        selected_ = static_cast<int>(i);
        text_ = text;
        Log("Text", text);
        return true;
      }
    }
    return false;
  }
  if (kind_ == view::ControlKind::OptionButton) return false;
  text_ = text;
  Log("Text", text);
  return true;
}
