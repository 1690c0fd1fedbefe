/*
 * Tests message boxes answered by a script. While a ui::MessageScript lives, ui::MessageBox takes
 * its answers from it in order and the script records each box's text, title and buttons. Boxes
 * past the last answer get a fixed one for their button set and are counted, and a nested script
 * takes over until its scope ends.
 */
#include "ui_helpers/message_box.h"

#include <gtest/gtest.h>

#include "core/win1252.h"

using ui::MsgButtons;
using ui::MsgIcon;
using ui::MsgResult;

// The default title expected below, PruebaUi, is the application name that main() sets in
// ui_test_main.cpp.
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

// The script holds no answers, so the six button sets all fall back: to Cancel where there is one,
// otherwise to No, Abort or Ok.
TEST(MessageBox, BoxesBeyondTheScriptGetTheirEscapeAnswerAndAreCounted) {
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
    ui::MessageScript inner({MsgResult::Ignore});
    EXPECT_EQ(ui::MessageBox(nullptr, "a", MsgButtons::AbortRetryIgnore), MsgResult::Ignore);
  }
  EXPECT_EQ(ui::MessageBox(nullptr, "b", MsgButtons::RetryCancel), MsgResult::Retry);
  // Box "a" went to the inner script alone, so the outer one has recorded just "b".
  EXPECT_EQ(outer.shown().size(), 1u);
}
