// The Tab chain of Pellamar's main window with real Tab presses sent
// through the X server, on a screen of 1366x768, without a window manager
// and under openbox, with a service shown and while it is edited: every box
// that can be edited is on the chain, in the order the window reads (the
// search row, the list, the prices, the service's columns from top to
// bottom, the buttons), Tab never stays in a box, and every control that
// takes the focus looks different on the screen from the moment before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/reports_admin/wn_principal_list.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"
#include "ui_helpers/base/ui_text.h"
#include "x_input.h"

namespace {

using namespace x_input;
using testing_support::WaitFor;

// The controls from the search row to the end of the list and prices.
const std::vector<std::string> kTop = {"SeekFechaIni",    "SeekFechaFin",      "SeekEmpresa",
                                       "SeekPatente",     "SeekMovil",         "Opt_PrecioAsignado",
                                       "cmdBuscar",       "cmdLimpiar",        "ListPreServicio",
                                       "cmdBuscarDentro", "OpcionMovidaUrbana"};
const std::vector<std::string> kPrices = {"PrecioMovidaUrbana",
                                          "KmsAdicionales",
                                          "PrecioKmAdicional",
                                          "KmsAdicionalesCamino",
                                          "PrecioKmAdicionalCamino",
                                          "PrecioPeajes",
                                          "HsAdicionalDemora",
                                          "PrecioHAdicionalDemora",
                                          "HsRescate",
                                          "PrecioHRescate",
                                          "PrecioTotal"};
// The service's first two columns, then the names of the third.
const std::vector<std::string> kServiceStart = {
    "Empresa",     "Telefono",  "Denunciante", "Pasador",      "CodAutorizacion", "Patente",
    "Color",       "Titular",   "Vehiculo",    "Ubicacion",    "Localidad",       "Destino",
    "Desperfecto", "Historico", "NombreCargo", "NombreAsigno", "NombreCerro",     "NombreFinalizo"};
const std::vector<std::string> kLists = {"TipoServicioInicial", "TipoServicioFinal", "Movil", "Chofer"};
const std::vector<std::string> kServiceEnd = {"HoraInicio",       "HoraAsignadoMovil",
                                              "HoraLlegada",      "HoraLlegadaDiferencia",
                                              "HoraFinalizado",   "HoraFinalizadoDiferencia",
                                              "Demora",           "OdometroInicial",
                                              "OdometroLlegada",  "OdometroLlegadaDiferencia",
                                              "OdometroFinal",    "OdometroFinalDiferencia",
                                              "ListaComentarios", "cmdCambia"};
const std::vector<std::string> kButtons = {"cmdDisketteCia", "cmdSalir"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class TabChainTest : public MainWindowOnX {
 protected:
  void WriteSuite() override {
    // Every price concept: the price group shows all its boxes.
    std::ofstream(Path("GenPrecios.def"), std::ios::binary)
        << "[Valido]\r\nMovida Urbana=1\r\nKms. Adicionales=1\r\nKms. Adicionales Camino=1\r\nPeajes=1\r\n"
           "Adicional Demora=1\r\nHoras Rescate=1\r\n";
    std::ofstream(Path("Moviles.ini"), std::ios::binary) << "[Movil 1]\r\nNombre=Grua 01\r\n";
    const std::string day = Path("Eventos/Historico/2024-01/31/");
    std::filesystem::create_directories(day);
    std::ofstream(day + "A.tti", std::ios::binary)
        << "[Cliente]\r\nNombre=Torvesa\r\n[Vehiculo]\r\nPatente=XYZ987\r\n[Servicio]\r\n"
           "Numero=20240131002\r\nDesperfecto=No arranca\r\n[Evento]\r\nMovil Asignado=Grua 01\r\n"
           "[Finalizado]\r\nComentario=Demora: 0/&&/\r\n";
  }
  void SetUp() override {
    MainWindowOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Activate();
  }

  void ShowTheService() {
    window_->cmdBuscar_Click();
    auto* list = window_->findChild<QListWidget*>("ListPreServicio");
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
  }

  // Presses Tab from the first date once round the whole chain: the names
  // of the controls that took the focus, and the faults seen on the way
  // (a control that showed nothing of its focus, a box that kept the Tab).
  std::vector<std::string> TabRound(size_t stops, std::string& faults) {
    auto* first = window_->findChild<QDateEdit*>("SeekFechaIni");
    first->setFocus();
    EXPECT_TRUE(WaitFor([&] { return first->hasFocus(); }));
    Serve(200);
    std::vector<std::string> names;
    for (size_t i = 0; i < stops; ++i) {
      QWidget* before = QApplication::focusWidget();
      const QImage screen = OnScreen(QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size()));
      Key("Tab");
      if (!WaitFor([&] { return QApplication::focusWidget() != before && QApplication::focusWidget(); },
                   5000)) {
        faults += "Tab stayed in " + ui::S(before ? before->objectName() : "(none)") + "\n";
        break;
      }
      QWidget* now = QApplication::focusWidget();
      // An open list of a box stands for the box.
      for (QWidget* w = now; w; w = w->parentWidget())
        if (auto* box = qobject_cast<QComboBox*>(w)) now = box;
      names.push_back(ui::S(now->objectName()));
      // The focus shows: the control's pixels change from what they were.
      const QRect at = ScreenRect(now);
      const QImage was = screen.copy(at);
      if (!WaitFor([&] { return OnScreen(at) != was; }, 3000)) faults += names.back() + " shows no focus\n";
    }
    return names;
  }
};

// At start (empty lists) and with a service shown, the same stops.
TEST_P(TabChainTest, EveryStopInReadingOrderAndMarked) {
  const std::vector<std::string> chain =
      Join({kTop, kPrices, {"cmdAsignar"}, kServiceStart, kServiceEnd, {"cmdModificarServicio"}, kButtons});
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "a service shown" : "at start");
    if (shown) ShowTheService();
    std::string faults;
    const std::vector<std::string> names = TabRound(chain.size() + 1, faults);
    EXPECT_EQ(names, Join({{chain.begin() + 1, chain.end()}, {chain.front(), chain[1]}}));
    EXPECT_EQ(faults, "");
  }
}

// While the service is edited its lists join the chain and the prices
// leave it; Tab leaves the multi-line boxes as it leaves the others, and
// what they hold stays as it was.
TEST_P(TabChainTest, EditedServiceTheEditableBoxesInReadingOrderAndMarked) {
  ShowTheService();
  window_->findChild<QPushButton*>("cmdModificarServicio")->click();
  ASSERT_EQ(ui::S(window_->findChild<QPushButton*>("cmdModificarServicio")->text()), "&Cancelar");
  auto* fault = window_->findChild<QPlainTextEdit*>("Desperfecto");
  ASSERT_FALSE(fault->isReadOnly());
  const QString faultText = fault->toPlainText();
  const std::vector<std::string> chain = Join({kTop,
                                               {"cmdAsignar"},
                                               kServiceStart,
                                               kLists,
                                               kServiceEnd,
                                               {"cmdGrabar", "cmdModificarServicio"},
                                               kButtons});
  std::string faults;
  const std::vector<std::string> names = TabRound(chain.size() + 1, faults);
  EXPECT_EQ(names, Join({{chain.begin() + 1, chain.end()}, {chain.front(), chain[1]}}));
  EXPECT_EQ(faults, "");
  EXPECT_EQ(fault->toPlainText(), faultText);
  EXPECT_FALSE(window_->findChild<QPlainTextEdit*>("Historico")->toPlainText().contains('\t'));
}

INSTANTIATE_TEST_SUITE_P(Desktop, TabChainTest, ::testing::Values(false, true), testing_support::DesktopName);

}  // namespace
