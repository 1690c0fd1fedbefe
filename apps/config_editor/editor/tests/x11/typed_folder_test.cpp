// A folder typed into Tessardo's "Pendientes:" box through the X server
// (xdotool) and saved with Alt+G, without a window manager and under
// openbox: one whose Windows-1252 text would lose letters or would lead to
// a folder that text cannot spell is refused with the folder dialog's
// message and the file stays byte for byte as it was; any other is saved
// as typed.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/config_editor/editor/tests/x11/editor_on_x.h"
#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/wait.h"
#include "ui_helpers/base/message_box.h"

namespace {

using testing_support::WaitFor;

// The X server's keyboard: the operators' Spanish layout, whose keys type
// "ñ" and "ç", with a Greek group beside it, so that xdotool types "Ω" by a
// key of its own.
class TypedFolderOnX : public EditorOnXTest {
 protected:
  void SetUp() override {
    EditorOnXTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (testing_support::RunTool({"setxkbmap", "-layout", "es,gr"}) != 0)
      GTEST_SKIP() << "setxkbmap cannot set the keyboard";
  }
};

TEST_P(TypedFolderOnX, AltGSavesOnlyAFolderTheConfigurationCanKeep) {
  const std::string omega = "\xCE\xA9mega";  // Ωmega
  std::filesystem::create_directories(Path(omega));
  const std::string remembered = ospath::SuiteForm(Path(omega));  // as a program living there reaches it
  WriteBytes(Ini(), "[Directorios]\r\nPendientes=Q:\\P\\\r\n[Operador]\r\nNombre=Mio\r\n");
  window_ = std::make_unique<wnConfigurador>();
  wnConfigurador& w = *window_;
  ASSERT_TRUE(w.Start(""));
  ASSERT_TRUE(testing_support::ShowSettled(&w, GetParam()));
  w.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return testing_support::HoldsTheKeyboard(&w); }));
  w.SaveConfig();
  const struct {
    const char* why;
    std::string typed;  // UTF-8
    bool kept;
  } cases[] = {
      {"a letter beyond Windows-1252", "C:\\" + omega + "\\", false},
      {"the text of a folder it cannot spell", win1252::ToUtf8(remembered) + "\\Nuevos\\", false},
      {"letters of Windows-1252",
       "C:\\Espa\xC3\xB1"
       "a\\Fran\xC3\xA7"
       "a\\",
       true},  // España\França
      {"a literal ?", "C:\\?mega\\", true},
  };
  QLineEdit* box = w.Directorios[0];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string saved = ReadBytes(Ini());
    ASSERT_TRUE(testing_support::FocusOn(&w, box));
    box->selectAll();
    ASSERT_EQ(testing_support::RunTool({"xdotool", "type", "--delay", "40", c.typed}), 0);
    ASSERT_TRUE(WaitFor([&] { return box->text() == QString::fromStdString(c.typed); }, 5000))
        << box->text().toStdString();
    ui::MessageScript told;
    testing_support::ShiftPresses marks;
    ASSERT_TRUE(testing_support::PressKeys({"alt+g"}, marks));
    ASSERT_TRUE(WaitFor([&] { return !told.shown().empty() || ReadBytes(Ini()) != saved; }, 5000));
    if (c.kept) {
      EXPECT_TRUE(told.shown().empty());
      EXPECT_NE(ReadBytes(Ini()).find("Pendientes=" + win1252::FromUtf8(c.typed) + "\r\n"), std::string::npos)
          << ReadBytes(Ini());
    } else {
      ASSERT_EQ(told.shown().size(), 1u);
      EXPECT_EQ(told.shown()[0].text.rfind(W("La carpeta elegida no puede guardarse en la configuración"), 0),
                0u)
          << told.shown()[0].text;
      EXPECT_EQ(ReadBytes(Ini()), saved);
      EXPECT_EQ(box->text(), QString::fromStdString(c.typed));  // still there to be mended
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, TypedFolderOnX, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
