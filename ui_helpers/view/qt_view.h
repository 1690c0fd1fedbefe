#pragma once
// The service view binding's window and controls over Qt widgets: a
// control is the child widget whose objectName is the control's name.  An
// element of a control array is the widget of that name whose dynamic
// property "Index" holds the index (or the widget named "<name>_<index>").
// The control's tag is the dynamic property "Tag".
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "suite_data/view_controls.h"

namespace ui {

class QtWindow : public view::Window {
 public:
  explicit QtWindow(QWidget* window);
  ~QtWindow() override;

  std::string Name() const override;
  view::Control* Find(std::string_view name, int index = -1) override;
  // An operation registered with AddOperation, else a public slot or
  // Q_INVOKABLE method of that name taking as many int, long long or bool
  // parameters as there are arguments.
  bool Run(std::string_view operation, const std::vector<long long>& args) override;

  using Operation = std::function<void(const std::vector<long long>&)>;
  void AddOperation(const std::string& name, Operation op);

 private:
  QPointer<QWidget> window_;
  std::map<std::pair<std::string, int>, std::unique_ptr<view::Control>> controls_;
  std::map<std::string, Operation> operations_;
};

// One control over one widget (exposed for the window layer's own use).
std::unique_ptr<view::Control> MakeControl(QWidget* widget);

}  // namespace ui
