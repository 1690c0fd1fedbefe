// The wheel that changes only the box that has the focus, turned through a
// real X server (xdotool) without a window manager and under openbox.  Each
// kind of box the rule covers (lists, editable or not; whole and decimal
// numbers; dates, Qt's and the programs' picker), while a button has the
// focus: the turn leaves the box and the focus as they were and scrolls the
// area that holds the box; a box that no area holds takes the turn for
// nothing; a box inside a list lets the list scroll.  With the focus, the
// same turn changes the box.  Lists scroll under the wheel as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_support/gui/desktop.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/gui/wheel_over_boxes.h"
#include "ui_helpers/controls/date_picker.h"
#include "ui_helpers/input_rules/wheel_on_focus.h"

namespace {

using testing_support::BoxValue;
using testing_support::NameOf;
using testing_support::PointOver;
using testing_support::TurnWheelAt;
using testing_support::WaitFor;
using testing_support::WheelTurns;

QComboBox* List(QWidget* parent, const char* name, bool editable) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(editable);
  c->addItems({"Uno", "Dos", "Tres"});
  c->setCurrentIndex(1);
  return c;
}

// A form whose boxes sit in a scrolled area, beside a button, a box that no
// area holds and a long list with a box of its own on one row.
struct Form {
  Form() {
    window.setObjectName("Form");
    auto* outer = new QHBoxLayout(&window);
    area = new QScrollArea(&window);
    area->setObjectName("Area");
    area->setWidgetResizable(true);
    area->setFixedHeight(260);
    auto* content = new QWidget;
    content->setMinimumHeight(1200);
    auto* column = new QVBoxLayout(content);
    boxes.push_back(List(content, "Editable", true));
    boxes.push_back(List(content, "Fija", false));
    auto* number = new QSpinBox(content);
    number->setObjectName("Numero");
    number->setValue(5);
    boxes.push_back(number);
    auto* decimal = new QDoubleSpinBox(content);
    decimal->setObjectName("Decimal");
    decimal->setValue(2.5);
    boxes.push_back(decimal);
    auto* date = new QDateEdit(QDate(2024, 1, 31), content);
    date->setObjectName("Fecha");
    boxes.push_back(date);
    auto* picker = new ui::DatePicker(content);
    picker->setObjectName("Selector");
    picker->setDate(QDate(2024, 1, 31));
    boxes.push_back(picker);
    for (QWidget* b : boxes) column->addWidget(b);
    column->addStretch(1);
    area->setWidget(content);
    auto* side = new QVBoxLayout;
    button = new QPushButton("&Aceptar", &window);
    button->setObjectName("Aceptar");
    bare = List(&window, "Suelta", false);
    list = new QListWidget(&window);
    list->setObjectName("Lista");
    for (int i = 0; i < 60; ++i) list->addItem(QString("Fila %1").arg(i));
    inList = List(nullptr, "EnLista", false);
    list->setItemWidget(list->item(0), inList);
    side->addWidget(button);
    side->addWidget(bare);
    side->addWidget(list);
    outer->addWidget(area);
    outer->addLayout(side);
    window.resize(520, 300);
    window.move(40, 40);
  }
  QWidget window;
  QScrollArea* area;
  std::vector<QWidget*> boxes;
  QPushButton* button;
  QComboBox* bare;
  QListWidget* list;
  QComboBox* inList;
};

class WheelOnFocusX11 : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    ui::UseWheelOnlyWithFocus();
    form_ = std::make_unique<Form>();
    ASSERT_TRUE(testing_support::ShowSettled(&form_->window, GetParam()));
    form_->window.activateWindow();
    if (!WaitFor([&] { return form_->window.isActiveWindow(); }, 3000))
      testing_support::RunTool({"xdotool", "windowfocus", "--sync", std::to_string(form_->window.winId())});
    ASSERT_TRUE(WaitFor([&] { return form_->window.isActiveWindow(); }));
  }
  void TearDown() override {
    form_.reset();
    desktop_.reset();
  }
  // The focus on `w`, as a click or Tab would leave it.
  static void FocusOn(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(WaitFor([&] { return w->hasFocus(); })) << NameOf(QApplication::focusWidget());
  }

  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<Form> form_;
  WheelTurns turns_;
};

TEST_P(WheelOnFocusX11, WithoutTheFocusABoxKeepsItsValueAndTheAreaScrolls) {
  QScrollBar* bar = form_->area->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  for (QWidget* box : form_->boxes) {
    SCOPED_TRACE(NameOf(box));
    FocusOn(form_->button);
    bar->setValue(0);
    const std::string held = BoxValue(box);
    ASSERT_TRUE(TurnWheelAt(PointOver(box), false, turns_));
    EXPECT_EQ(BoxValue(box), held);
    EXPECT_EQ(QApplication::focusWidget(), form_->button) << NameOf(QApplication::focusWidget());
    EXPECT_GT(bar->value(), 0);
    // Back up at the top, the area lets the turn go and the box still
    // keeps it off.
    bar->setValue(0);
    ASSERT_TRUE(TurnWheelAt(PointOver(box), true, turns_));
    EXPECT_EQ(BoxValue(box), held);
    EXPECT_EQ(QApplication::focusWidget(), form_->button);
  }
}

TEST_P(WheelOnFocusX11, WithTheFocusTheWheelStepsTheBox) {
  for (QWidget* box : form_->boxes) {
    SCOPED_TRACE(NameOf(box));
    form_->area->verticalScrollBar()->setValue(0);
    FocusOn(box);
    const std::string held = BoxValue(box);
    ASSERT_TRUE(TurnWheelAt(PointOver(box), false, turns_));
    EXPECT_NE(BoxValue(box), held);
  }
}

TEST_P(WheelOnFocusX11, ABoxNoAreaHoldsTakesTheTurnForNothing) {
  FocusOn(form_->button);
  const std::string held = BoxValue(form_->bare);
  for (bool up : {false, true}) {
    ASSERT_TRUE(TurnWheelAt(PointOver(form_->bare), up, turns_));
    EXPECT_EQ(BoxValue(form_->bare), held);
    EXPECT_EQ(QApplication::focusWidget(), form_->button) << NameOf(QApplication::focusWidget());
    EXPECT_EQ(form_->list->verticalScrollBar()->value(), 0);
  }
}

TEST_P(WheelOnFocusX11, AListScrollsUnderTheWheelAlsoOverABoxOnItsRow) {
  QScrollBar* bar = form_->list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const struct {
    const char* where;
    std::function<QWidget*()> under;
  } cases[] = {{"a row", [&] { return form_->list->viewport(); }},
               {"the box of a row", [&] { return form_->inList; }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    FocusOn(form_->button);
    bar->setValue(0);
    const std::string held = BoxValue(form_->inList);
    ASSERT_TRUE(TurnWheelAt(PointOver(c.under()), false, turns_));
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(BoxValue(form_->inList), held);
  }
}

// A box whose window code gives it the wheel's focus policy again once it
// is shown still gets no focus, and no change, from the wheel.
TEST_P(WheelOnFocusX11, ABoxGivenTheWheelFocusPolicyLaterStillKeepsOffTheTurn) {
  QWidget* box = form_->boxes[1];
  box->setFocusPolicy(Qt::WheelFocus);
  FocusOn(form_->button);
  form_->area->verticalScrollBar()->setValue(0);
  const std::string held = BoxValue(box);
  ASSERT_TRUE(TurnWheelAt(PointOver(box), false, turns_));
  EXPECT_EQ(BoxValue(box), held);
  EXPECT_EQ(QApplication::focusWidget(), form_->button) << NameOf(QApplication::focusWidget());
}

INSTANTIATE_TEST_SUITE_P(Desktop, WheelOnFocusX11, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
