#pragma once
// What the service data layer needs of a window: its controls found by
// name, and their values written and read.  It knows no toolkit; the window
// layer implements these over its widgets (a control's name is the widget's
// object name).  Texts are Windows-1252; a failed or refused operation
// returns false and changes nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace view {

enum class ControlKind {
  TextBox,    // free text
  FixedList,  // drop-down list that takes only its own items
  EditList,   // list with an edit part that takes any text
  Label,      // caption only: labels, frames, buttons
  OptionButton,
  Other,
};

// A colour as the suite stores it: red in the low byte, then green, then
// blue (255 is pure red).
using Colour = uint32_t;

class Control {
 public:
  virtual ~Control() = default;
  virtual ControlKind Kind() const = 0;

  // The main value: a text box's or list's text, a caption, an option
  // button's state ("1" on, "0" off).  A fixed list refuses a text that is
  // not among its items and keeps its selection.
  virtual std::string Text() const = 0;
  virtual bool SetText(std::string_view text) = 0;

  virtual std::string Tag() const = 0;
  virtual bool SetTag(std::string_view tag) = 0;
  virtual std::string ToolTip() const = 0;
  virtual bool SetToolTip(std::string_view tip) = 0;
  virtual Colour BackColour() const = 0;
  virtual bool SetBackColour(Colour colour) = 0;
  virtual bool Visible() const = 0;
  virtual bool SetVisible(bool visible) = 0;
  virtual bool Enabled() const = 0;
  virtual bool SetEnabled(bool enabled) = 0;
  // Option buttons; other kinds refuse.
  virtual bool SetChecked(bool on) = 0;
  // Text boxes: the caret goes before character `pos` (0-based; the text's
  // length puts it after the last character).
  virtual bool SetCaret(size_t pos) = 0;

  // Lists.  SelectedIndex is -1 for none; AddItem returns the index at
  // which the item was placed (-1 when refused).
  virtual std::vector<std::string> Items() const = 0;
  virtual bool ClearItems() = 0;
  virtual int AddItem(std::string_view item) = 0;
  virtual int SelectedIndex() const = 0;
  virtual bool SetSelectedIndex(int index) = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  // The window's own name ("wnPrincipalList", "wnSeek").
  virtual std::string Name() const = 0;
  // The control of that name, or nullptr.  `index` picks one element of a
  // control array (the two OpcionMovidaUrbana buttons); -1 for a single one.
  virtual Control* Find(std::string_view name, int index = -1) = 0;
  // Runs the window's public operation of that name with whole-number
  // arguments; false when the window has none.
  virtual bool Run(std::string_view operation, const std::vector<long long>& args) = 0;
};

}  // namespace view
