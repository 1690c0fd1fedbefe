/*
 * Exercises ui::MessageBox both scripted and on the platform. A MessageScript answers the boxes
 * opened while it lives and records them, so a test declares it before its first box. The last
 * test uses no script: a real box opens and KeyOnMessageBoxes presses Enter on it.
 */
#include "ui_helpers/base/message_box.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "core/base/win1252.h"
#include "test_support/gui/message_box_keys.h"

using ui::MsgButtons;
using ui::MsgIcon;
using ui::MsgResult;

TEST(MessageBox, ScriptAnswersInOrderAndRecordsEachBox) {
  ui::MessageScript script({MsgResult::Yes, MsgResult::No});
  EXPECT_EQ(ui::MessageBox(nullptr, W("¿Borrar el servicio?"), MsgButtons::YesNo, MsgIcon::Question),
            MsgResult::Yes);
  EXPECT_EQ(ui::MessageBox(nullptr, "Segunda", MsgButtons::YesNo, MsgIcon::Question, "Titulo"),
            MsgResult::No);
  ASSERT_EQ(script.shown().size(), 2u);
  EXPECT_EQ(script.shown()[0].text, W("¿Borrar el servicio?"));
  // A box without a title of its own carries the program's name.
  EXPECT_EQ(script.shown()[0].title, "PruebaUi");
  EXPECT_EQ(script.shown()[1].title, "Titulo");
  EXPECT_EQ(script.shown()[1].buttons, MsgButtons::YesNo);
  EXPECT_EQ(script.unanswered(), 0);
}

TEST(MessageBox, BoxesBeyondTheScriptGetTheirEscapeAnswerAndAreCounted) {
  // An empty script puts each box beyond its end. The fallback is Cancel where the box has one,
  // otherwise No for YesNo, Abort for AbortRetryIgnore and Ok for the lone Ok.
  ui::MessageScript script;
  struct Case {
    MsgButtons buttons;
    MsgResult expected;
  } cases[] = {{MsgButtons::Ok, MsgResult::Ok},
               {MsgButtons::OkCancel, MsgResult::Cancel},
               {MsgButtons::YesNo, MsgResult::No},
               {MsgButtons::YesNoCancel, MsgResult::Cancel},
               {MsgButtons::RetryCancel, MsgResult::Cancel},
               {MsgButtons::AbortRetryIgnore, MsgResult::Abort}};
  for (const auto& c : cases) EXPECT_EQ(ui::MessageBox(nullptr, "x", c.buttons), c.expected);
  EXPECT_EQ(script.unanswered(), 6);
}

TEST(MessageBox, InnerScriptGivesWayToTheOuterOne) {
  ui::MessageScript outer({MsgResult::Retry});
  {
    // The answers differ so that each result shows which script gave it: Ignore is the inner
    // one's.
    ui::MessageScript inner({MsgResult::Ignore});
    EXPECT_EQ(ui::MessageBox(nullptr, "a", MsgButtons::AbortRetryIgnore), MsgResult::Ignore);
  }
  // The fallback for RetryCancel would be Cancel, so Retry proves that the outer script kept its
  // answer unused while the inner one was in force.
  EXPECT_EQ(ui::MessageBox(nullptr, "b", MsgButtons::RetryCancel), MsgResult::Retry);
  // Box "a" went into the inner script's record only.
  EXPECT_EQ(outer.shown().size(), 1u);
}

// A real box on the platform: Enter presses the default button that the
// caller names, and without one the first button, as the control room's
// message boxes do.
TEST(MessageBox, EnterPressesTheNamedDefaultButton) {
  const struct {
    MsgButtons buttons;
    // nullopt stands for a caller that names no default button.
    std::optional<MsgResult> given;
    MsgResult enter;
  } cases[] = {
      {MsgButtons::YesNo, MsgResult::No, MsgResult::No},
      {MsgButtons::YesNo, MsgResult::Yes, MsgResult::Yes},
      {MsgButtons::YesNo, std::nullopt, MsgResult::Yes},
      {MsgButtons::YesNoCancel, MsgResult::Cancel, MsgResult::Cancel},
      {MsgButtons::YesNoCancel, MsgResult::No, MsgResult::No},
      {MsgButtons::YesNoCancel, std::nullopt, MsgResult::Yes},
      {MsgButtons::OkCancel, MsgResult::Cancel, MsgResult::Cancel},
      {MsgButtons::OkCancel, std::nullopt, MsgResult::Ok},
      {MsgButtons::RetryCancel, std::nullopt, MsgResult::Retry},
      {MsgButtons::AbortRetryIgnore, MsgResult::Ignore, MsgResult::Ignore},
      {MsgButtons::AbortRetryIgnore, std::nullopt, MsgResult::Abort},
      {MsgButtons::Ok, std::nullopt, MsgResult::Ok},
  };
  QWidget owner;
  owner.show();
  for (const auto& c : cases) {
    // Made anew for each case, so that boxes() holds this case's box alone, and before the call,
    // which waits until a key closes the box.
    testing_support::KeyOnMessageBoxes enter;
    const MsgResult r = ui::MessageBox(&owner, W("¿Seguro?"), c.buttons, MsgIcon::Question, "", c.given);
    ASSERT_EQ(enter.boxes().size(), 1u);
    EXPECT_EQ(enter.boxes()[0].text, W("¿Seguro?"));
    // The button pressed and the value returned are checked apart, so a wrong default and a wrong
    // translation of the button both show. The cast prints the button set's number on a failure.
    EXPECT_EQ(enter.boxes()[0].pressed, c.enter) << static_cast<int>(c.buttons);
    EXPECT_EQ(r, c.enter) << static_cast<int>(c.buttons);
  }
}
