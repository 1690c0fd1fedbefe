/*
 * Checks ui::QtWindow against real Qt widgets that are never shown on a screen. Most tests wrap
 * the fixture's form in a QtWindow, take a control with Find, change it through the view::Control
 * interface, then read the result back through the control, the widget or both. Operations run by
 * name are judged by the counters that ViewTestWindow keeps. The last test builds its own form,
 * because it deletes the widgets while the QtWindow still exists.
 */
#include "ui_helpers/view/qt_view.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/win1252.h"
#include "view_test_window.h"

namespace {

// Each test gets a new form. Every widget made in SetUp descends from it, so the form's destructor
// frees them and the raw pointers stay valid for the whole test body.
class View : public ::testing::Test {
 protected:
  void SetUp() override {
    form.setObjectName("wnPrincipalList");
    auto* frame = new QGroupBox("Servicio", &form);
    frame->setObjectName("FrameEvento");
    auto* lay = new QVBoxLayout(frame);
    // A grandchild of the form, so finding it by name needs a search below the direct children.
    patente = new QLineEdit(frame);
    patente->setObjectName("Patente");
    lay->addWidget(patente);
    notes = new QPlainTextEdit(&form);
    notes->setObjectName("Observaciones");
    movil = new QComboBox(&form);
    movil->setObjectName("Movil");
    movil->addItems({"Movil 1", "Movil 2"});
    chofer = new QComboBox(&form);
    chofer->setObjectName("Chofer");
    // Being editable is what sets this combo box apart from Movil: it is expected as EditList, the
    // other as FixedList.
    chofer->setEditable(true);
    for (int i = 0; i < 2; ++i) {
      opt[i] = new QRadioButton(&form);
      opt[i]->setObjectName("OpcionMovidaUrbana");
      // Both buttons share one object name, so only this property tells them apart. The label
      // txt_3 below covers the other way of naming an element, found as "txt" with index 3.
      opt[i]->setProperty("Index", i);
    }
    auto* asignar = new QPushButton("&Asignar", &form);
    asignar->setObjectName("cmdAsignar");
    auto* txt = new QLabel("x", &form);
    txt->setObjectName("txt_3");
  }
  ViewTestWindow form;
  QLineEdit* patente;
  QPlainTextEdit* notes;
  QComboBox* movil;
  QComboBox* chofer;
  QRadioButton* opt[2];
};

}  // namespace

TEST_F(View, ControlsFoundByNameWithTheirKind) {
  ui::QtWindow w(&form);
  EXPECT_EQ(w.Name(), "wnPrincipalList");
  struct Case {
    const char* name;
    int index;
    view::ControlKind kind;
  } cases[] = {{"Patente", -1, view::ControlKind::TextBox},
               {"Observaciones", -1, view::ControlKind::TextBox},
               {"Movil", -1, view::ControlKind::FixedList},
               {"Chofer", -1, view::ControlKind::EditList},
               {"FrameEvento", -1, view::ControlKind::Label},
               {"cmdAsignar", -1, view::ControlKind::Label},
               {"OpcionMovidaUrbana", 1, view::ControlKind::OptionButton},
               {"txt", 3, view::ControlKind::Label}};
  for (const auto& c : cases) {
    view::Control* ctl = w.Find(c.name, c.index);
    ASSERT_NE(ctl, nullptr) << c.name;
    EXPECT_EQ(ctl->Kind(), c.kind) << c.name;
  }
  EXPECT_EQ(w.Find("NoExiste"), nullptr);
  // Only indexes 0 and 1 exist; a missing element gives null rather than another element of the
  // same name.
  EXPECT_EQ(w.Find("OpcionMovidaUrbana", 2), nullptr);
  EXPECT_EQ(w.Find(""), nullptr);
  // The same object while the widget lives.
  EXPECT_EQ(w.Find("Patente"), w.Find("Patente"));
}

TEST_F(View, TextsCrossInTheSuitesCodePageAndLineEnds) {
  ui::QtWindow w(&form);
  ASSERT_TRUE(w.Find("Patente")->SetText(W("ÑAB 123")));
  EXPECT_EQ(patente->text(), QString::fromUtf8("ÑAB 123"));
  EXPECT_EQ(w.Find("Patente")->Text(), W("ÑAB 123"));
  ASSERT_TRUE(w.Find("Observaciones")->SetText("Demora: 10\r\nLeido: SI\r\n"));
  EXPECT_EQ(notes->toPlainText(), "Demora: 10\nLeido: SI\n");
  EXPECT_EQ(w.Find("Observaciones")->Text(), "Demora: 10\r\nLeido: SI\r\n");
  ASSERT_TRUE(w.Find("FrameEvento")->SetText("Servicio: 20261215001"));
  EXPECT_EQ(form.findChild<QGroupBox*>("FrameEvento")->title(), "Servicio: 20261215001");
  EXPECT_TRUE(w.Find("cmdAsignar")->SetText("Re&asignar"));
  EXPECT_EQ(w.Find("cmdAsignar")->Text(), "Re&asignar");
  // "Demora: 10" has 10 characters. Callers count CR LF as two, giving 12, while the Qt document
  // holds one line break, giving 11.
  EXPECT_TRUE(w.Find("Observaciones")->SetCaret(12));  // after the CR LF: start of line 2
  EXPECT_EQ(notes->textCursor().position(), 11);
  EXPECT_FALSE(w.Find("Observaciones")->SetCaret(500));
  EXPECT_FALSE(w.Find("Movil")->SetCaret(0));
}

TEST_F(View, FixedListTakesOnlyItsItemsEditListAnyText) {
  ui::QtWindow w(&form);
  view::Control* m = w.Find("Movil");
  EXPECT_TRUE(m->SetText("movil 2"));  // letter case aside
  EXPECT_EQ(m->SelectedIndex(), 1);
  // A refused text must leave the earlier selection in place, as the next check shows.
  EXPECT_FALSE(m->SetText("Movil 9"));
  EXPECT_EQ(m->Text(), "Movil 2");
  // The result is the new item's index: two items were there, so it is 2. A control that holds no
  // list answers -1, as Patente does below.
  EXPECT_EQ(m->AddItem("*Movil 9"), 2);
  EXPECT_EQ(m->Items(), (std::vector<std::string>{"Movil 1", "Movil 2", "*Movil 9"}));
  EXPECT_TRUE(m->SetSelectedIndex(-1));
  EXPECT_EQ(m->SelectedIndex(), -1);
  EXPECT_FALSE(m->SetSelectedIndex(3));
  EXPECT_TRUE(m->ClearItems());
  EXPECT_TRUE(m->Items().empty());
  view::Control* c = w.Find("Chofer");
  EXPECT_TRUE(c->SetText("Perez"));
  EXPECT_EQ(c->Text(), "Perez");
  EXPECT_EQ(w.Find("Patente")->AddItem("x"), -1);
  EXPECT_FALSE(w.Find("Patente")->ClearItems());

  // Created after the QtWindow, so Find must look at the live widget tree and not at a list taken
  // on construction.
  QListWidget list(&form);
  list.setObjectName("ListServicio");
  view::Control* l = w.Find("ListServicio");
  EXPECT_EQ(l->AddItem("uno"), 0);
  EXPECT_EQ(l->AddItem("dos"), 1);
  EXPECT_TRUE(l->SetSelectedIndex(1));
  EXPECT_EQ(l->Text(), "dos");
}

TEST_F(View, OptionButtonsTagTooltipColourVisibilityAndEnabled) {
  ui::QtWindow w(&form);
  view::Control* o1 = w.Find("OpcionMovidaUrbana", 1);
  EXPECT_TRUE(o1->SetChecked(true));
  EXPECT_EQ(o1->Text(), "1");
  // Qt by itself ignores unchecking the checked button of an exclusive group, so a plain
  // setChecked(false) would leave the text at "1".
  EXPECT_TRUE(o1->SetChecked(false));  // an exclusive button can still be cleared
  EXPECT_EQ(o1->Text(), "0");
  EXPECT_TRUE(o1->SetText("1"));
  EXPECT_FALSE(o1->SetText("si"));
  EXPECT_FALSE(w.Find("Patente")->SetChecked(true));

  view::Control* f = w.Find("FrameEvento");
  EXPECT_TRUE(f->SetTag("True"));
  EXPECT_EQ(f->Tag(), "True");
  EXPECT_EQ(form.findChild<QWidget*>("FrameEvento")->property("Tag").toString(), "True");
  EXPECT_TRUE(f->SetToolTip(W("Número")));
  EXPECT_EQ(f->ToolTip(), W("Número"));

  view::Control* p = w.Find("Patente");
  EXPECT_TRUE(p->SetBackColour(0x0000FF));  // pure red in the suite's order
  EXPECT_EQ(patente->palette().color(QPalette::Base), QColor(255, 0, 0));
  EXPECT_EQ(p->BackColour(), 0x0000FFu);
  // Red is the lowest byte: 0xFF8000 splits into blue FF, green 80 and red 00.
  EXPECT_TRUE(p->SetBackColour(0xFF8000));
  EXPECT_EQ(patente->palette().color(QPalette::Base), QColor(0, 0x80, 0xFF));

  // Own settings, though the window is not shown.
  EXPECT_TRUE(p->Visible());
  // QWidget::isVisible is false for any child of an unshown form, so Visible has to report the
  // control's own setting; the disabled form below makes the same point for Enabled.
  EXPECT_TRUE(p->SetVisible(false));
  EXPECT_FALSE(p->Visible());
  EXPECT_TRUE(p->SetEnabled(false));
  EXPECT_FALSE(p->Enabled());
  EXPECT_TRUE(p->SetEnabled(true));
  EXPECT_TRUE(p->Enabled());
  form.setEnabled(false);
  EXPECT_TRUE(p->Enabled());
}

TEST_F(View, PublicOperationsRunByName) {
  ui::QtWindow w(&form);
  EXPECT_TRUE(w.Run("OpcionMovidaUrbana_Click", {1}));
  EXPECT_EQ(form.lastIndex, 1);
  EXPECT_TRUE(w.Run("CalculaPrecioTotalServicio", {}));
  EXPECT_EQ(form.calls, 1);
  // The three arguments are converted to qlonglong, int and bool: 40 + 2 + 1 for true makes 43.
  EXPECT_TRUE(w.Run("Suma", {40, 2, 1}));
  EXPECT_EQ(form.sum, 43);
  EXPECT_FALSE(w.Run("Suma", {1}));   // no such arity
  // Qt's meta-object lists private slots too, so finding the name is not enough; the access must
  // be checked as well.
  EXPECT_FALSE(w.Run("Oculta", {}));  // not public
  EXPECT_FALSE(w.Run("NoExiste", {}));
  int seen = -1;
  // A registered operation receives the whole argument list, so no parameter count has to match.
  w.AddOperation("Registrada", [&](const std::vector<long long>& a) { seen = static_cast<int>(a.size()); });
  EXPECT_TRUE(w.Run("Registrada", {1, 2, 3, 4, 5}));
  EXPECT_EQ(seen, 5);
}

TEST(ViewGone, ADestroyedControlRefusesEverything) {
  auto* form = new QWidget;
  auto* edit = new QLineEdit(form);
  edit->setObjectName("Patente");
  ui::QtWindow w(form);
  view::Control* c = w.Find("Patente");
  delete edit;
  // The QtWindow owns the control object, so the pointer outlives the widget; calls through it
  // fail or return empty text.
  EXPECT_FALSE(c->SetText("x"));
  EXPECT_EQ(c->Text(), "");
  EXPECT_FALSE(c->SetVisible(true));
  // The form goes before the QtWindow, whose QPointer then turns null, so lookups and operations
  // fail instead of reaching a deleted widget.
  delete form;
  EXPECT_EQ(w.Find("Patente"), nullptr);
  EXPECT_FALSE(w.Run("x", {}));
}
