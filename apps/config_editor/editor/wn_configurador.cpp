// wnConfigurador: start, the whole load, the buttons of Frame(7) and the end.
#include "apps/config_editor/editor/wn_configurador.h"

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QVersionNumber>
#include <cstdio>

#include "apps/config_editor/company_prices/company_prices.h"
#include "apps/config_editor/company_prices/logic/sorted_list.h"
#include "core/base/win1252.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/process/own_folder.h"

namespace {

std::string& ProgramFolderOverride() {
  static std::string folder;
  return folder;
}

constexpr double kClientWidth = 8805;
// Taller than the window was first drawn: its frames hold their controls
// whole, and the folders and the destinations each have a row (the rows of
// frames in wn_configurador_layout.cpp).
constexpr double kClientHeight = 9435;

}  // namespace

void wnConfigurador::SetProgramFolderText(const std::string& folder) { ProgramFolderOverride() = folder; }

std::string wnConfigurador::ProgramFolderText() {
  if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
  return ui::OwnSuiteFolderOrRefuse();
}

wnConfigurador::wnConfigurador(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("wnConfigurador"));
  setWindowTitle(QStringLiteral("Tessardo"));
  // A fixed single border: the saved position never changes the size.
  setProperty("BorderStyle", 1);
  setFixedSize(static_cast<int>(kClientWidth / ui::TwipsPerPixelX() + 0.5),
               static_cast<int>(kClientHeight / ui::TwipsPerPixelY() + 0.5));
  BuildLayout();
  tessardo::CompanyPricesContext prices;
  prices.inputText = [this](const std::string& prompt, const std::string& def) {
    return InputText(prompt, def);
  };
  prices.tell = [this](const std::string& text) { Tell(text); };
  prices.initialServices = [this] { return ListItems(ServiciosIniciales); };
  prices.finalServices = [this] { return ListItems(ServiciosFinales); };
  companyPrices_ = new tessardo::CompanyPrices(Frame[6], std::move(prices));
  SetEmpresasLoad([this] {
    companyPrices_->SetProgramFolder(programFolder_);
    companyPrices_->Empresas_Load();
  });
  // The end of the session closes the program without a close event.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { SavePosition(); });
}

wnConfigurador::~wnConfigurador() {
  if (dragging_) QApplication::restoreOverrideCursor();
}

bool wnConfigurador::Start(const std::string& commandLine) {
  const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
  const std::string caption = "Tessardo V:" + std::to_string(v.majorVersion()) + "," +
                              std::to_string(v.minorVersion()) + ":" + std::to_string(ui::ProgramRevision());
  setWindowTitle(ui::Q(caption));
  Adds::Form_LeePosicion(this);
  Adds::Form_RemoveMenu(this, 6);
  silent_ = !commandLine.empty();
  if (!LoadAll()) {
    rewriteFailed_ = true;  // nothing was read, and nothing is written
    return false;
  }
  if (!commandLine.empty()) {
    SaveConfig();
    cmdSalir_Click();
    return false;
  }
  show();
  return true;
}

bool wnConfigurador::LoadAll() {
  std::string folder = ProgramFolderText();
  if (folder.empty()) return false;  // told: its own folder is unknown
  if (folder.back() != '\\') folder += '\\';
  programFolder_ = folder;
  Adds::Shared().INI_SetFileName(programFolder_ + "Travesol.ini");
  LoadConfig();
  Empresas_Load();
  Mensajes_LoadCampos();
  return true;
}

void wnConfigurador::Empresas_Load() {
  if (empresasLoad_) empresasLoad_();
}

std::string wnConfigurador::InputText(const std::string& prompt, const std::string& def) {
  return ui::InputBox(this, prompt, "Tessardo", def);
}

void wnConfigurador::Tell(const std::string& text) {
  if (silent_) {
    // Every message of the rewrite tells of a file not read or not written.
    rewriteFailed_ = true;
    std::fprintf(stderr, "Tessardo: %s\n", win1252::ToUtf8(text).c_str());
    return;
  }
  ui::MessageBox(this, text, ui::MsgButtons::Ok, ui::MsgIcon::Warning, "Tessardo");
}

void wnConfigurador::cmdRestablecer_Click() { LoadAll(); }

void wnConfigurador::cmdGuardar_Click() { SaveConfig(); }

void wnConfigurador::cmdSalir_Click() {
  // Ends at once: nothing saved, nothing asked, the position not stored.
  ended_ = true;
  hide();
  QCoreApplication::exit(0);
}

void wnConfigurador::SavePosition() {
  if (ended_ || positionSaved_) return;
  positionSaved_ = true;
  Adds::Form_GrabaPosicion(this);
}

void wnConfigurador::closeEvent(QCloseEvent* e) {
  SavePosition();
  QWidget::closeEvent(e);
}

std::vector<std::string> wnConfigurador::ListItems(const QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(ui::S(list->item(i)->text()));
  return out;
}

int wnConfigurador::AddSorted(QListWidget* list, const std::string& text) {
  // The same order as the company list and the service choices of Frame(6).
  const int row = static_cast<int>(tessardo::SortedInsertIndex(ListItems(list), text));
  list->insertItem(row, ui::Q(text));
  return row;
}
