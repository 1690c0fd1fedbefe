#pragma once
// A widget as the sweeps' messages name it: its object name, or its class
// when it has none.
#include <QWidget>
#include <string>

namespace testing_support {

inline std::string NameOf(const QWidget* w) {
  if (!w) return "(none)";
  const std::string name = w->objectName().toStdString();
  return name.empty() ? std::string(w->metaObject()->className()) : name;
}

}  // namespace testing_support
