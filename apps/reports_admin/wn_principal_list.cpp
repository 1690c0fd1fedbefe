// Main window: start-up, the company and mobile lists, user access, the
// exit and the unload.
#include "apps/reports_admin/wn_principal_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QVersionNumber>

#include "apps/reports_admin/service_panel.h"
#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "suite_data/context_ids.h"
#include "suite_data/price_table.h"
#include "suite_data/service_view.h"
#include "suite_data/suite_config.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/base/window_action.h"
#include "ui_helpers/base/window_placement.h"

using ui::Q;

namespace {

std::string CiasFolder() { return ModOstrevo::BaseFolder + "Cias\\"; }

}  // namespace

wnPrincipalList::wnPrincipalList(QWidget* parent) : QWidget(parent), view_(this) {
  setObjectName("wnPrincipalList");
  setWindowTitle("Pellamar");
  BuildLayout();
  new ServicePanel(this);  // editing and pricing of the shown service
  // No maximise button.  It opens at its designed size, which fits the
  // screen, and may be made smaller, its content scrolling then; its saved
  // size is not restored (a fixed single border to the saved positions).
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setProperty("BorderStyle", 1);
}

wnPrincipalList::~wnPrincipalList() { Unload(); }

AccessControl& wnPrincipalList::Acceso() {
  if (!acceso_) acceso_ = std::make_unique<AccessControl>(this);
  return *acceso_;
}

std::string wnPrincipalList::SummaryListPath() const { return CiasFolder() + TmpFileUnique; }

bool wnPrincipalList::ReserveListFile() {
  std::string cias = CiasFolder();
  // Never inside a base folder that the configuration did not name whole.
  if (ModOstrevo::FolderNamedWhole(ModOstrevo::BaseFolder)) Adds::Disk_CrearRutaDirectorios(cias);
  const std::string native = ospath::Native(cias);
  if (native.empty()) return false;
  // Created exclusively, so two programs starting at once never take one name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = Adds::Shared().File_RandomFileName(".lst", cias);
    const std::string path = ospath::JoinNative(native, win1252::ToUtf8(name));
    const posix_io::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    if (fd || errno != EEXIST) {
      // Known from now on by the path it was made at (or, when it could not
      // be made, where it is still written later, if it can be).
      TmpFileUnique = name;
      listFileNative_ = path;
      return static_cast<bool>(fd);
    }
  }
  return false;
}

bool wnPrincipalList::SetUpAccess() {
  AccessControl& a = Acceso();
  a.OpenUserDatabase(ModOstrevo::ProgramFolder() + "\\OstrevoUsuarios.db");
  if (a.RightsList(0).size() < 7) {
    struct {
      const char* key;
      const char* description;
    } rights[] = {
        {"carga", "Carga manual de casos"},
        {"modcasos", "Modificacion de datos de casos"},
        {"gestion", "Gestion de casos"},
        {"reportes", "Creacion de listados y reportes"},
        {"precios", "Carga y modificacion de precios"},
        {"admsistema", "Administracion de choferes, empresas, precios, etc."},
    };
    // A right is granted to the administrators only when it is new, so a
    // right that an administrator took away stays taken away.
    std::vector<std::string> added;
    for (const auto& r : rights)
      if (a.DefineRight(r.key, r.description)) added.push_back(r.key);
    for (const char* key : {"carga", "modcarga", "gestion", "reportes", "precios", "admsistema"}) {
      bool isNew = false;
      for (const auto& k : added) isNew = isNew || k == key;
      if (isNew) a.GrantGroupRight("admin", key);
    }
  }
  a.SetDefaultUser(Adds::Shared().Var_VariableGet("DefUser"));
  if (!a.Login("Pellamar", W("Ingrese su usuario y contraseña para ingresar al sistema"), true)) {
    ui::MessageBox(this, W("La clave o usuario ingresada no es correcta. La aplicación se cerrará"));
    return false;
  }
  if (!a.HasRight("reportes")) {
    ui::MessageBox(this, W("Su nivel de acceso no lo habilita para acceder a este módulo de Ostrevo"),
                   ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    return false;
  }
  cmdAsignar_->setEnabled(a.HasRight("precios"));
  std::string here;
  const bool locked = Adds::Shared().File_ContarArchivos(here, "admin.locked") > 0;
  cmdAdministrarUsuarios_->setEnabled(a.HasRight("admsistema") && !locked);
  return true;
}

bool wnPrincipalList::Start() {
  bool started = false;
  const bool ran = ui::RunWindowAction(
      this, "Iniciar Pellamar",
      [&] {
        const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
        setWindowTitle(Q("Pellamar V:" + std::to_string(v.majorVersion()) + "," +
                         std::to_string(v.minorVersion()) + ":" + std::to_string(v.microVersion())));
        ContextIDs::InitHelp(static_cast<long long>(winId()));
        Adds::Form_RemoveMenu(this, 6);
        Adds::Zentarro_AgregarAboutEnMenu(this);

        std::string root = ModOstrevo::ProgramFolder() + "\\";
        ModOstrevo::LoadConfig(root);
        listFileReserved_ = ReserveListFile();

        for (QComboBox* c :
             {findChild<QComboBox*>("TipoServicioInicial"), findChild<QComboBox*>("TipoServicioFinal")}) {
          c->clear();
          const auto& types = c->objectName() == "TipoServicioInicial" ? ModOstrevo::InitialServiceTypes
                                                                       : ModOstrevo::FinalServiceTypes;
          for (const auto& t : types) view_.Find(ui::S(c->objectName()))->AddItem(t);
        }
        ModOstrevo::ApplyPriceConcepts(view_, ModOstrevo::kGeneralPriceTable);
        cmdAdministrarUsuarios_->setEnabled(false);
        if (ModOstrevo::UserAccessEnabled && !SetUpAccess()) {
          // Every way out removes the reserved list file.
          DeleteListFile();
          unloaded_ = true;
          return;
        }
        setWindowTitle(windowTitle() + " - " +
                       Q(ModOstrevo::OperatingFirmName.empty() ? "Ostrevo" : ModOstrevo::OperatingFirmName));
        ModOstrevo::CreateDataFolders();
        FillCompanyList();
        resize(DesignedSize());
        // Placed once its size is known, so that a first start centres the
        // whole window; the work area holds all of it, frame included, wherever
        // the saved position lay.
        Adds::Form_LeePosicion(this);
        ui::KeepInsideWorkArea(this);
        show();
        seekFechaIni_->setFocus();
        FillMobileLists();
        started = true;
      },
      W("Error al iniciar: "));
  if (!ran) {
    DeleteListFile();
    unloaded_ = true;
  }
  return started;
}

void wnPrincipalList::FillCompanyList() {
  seekEmpresa_->clear();
  const auto table = AddsFileDB::FileDB_Leer(ModOstrevo::BaseFolder + "Empresas.dbs");
  if (!table) return;  // no company table: no subscribers either
  for (size_t i = 0; i < table->Rows(); ++i)
    if (!table->Text(i, 1).empty()) seekEmpresa_->addItem(Q(table->Text(i, 1)));
  for (int n = 1; n <= 10; ++n) {
    const std::string name = Adds::Shared().INI_GetString("Abonados", "Nombre " + std::to_string(n), "");
    if (!name.empty()) seekEmpresa_->addItem(Q(name));
  }
  seekEmpresa_->setCurrentIndex(-1);
}

void wnPrincipalList::FillMobileLists() {
  seekMovil_->clear();
  view::Control* movil = view_.Find("Movil");
  view::Control* chofer = view_.Find("Chofer");
  clsINI mobiles;
  mobiles.ReadIniFile(ModOstrevo::BaseFolder + "Moviles.ini");
  for (int n = 1; n <= 100; ++n) {
    std::string key = "Nombre";
    const std::string name = mobiles.ReadFrom("Movil " + std::to_string(n), key, "");
    if (!name.empty()) {
      seekMovil_->addItem(Q(name));
      if (movil) movil->AddItem(name);
    }
    pump::ProcessEvents();
  }
  const auto drivers = AddsFileDB::FileDB_Leer(ModOstrevo::BaseFolder + "Choferes.dbs");
  if (drivers) {
    for (size_t i = 0; i < drivers->Rows(); ++i) {
      const std::string& name = drivers->Text(i, 1);
      if (name.empty()) continue;
      seekMovil_->addItem(Q(name));
      if (chofer) chofer->AddItem(name);
    }
  }
  seekMovil_->setCurrentIndex(-1);
}

void wnPrincipalList::cmdAdministrarUsuarios_Click() {
  ui::RunWindowAction(this, "Administrar usuarios", [this] { Acceso().ManageUsers(); });
}

void wnPrincipalList::cmdSalir_Click() {
  if (ui::MessageBox(this, W("¿Esta seguro de querer salir de esta aplicación?"), ui::MsgButtons::YesNo,
                     ui::MsgIcon::Question, "Salir de Pellamar", ui::MsgResult::No) != ui::MsgResult::Yes)
    return;
  // The remembered name is a convenience; leaving goes on.
  ui::BestEffort("Salir de Pellamar",
                 [this] { Adds::Shared().Var_VariableSet("DefUser", Acceso().CurrentUser()); });
  Unload();
  close();
  QApplication::quit();
}

void wnPrincipalList::DeleteListFile() {
  if (!listFileNative_.empty()) ::unlink(listFileNative_.c_str());
}

void wnPrincipalList::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  // Each step goes on whatever the one before did.
  ui::BestEffort("Cerrar Pellamar", [this] { DeleteListFile(); });
  ui::BestEffort("Cerrar Pellamar", [] { ContextIDs::QuitHelp(); });
  ui::BestEffort("Cerrar Pellamar", [this] { Adds::Form_GrabaPosicion(this); });
}

void wnPrincipalList::closeEvent(QCloseEvent* e) {
  Unload();
  e->accept();
}
