#pragma once
// The service data layer's view of one of our windows: its child widgets
// found by object name (an element of a control array by its "Index"
// property), their values written and read as the suite's texts.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "suite_data/view_controls.h"

class WidgetView : public view::Window {
 public:
  using Runner = std::function<bool(std::string_view, const std::vector<long long>&)>;
  WidgetView(QWidget* root, std::string name, Runner run = {});
  ~WidgetView() override;

  std::string Name() const override { return name_; }
  view::Control* Find(std::string_view name, int index = -1) override;
  bool Run(std::string_view operation, const std::vector<long long>& args) override;

 private:
  QPointer<QWidget> root_;
  std::string name_;
  Runner run_;
  std::map<QWidget*, std::unique_ptr<view::Control>> controls_;
};
