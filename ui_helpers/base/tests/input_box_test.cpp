/*
 * Checks ui::InputBox in two ways. With an InputScript in place the answers come from the script,
 * which records each box. Without one, a real QInputDialog opens and a zero-delay timer fills it
 * in and closes it.
 */
#include "ui_helpers/base/input_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QTimer>

#include "core/base/win1252.h"

TEST(InputBox, ScriptAnswersInOrderAndRecordsEachBox) {
  ui::InputScript script({W("Azul marino"), std::nullopt, ""});
  EXPECT_EQ(ui::InputBox(nullptr, "Nuevo Color:"), W("Azul marino"));
  EXPECT_EQ(ui::InputBox(nullptr, "Modificar Color (Rojo):", "Titulo", "Rojo"), "");  // cancelled
  EXPECT_EQ(ui::InputBox(nullptr, "x"), "");                                          // emptied field
  EXPECT_EQ(ui::InputBox(nullptr, "y"), "");                                          // beyond the script
  ASSERT_EQ(script.shown().size(), 4u);
  EXPECT_EQ(script.shown()[0].title, "PruebaUi");
  EXPECT_EQ(script.shown()[1].title, "Titulo");
  EXPECT_EQ(script.shown()[1].def, "Rojo");
  // Three answers for four boxes leave one unanswered: the nullopt counts as an answer given, a
  // cancelled box.
  EXPECT_EQ(script.unanswered(), 1);
}

TEST(InputBox, RealBoxShowsPromptAndDefaultAndGivesTheTypedText) {
  struct Case {
    bool accept;
    QString typed;
    std::string expected;
  } cases[] = {{true, QString::fromUtf8("Grúa"), W("Grúa")}, {false, "ignorado", ""}};
  for (const auto& c : cases) {
    // The timer must be queued before InputBox is called, since that call returns only once the
    // dialog is closed. It reads these strings' values from the dialog before changing it.
    QString label, value, title;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      label = d->labelText();
      value = d->textValue();
      title = d->windowTitle();
      d->setTextValue(c.typed);
      c.accept ? d->accept() : d->reject();
    });
    EXPECT_EQ(ui::InputBox(nullptr, W("Nueva Empresa:"), "Tessardo", "Particular"), c.expected);
    EXPECT_EQ(label, QString::fromUtf8("Nueva Empresa:"));
    EXPECT_EQ(value, "Particular");
    EXPECT_EQ(title, "Tessardo");
  }
}
