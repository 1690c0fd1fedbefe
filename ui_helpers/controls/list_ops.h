#pragma once
// List boxes and combo boxes behind one small set of operations, as the
// utility class drives either: items with a 32-bit item datum each.
#include <string>

class QWidget;
class QListWidget;
class QComboBox;

namespace ui {

class ListOps {
 public:
  // Throws AddsError (TypeMismatch) when the widget is neither a list
  // widget nor a combo box.
  explicit ListOps(QWidget* w);

  int Count() const;
  std::string Text(int i) const;
  int Add(const std::string& text);  // index of the new item
  void Remove(int i);
  void Clear();
  long ItemData(int i) const;
  void SetItemData(int i, long data);
  int Index() const;
  void SetIndex(int i);
  bool IsCombo() const { return combo_ != nullptr; }
  QListWidget* list() const { return list_; }
  QComboBox* combo() const { return combo_; }

 private:
  QListWidget* list_ = nullptr;
  QComboBox* combo_ = nullptr;
};

}  // namespace ui
