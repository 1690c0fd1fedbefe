#pragma once
// The editor's window on a scratch program folder, with a machine that has
// no shares and no mapped network folders unless a test writes them.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <fstream>
#include <memory>
#include <sstream>

#include "apps/config_editor/editor/wn_configurador.h"
#include "comms/network/net_sources.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/ui_text.h"

class EditorTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ::unsetenv("OSTREVO_DRIVES");
    ::unsetenv("OSTREVO_SHARES");
    ospath::ReloadMaps();
    WriteBytes(Path("mounts"), "");
    netsources::Sources s;
    s.sambaConf = Path("no-smb.conf");
    netsources::Set(s);
    ospath::SetMountTable(Path("mounts"));
    folder_ = ospath::SuiteForm(dir_.string());
    wnConfigurador::SetProgramFolderText(folder_);
  }
  void TearDown() override {
    window_.reset();
    wnConfigurador::SetProgramFolderText("");
    netsources::Set({});
    ospath::SetMountTable("");
    TempDirTest::TearDown();
  }

  std::string Ini() const { return Path("Travesol.ini"); }

  // A window with everything loaded, as the start leaves it (not shown).
  wnConfigurador& Loaded() {
    window_ = std::make_unique<wnConfigurador>();
    window_->LoadAll();
    return *window_;
  }

  static std::vector<std::string> Items(const QListWidget* l) { return wnConfigurador::ListItems(l); }
  static std::string Text(const QLineEdit* e) { return ui::S(e->text()); }
  static std::string Text(const QPlainTextEdit* e) { return ui::S(e->toPlainText()); }

  std::string folder_;  // the program folder as the platform gives it
  std::unique_ptr<wnConfigurador> window_;
};
