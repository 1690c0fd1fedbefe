/*
 * Runs RunWindowAction and BestEffort with bodies that throw or finish, and looks at the traces
 * they leave: the line in a scratch log, the boxes a MessageScript records and the calls to the
 * event pump. A failed action leaves all three, a failed best-effort step the log line alone, and
 * a body that succeeds leaves neither line nor box.
 */
#include "ui_helpers/base/window_action.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <stdexcept>

#include "core/base/adds_error.h"
#include "core/base/event_pump.h"
#include "test_support/scratch_log.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"

using ui::MsgButtons;
using ui::MsgIcon;

namespace {

struct Failure {
  const char* name;
  std::function<void()> body;
  std::string text;  // what the log and the box carry
};

// AddsError and runtime_error give their own what(), and the thrown int takes the fixed text for
// anything else. Tests also pick entries 0 and 1 by index, so new entries belong at the end.
const Failure kFailures[] = {
    {"AddsError", [] { throw AddsError(AddsError::Kind::InvalidArgument, "Fecha incorrecta"); },
     "Fecha incorrecta"},
    {"std::exception", [] { throw std::runtime_error("No se pudo leer Moviles.ini"); },
     "No se pudo leer Moviles.ini"},
    {"anything else", [] { throw 7; }, "Error desconocido"},
};

class WindowActionTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The log lives in the base fixture's directory, so the base is set up first and torn down
    // last.
    log_.emplace(dir_);
  }
  void TearDown() override {
    // The tests' pumps capture local counters by reference. Left in place, a pump would write to a
    // counter that is gone.
    pump::SetEventPump({});
    log_.reset();
    TempDirTest::TearDown();
  }
  std::optional<testing_support::ScratchLog> log_;
};

}  // namespace

TEST_F(WindowActionTest, AFailedActionIsLoggedAndShownAndAnswersFalse) {
  QWidget owner;
  for (const Failure& f : kFailures) {
    SCOPED_TRACE(f.name);
    // A new script for each failure, so that shown() holds that failure's box alone.
    ui::MessageScript boxes;
    EXPECT_FALSE(ui::RunWindowAction(&owner, "Buscar", f.body, "Error al iniciar: "));
    EXPECT_TRUE(log_->Has("Buscar", f.text)) << log_->Text();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Error al iniciar: " + f.text);
    EXPECT_EQ(boxes.shown()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Critical);
  }
  // Without a prefix the box carries the failure's text alone.
  ui::MessageScript boxes;
  EXPECT_FALSE(ui::RunWindowAction(&owner, "Buscar", kFailures[1].body));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, kFailures[1].text);
}

TEST_F(WindowActionTest, AnActionThatRunsToItsEndLeavesNoTrace) {
  ui::MessageScript boxes;
  int runs = 0;
  EXPECT_TRUE(ui::RunWindowAction(nullptr, "Buscar", [&] { ++runs; }));
  EXPECT_TRUE(ui::BestEffort("Guardar", [&] { ++runs; }));
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(boxes.shown().empty());
  // Stronger than an empty log: without a failure the file is not even created.
  EXPECT_FALSE(std::filesystem::exists(log_->File()));
}

TEST_F(WindowActionTest, AFailedBestEffortStepIsLoggedOnlyAndServesNoEvents) {
  int pumped = 0;
  pump::SetEventPump([&] { ++pumped; });
  ui::MessageScript boxes;
  for (const Failure& f : kFailures) {
    SCOPED_TRACE(f.name);
    EXPECT_FALSE(ui::BestEffort("Guardar demoras", f.body));
    EXPECT_TRUE(log_->Has("Guardar demoras", f.text)) << log_->Text();
  }
  EXPECT_TRUE(boxes.shown().empty());
  // A destructor or a close handler is not re-entered from the log.
  EXPECT_EQ(pumped, 0);
}

TEST_F(WindowActionTest, AFailedActionServesTheEventsAsTheLogDoes) {
  int pumped = 0;
  pump::SetEventPump([&] { ++pumped; });
  ui::MessageScript boxes;
  EXPECT_FALSE(ui::RunWindowAction(nullptr, "Buscar", kFailures[0].body));
  // One in all: the log line serves the events once, and the scripted box adds nothing to the
  // count.
  EXPECT_EQ(pumped, 1);
}

TEST_F(WindowActionTest, AStepInADestructorLogsItsFailure) {
  struct Window {
    // A destructor is noexcept by default, so an exception that got past BestEffort would end the
    // whole test program through std::terminate.
    ~Window() {
      ui::BestEffort("Cerrar", [] { throw std::runtime_error("sin bandeja"); });
    }
  };
  { Window w; }
  EXPECT_TRUE(log_->Has("Cerrar", "sin bandeja")) << log_->Text();
}
