/*
 * Checks what ModOstrevo::ShowService writes on a window, using a recording window that keeps each
 * control's state and a log of the writes in order. Most tests build a record, turn it into a line
 * with ServiceToLine and show that line; one reads the service from a file instead. The controls
 * are filled before each test and the hide flags, which are global, are put back to false. Several
 * shows in one test work on the same window, so list items and log entries from an earlier show
 * are still there for the later checks.
 */
#include "suite_data/service_view.h"

#include <gtest/gtest.h>

#include "core/base/win1252.h"
#include "suite_data/service_line.h"
#include "suite_data/tests/recording_window.h"
#include "suite_data/tests/suite_test_support.h"

using view::ControlKind;

namespace {

// Each of these is added with the default control kind, a plain text box. Lists, labels and the
// indexed option buttons have rules of their own and are added separately below.
const char* kTextBoxes[] = {"Empresa",
                            "Telefono",
                            "Denunciante",
                            "Vehiculo",
                            "Color",
                            "Patente",
                            "Titular",
                            "Ubicacion",
                            "Localidad",
                            "Desperfecto",
                            "Destino",
                            "CodAutorizacion",
                            "HoraInicio",
                            "HoraAsignadoMovil",
                            "HoraLlegada",
                            "HoraLlegadaDiferencia",
                            "HoraFinalizado",
                            "HoraFinalizadoDiferencia",
                            "Historico",
                            "Observaciones",
                            "Demora",
                            "OdometroInicial",
                            "OdometroLlegada",
                            "OdometroLlegadaDiferencia",
                            "OdometroFinal",
                            "OdometroFinalDiferencia",
                            "NombreCargo",
                            "NombreAsigno",
                            "NombreFinalizo",
                            "NombreCerro",
                            "PrecioMovidaUrbana",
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

// The administration window's controls (it has no IDOrigen or IDDestino).
void AddAdministrationControls(RecordingWindow& w) {
  for (const char* name : kTextBoxes) w.Add(name);
  w.Add("FrameEvento", ControlKind::Label);
  w.Add("cmdAsignar", ControlKind::Label);
  w.Add("OpcionMovidaUrbana", ControlKind::OptionButton, 0);
  w.Add("OpcionMovidaUrbana", ControlKind::OptionButton, 1);
  w.Add("ListaComentarios", ControlKind::FixedList);
  for (const char* name : {"TipoServicioInicial", "TipoServicioFinal", "Movil", "Chofer"})
    w.Add(name, ControlKind::FixedList);
  // What the lists lack matters as much as what they hold: TipoServicioFinal has no plain
  // "Remolque" and Chofer has only CH-01, so the tests can see how a value outside the list is
  // handled.
  for (const char* t : {"Traslado", "Asistencia"}) w.At("TipoServicioInicial").items_.push_back(t);
  for (const char* t : {"Puesta en Marcha", "Remolque en Zona"})
    w.At("TipoServicioFinal").items_.push_back(t);
  for (const char* t : {"M-01", "M-07"}) w.At("Movil").items_.push_back(t);
  w.At("Chofer").items_.push_back("CH-01");
  // Localidad is expected to take this colour whenever the history does not mark the service with
  // "(P)", so it must differ from the 255 used for marked ones.
  w.At("Titular").colour_ = 0xE0E0E0;
}

class ServiceViewTest : public SuiteFolderTest {
 protected:
  void SetUp() override {
    SuiteFolderTest::SetUp();
    AddAdministrationControls(w);
    // CommentsList turns both flags on, and they outlive the fixture; without this reset the
    // result of a test would depend on which ran before it.
    ModOstrevo::HideReadField = false;
    ModOstrevo::HideOdometerField = false;
  }
  // Shows a record given as a line.
  void Show(ServiceRecord r, RecordingWindow& window) {
    // ShowService empties the line it is given, so each show builds a fresh one and the caller's
    // record can be shown again.
    std::string line = ModOstrevo::ServiceToLine(r);
    ModOstrevo::ShowService(window, "", true, std::nullopt, &line);
  }
  void Show(const ServiceRecord& r) { Show(r, w); }
  std::string Text(const std::string& name) { return w.At(name).text_; }

  RecordingWindow w;
};

// Expected dates are built with the machine's own separator, so the tests hold under whatever
// regional settings they run.
std::string Sep() { return AddsCore::Win_LocaleDateSeparator(); }

}  // namespace

// One complete line shown on the full window. The name "ignored" plays no part, because the line
// supplies the whole service.
TEST_F(ServiceViewTest, ShowsARealServiceInEveryControl) {
  std::string line = Fixture("line_current.txt");
  ModOstrevo::ShowService(w, "ignored", true, std::nullopt, &line);
  EXPECT_TRUE(line.empty());
  // The difference boxes are computed from their neighbours: arrival 10:50 less start 10:30 gives
  // 00:20, and finish 11:30 less arrival gives 00:40. The odometer goes the same way: 1040 - 1000
  // = 40, then 1100 - 1040 = 60.
  struct Expect {
    const char* control;
    std::string text;
  } expected[] = {
      {"FrameEvento", "Servicio: 20111225007"},
      {"Empresa", "Aseguradora Norte"},
      {"Denunciante", W("Marta Ibáñez")},
      {"Patente", "1234-BCD"},
      {"Localidad", "Valdemoro"},
      {"Destino", "Taller Ruiz|Av. del Puerto 12"},
      {"CodAutorizacion", "AUT-55821"},
      {"TipoServicioInicial", "Asistencia"},
      {"HoraInicio", "25" + Sep() + "12 10:30"},
      {"Movil", "M-07"},
      {"Chofer", "CH-07"},
      {"HoraAsignadoMovil", "10:40"},
      {"HoraLlegada", "10:50"},
      {"HoraLlegadaDiferencia", "00:20"},
      {"HoraFinalizado", "11:30"},
      {"HoraFinalizadoDiferencia", "00:40"},
      {"TipoServicioFinal", "Remolque en Zona"},
      {"Historico", W("(P) Llamada 10:32\r\nMóvil asignado 10:40")},
      {"Demora", "00:15"},
      {"OdometroInicial", "1000"},
      {"OdometroLlegada", "1040"},
      {"OdometroLlegadaDiferencia", "40"},
      {"OdometroFinal", "1100"},
      {"OdometroFinalDiferencia", "60"},
      {"NombreCargo", "operador1"},
      {"NombreCerro", "admin"},
      {"cmdAsignar", "Re&asignar"},
      {"PrecioMovidaUrbana", Dec("45", "50")},
      {"PrecioKmAdicional", Dec("00", "85")},
      {"HsAdicionalDemora", Dec("01", "00")},
      {"HsRescate", Dec("00", "00")},
      {"PrecioTotal", Dec("76", "90")},
  };
  for (const auto& e : expected) EXPECT_EQ(Text(e.control), e.text) << e.control;
  // The tag carries the pending argument, passed here as true; the test that reads from a file
  // passes false and expects "False".
  EXPECT_EQ(w.At("FrameEvento").tag_, "True");
  EXPECT_EQ(w.At("Patente").tag_, "1234-BCD");
  EXPECT_EQ(w.At("CodAutorizacion").tag_, "");
  EXPECT_EQ(w.At("Localidad").colour_, 255u);  // the history begins "(P)"
  EXPECT_EQ(w.At("OpcionMovidaUrbana", 1).text_, "1");
  EXPECT_EQ(w.At("Historico").caret_, Text("Historico").size());
  EXPECT_EQ(w.At("Observaciones").caret_, Text("Observaciones").size());
  // The box shows only day, month, hour and minute, so the tooltip is where the year and seconds
  // can be read. Its day and month order follows the regional date format.
  bool monthFirst = AddsCore::Win_LocaleDateFormat() == "mm/dd/yyyy";
  EXPECT_EQ(w.At("HoraInicio").tip_, monthFirst ? "12/25/2011 10:30:00" : "25/12/2011 10:30:00");
  EXPECT_EQ(w.At("Empresa").tip_, "Aseguradora Norte");
  EXPECT_EQ(w.At("Chofer").tip_, "CH-07");
  EXPECT_EQ(w.At("TipoServicioFinal").tip_, "");
  EXPECT_EQ(w.At("PrecioTotal").tip_, "");

  // The writes come in the binding's order, the tooltips last.
  std::vector<std::string> first(w.log.begin(), w.log.begin() + 4);
  EXPECT_EQ(first, (std::vector<std::string>{"FrameEvento.Text=Servicio: 20111225007", "FrameEvento.Tag=True",
                                             "Empresa.Text=Aseguradora Norte", "Telefono.Text=600123456"}));
  // Gives the position of the first log entry equal to the text, or the log's size when there is
  // none.
  auto at = [&](const std::string& entry) {
    return std::find(w.log.begin(), w.log.end(), entry) - w.log.begin();
  };
  // The option is checked first, then its click operation runs, and the price is written after
  // that. The record's own price therefore stands even if the click operation fills in another
  // one.
  EXPECT_LT(at("OpcionMovidaUrbana(1).Checked=1"), at("Run.OpcionMovidaUrbana_Click=1"));
  EXPECT_LT(at("Run.OpcionMovidaUrbana_Click=1"), at("PrecioMovidaUrbana.Text=" + Dec("45", "50")));
  EXPECT_EQ(w.log.back(), "Observaciones.ToolTip=" + Text("Observaciones"));
}

// A value missing from a fixed list is appended with a leading "*" and selected; a value the list
// already has is selected without the mark.
TEST_F(ServiceViewTest, ListRuleWithMark) {
  ServiceRecord r;
  r.TipoServicioFinal = "Remolque";
  Show(r);
  EXPECT_EQ(Text("TipoServicioFinal"), "*Remolque");
  EXPECT_EQ(w.At("TipoServicioFinal").items_.back(), "*Remolque");
  size_t items = w.At("TipoServicioFinal").items_.size();
  // The second show must find the "*Remolque" left by the first one, or the list would grow each
  // time the service is shown.
  Show(r);
  EXPECT_EQ(w.At("TipoServicioFinal").items_.size(), items);
  EXPECT_EQ(Text("TipoServicioFinal"), "*Remolque");
  r.TipoServicioFinal = "Puesta en Marcha";
  Show(r);
  EXPECT_EQ(Text("TipoServicioFinal"), "Puesta en Marcha");
  // Spaces alone count as no value: the selection is cleared and nothing is appended.
  r.TipoServicioFinal = "  ";
  Show(r);
  EXPECT_EQ(w.At("TipoServicioFinal").selected_, -1);
  EXPECT_EQ(w.At("TipoServicioFinal").items_.size(), items);

  // A text box takes the value as it stands.
  RecordingWindow plain;
  plain.Add("TipoServicioFinal");
  r.TipoServicioFinal = "Remolque";
  Show(r, plain);
  EXPECT_EQ(plain.At("TipoServicioFinal").text_, "Remolque");
}

// The driver comes from the "Chofer:" line of the observations, with the spaces around it trimmed.
// An unknown driver joins the list without the "*" used for service types, and no such line leaves
// nothing selected.
TEST_F(ServiceViewTest, DriverRule) {
  ServiceRecord r;
  r.Observaciones = "Chofer:  CH-09 \r\n";
  Show(r);
  EXPECT_EQ(Text("Chofer"), "CH-09");
  EXPECT_EQ(w.At("Chofer").items_, (std::vector<std::string>{"CH-01", "CH-09"}));
  r.Observaciones = "Chofer: CH-01\r\n";
  Show(r);
  EXPECT_EQ(w.At("Chofer").items_.size(), 2u);
  r.Observaciones = "";
  Show(r);
  EXPECT_EQ(w.At("Chofer").selected_, -1);
}

TEST_F(ServiceViewTest, TimesAndSpans) {
  // An arrival earlier than the start is moved on by one day: 23:50 to 00:20 becomes 00:30. Only
  // one day is added, so with no arrival the span stays negative: the start lies 981658:30 after
  // the zero date, and less 24 hours that gives -981634:30. Seconds are dropped before
  // subtracting, so 10:30:59 to 10:31:00 counts as a minute, and hours run past 24, as in 26:00.
  struct Case {
    DateTime start, arrival;
    std::string startText, span;
  } cases[] = {
      {At(2011, 12, 25, 23, 50), At(2011, 12, 25, 0, 20), "25" + Sep() + "12 23:50", "00:30"},
      {DateTime(), DateTime(), "30" + Sep() + "12 00:00", "00:00"},
      {At(2011, 12, 25, 10, 30, 59), At(2011, 12, 25, 10, 31, 0), "25" + Sep() + "12 10:30", "00:01"},
      {At(2011, 12, 25, 10, 0), At(2011, 12, 26, 12, 0), "25" + Sep() + "12 10:00", "26:00"},
      {DateTime(10.5 / 24), DateTime(), "30" + Sep() + "12 10:30", "13:30"},
      // A start and no arrival: the span back to the zero date, with its minus.
      {At(2011, 12, 25, 10, 30), DateTime(), "25" + Sep() + "12 10:30", "-981634:30"},
  };
  for (const auto& c : cases) {
    ServiceRecord r;
    r.HoraInicio = c.start;
    r.HoraLlegada = c.arrival;
    Show(r);
    EXPECT_EQ(Text("HoraInicio"), c.startText);
    EXPECT_EQ(Text("HoraLlegadaDiferencia"), c.span) << c.startText;
  }
}

TEST_F(ServiceViewTest, CommentsList) {
  ServiceRecord r;
  r.Observaciones = "Llamo el cliente\r\nDemora: 15\r\nLeido: SI\r\nOdometro.Inicial: 100\r\n";
  // The flags hide the "Odometro" and "Leido" lines from the list only; the odometer box below
  // still gets its 100.
  ModOstrevo::HideOdometerField = true;
  ModOstrevo::HideReadField = true;
  Show(r);
  // A reference, so the checks after the second show see the list as refilled, with nothing left
  // from the first.
  const RecordingControl& list = w.At("ListaComentarios");
  EXPECT_EQ(list.items_, (std::vector<std::string>{"Llamo el cliente", "Demora: 15"}));
  EXPECT_EQ(list.selected_, 0);
  EXPECT_EQ(Text("OdometroInicial"), "100");

  ModOstrevo::HideOdometerField = false;
  ModOstrevo::HideReadField = false;
  r.Observaciones = "Demora: 15\r\n";
  Show(r);
  EXPECT_EQ(list.items_, std::vector<std::string>{"Demora: 15"});
  EXPECT_EQ(list.selected_, 0);

  // A window with just two controls: a show has to work when the window lacks the others.
  RecordingWindow w2;
  w2.Add("Observaciones");
  w2.Add("ListaComentarios", ControlKind::FixedList);
  // Tabs separate the fields, so the leading run leaves the earlier ones empty and puts the text
  // in the observations. Each "/&&/" becomes a line end.
  std::string line =
      "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tuno/&&/Demora: 15/&&/dos/&&/Demora: 3/&&/fin\t";
  ModOstrevo::ShowService(w2, "", false, std::nullopt, &line);
  EXPECT_EQ(w2.At("Observaciones").text_, "uno\r\nDemora: 15\r\ndos\r\nDemora: 3\r\nfin");
  EXPECT_EQ(w2.At("ListaComentarios").items_,
            (std::vector<std::string>{"uno", "Demora: 15", "dos", "Demora: 3"}));  // "fin" has no line end
  // The list ends with a "Demora" line and the item before it is selected, index 2 of four, as
  // index 0 was of two above.
  EXPECT_EQ(w2.At("ListaComentarios").selected_, 2);
}

TEST_F(ServiceViewTest, PlateInSearchWindowsAndLocalidadColour) {
  ServiceRecord r;
  r.Patente = "ABC123-2";
  // Without its closing bracket this is not the "(P)" mark, so Localidad keeps to the colour of
  // Titular.
  r.Historico = "(P";
  for (const char* name : {"wnSeek", "wnPrincipal", "wnPrincipalList", "wnseek"}) {
    RecordingWindow win(name);
    AddAdministrationControls(win);
    Show(r, win);
    // The window name must match whole and in case: "wnPrincipalList" and "wnseek" show the full
    // plate. The tag holds the full plate in every window, so the cut part is not lost.
    bool cut = std::string(name) == "wnSeek" || std::string(name) == "wnPrincipal";
    EXPECT_EQ(win.At("Patente").text_, cut ? "ABC123" : "ABC123-2") << name;
    EXPECT_EQ(win.At("Patente").tag_, "ABC123-2") << name;
    EXPECT_EQ(win.At("Localidad").colour_, 0xE0E0E0u) << name;
  }
  // The record has the mark but the window has no Historico control, and Localidad then takes the
  // colour of Titular.
  RecordingWindow noHistory;
  noHistory.Add("Localidad");
  noHistory.Add("Titular").colour_ = 0x123456;
  r.Historico = "(P) prioridad";
  Show(r, noHistory);
  EXPECT_EQ(noHistory.At("Localidad").colour_, 0x123456u);
}

// An empty FinalRadioCobertura checks neither option and runs no click operation. "0" is a real
// choice: it checks option 0, runs the operation with 0 and turns the button into "Re&asignar".
TEST_F(ServiceViewTest, UrbanMoveOptionAndPrices) {
  ServiceRecord r;
  w.operations["OpcionMovidaUrbana_Click"] = 1;
  Show(r);
  EXPECT_EQ(w.At("OpcionMovidaUrbana", 0).text_, "0");
  EXPECT_EQ(w.At("OpcionMovidaUrbana", 1).text_, "0");
  EXPECT_EQ(Text("cmdAsignar"), "&Asignar");
  EXPECT_TRUE(w.LogOf("Run").empty());
  r.FinalRadioCobertura = "0";
  Show(r);
  EXPECT_EQ(w.At("OpcionMovidaUrbana", 0).text_, "1");
  EXPECT_NE(std::find(w.log.begin(), w.log.end(), "Run.OpcionMovidaUrbana_Click=0"), w.log.end());
  EXPECT_EQ(Text("cmdAsignar"), "Re&asignar");
  EXPECT_EQ(w.At("cmdAsignar").enabled_, true);

  // Comma and point both serve as the decimal mark. A number gets two rounded decimals and at
  // least two whole digits, so "5" becomes 05 and 00, and "12,345" becomes 12 and 35. Text that
  // does not read as a number, such as "1.234,5" with both marks, comes back unchanged.
  struct Money {
    std::string text, shown;
  } money[] = {
      {"5", Dec("05", "00")},
      {"12,345", Dec("12", "35")},
      {"12.344", Dec("12", "34")},
      {"-0,5", Dec("-00", "50")},
      {"1234", Dec("1234", "00")},
      {"abc", "abc"},
      {"", ""},
      {"1.234,5", "1.234,5"},
      {"00.00", Dec("00", "00")},
  };
  for (const auto& m : money) EXPECT_EQ(ModOstrevo::MoneyText(m.text), m.shown) << m.text;
}

TEST_F(ServiceViewTest, FromTheServiceFile) {
  Write(Path("Eventos/Nuevos/s1.tti"), Fixture("service_ini.tti"));
  bool pending = false;
  // The folder has no final "\" and the name no extension; the path expected in the
  // CodAutorizacion tag has both. When a service comes from a line, that tag is empty.
  std::string folder = root_ + "Eventos\\Nuevos";
  ModOstrevo::ShowService(w, "s1", pending, folder);
  EXPECT_FALSE(pending);
  EXPECT_EQ(w.At("FrameEvento").tag_, "False");
  EXPECT_EQ(w.At("CodAutorizacion").tag_, root_ + "Eventos\\Nuevos\\s1.tti");
  EXPECT_EQ(Text("Localidad"), "Valdemoro|Norte");
  EXPECT_EQ(Text("PrecioKmAdicionalCamino"), Dec("00", "00"));
  EXPECT_EQ(Text("PrecioTotal"), Dec("76", "90"));
  EXPECT_EQ(Text("HoraLlegada"), "10:50");
}

TEST_F(ServiceViewTest, OdometerDifferences) {
  ServiceRecord r;
  // Arrival less initial is 4294967295, too large for a signed 32-bit number, so that box is not
  // written. Final less arrival is -2147483647, which fits, and is still shown: one difference
  // failing does not stop the next.
  r.Observaciones = "Odometro.Inicial: -2147483648\r\nOdometro.Llegada: 2147483647\r\nOdometro.Final: 0\r\n";
  Show(r);
  EXPECT_EQ(Text("OdometroLlegadaDiferencia"), "");  // does not fit: left unwritten
  EXPECT_EQ(Text("OdometroFinalDiferencia"), "-2147483647");
}
