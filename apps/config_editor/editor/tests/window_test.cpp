// The editor's window: its controls by name and place, the start, the
// command line that rewrites the file without a window, and the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <functional>

#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/forms/form.h"

namespace {

// Adds to EditorTest a way to run the built program as a process of its own. Most tests drive a
// wnConfigurador in this process; RunProgram serves where the exit code and the error output
// matter.
class WindowTest : public EditorTest {
 protected:
  struct Run {
    // Stays -1 when the program doesn't start, doesn't finish in time or crashes, so a test that
    // expects 0 fails in each of these cases.
    int exitCode = -1;
    std::string errors;  // the standard error output, UTF-8
  };
  // The program file copied into the scratch folder, which is then its
  // program folder, run with one argument and no display at all (the
  // rewrite needs none).
  Run RunProgram(const QString& argument) {
    // A test may run the program several times in one scratch folder, and copy_file throws when
    // its target is already there, so the copy is made only once.
    if (!std::filesystem::exists(Path("Tessardo")))
      std::filesystem::copy_file(TESSARDO_PROGRAM, Path("Tessardo"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit the platform and display of the test itself, and a rewrite
    // that needed a screen would go unnoticed.
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(v);
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(Path("Tessardo")), {argument});
    Run r;
    // False after two minutes, or when the program couldn't start. The error text is then empty,
    // so a check that it lacks "Tessardo:" proves nothing without the exit code beside it.
    if (!p.waitForFinished(120000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = p.readAllStandardError().toStdString();
    return r;
  }
};

// Left, top, width and height of a control in twips, to the pixel.
void ExpectPlace(QWidget* w, double l, double t, double wd, double h) {
  // A fatal assertion leaves only this helper, not the test that called it; the caller has to
  // check for null again before it uses the widget.
  ASSERT_NE(w, nullptr);
  SCOPED_TRACE(w->objectName().toStdString());
  // Positions are compared in twips with one pixel of tolerance, as the layout rounds to whole
  // pixels. At 15 twips per pixel, 8805 twips are 587 pixels.
  const double px = ui::TwipsPerPixelX(), py = ui::TwipsPerPixelY();
  EXPECT_NEAR(w->x() * px, l, px);
  EXPECT_NEAR(w->y() * py, t, py);
  EXPECT_NEAR(w->width() * px, wd, px);
  EXPECT_NEAR(w->height() * py, h, py);
}

TEST_F(WindowTest, EveryFrameAndControlStandsByItsNameInItsFrame) {
  wnConfigurador w;
  const double px = ui::TwipsPerPixelX(), py = ui::TwipsPerPixelY();
  EXPECT_NEAR(w.width() * px, 8805, px);
  EXPECT_NEAR(w.height() * py, 9435, py);
  EXPECT_EQ(w.windowTitle(), "Tessardo");
  EXPECT_EQ(ui::BorderStyle(&w), 1);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  // The frames tile the window with gaps of 15 twips: Frame_0 ends at 1350 and Frame_2 starts at
  // 1365; Frame_8 ends at 8745 + 690 = 9435, the window's height. A frame made taller moves every
  // row below it and the height checked above.
  struct FrameCase {
    const char* name;
    const char* caption;
    double l, t, wd, h;
  } frames[] = {{"Frame_0", "Directorios:", 0, 0, 8805, 1350},
                {"Frame_2", "Destinos Alternativos:", 0, 1365, 8805, 1605},
                {"Frame_1", "Colores:", 0, 2985, 2925, 1455},
                {"Frame_4", "Servicios Iniciales:", 2940, 2985, 2925, 1455},
                {"Frame_5", "Servicios Finales:", 5880, 2985, 2925, 1455},
                {"Frame_3", "Mensajes a Móviles:", 0, 4455, 8805, 1800},
                {"Frame_6", "Empresas y tablas de precios:", 0, 6270, 5835, 2460},
                {"Frame1", "", 5850, 6270, 2955, 2460},
                {"Frame_8", "", 0, 8745, 4755, 690},
                {"Frame_7", "", 4770, 8745, 4035, 690}};
  for (const auto& f : frames) {
    auto* g = w.findChild<QGroupBox*>(f.name);
    ExpectPlace(g, f.l, f.t, f.wd, f.h);
    if (g) {
      EXPECT_EQ(g->title(), QString::fromUtf8(f.caption)) << f.name;
    }
  }
  // Each control in its frame.
  struct ControlCase {
    const char* frame;
    std::vector<const char*> controls;
  } inFrames[] = {
      {"Frame_0",
       {"Directorios_0", "Directorios_1", "Directorios_2", "Directorios_3", "Directorios_Browse_0",
        "Directorios_Browse_1", "Directorios_Browse_2", "Directorios_Browse_3"}},
      {"Frame_2",
       {"Destinos_Check", "Destinos", "Destinos_Nombre", "Destinos_Ruta", "Destinos_Browse",
        "Destinos_Agregar", "Destinos_Modificar", "Destinos_Quitar"}},
      {"Frame_1", {"Colores", "Colores_Agregar", "Colores_Modificar", "Colores_Quitar"}},
      {"Frame_4",
       {"ServiciosIniciales", "ServiciosIniciales_Agregar", "ServiciosIniciales_Modificar",
        "ServiciosIniciales_Quitar"}},
      {"Frame_5",
       {"ServiciosFinales", "ServiciosFinales_Agregar", "ServiciosFinales_Modificar",
        "ServiciosFinales_Quitar"}},
      {"Frame_3", {"Mensajes_0", "Mensajes_1", "Mensajes_Campos"}},
      {"Frame1", {"Image1"}},
      {"Frame_8", {"General_ServerSMS", "General_AccesoUsuarios", "General_Nombre", "General_AlarmaMinutos"}},
      {"Frame_7", {"cmdRestablecer", "cmdGuardar", "cmdSalir"}}};
  for (const auto& f : inFrames) {
    auto* frame = w.findChild<QGroupBox*>(f.frame);
    ASSERT_NE(frame, nullptr) << f.frame;
    for (const char* c : f.controls) {
      auto* control = w.findChild<QWidget*>(c);
      ASSERT_NE(control, nullptr) << c;
      // The parent is checked first because geometry() is relative to it: only for a direct child
      // of the frame does the rectangle test below compare like with like.
      EXPECT_EQ(control->parentWidget(), frame) << c;
      EXPECT_TRUE(frame->rect().contains(control->geometry())) << c;
    }
  }
  // Frame(6) is left to the company list and the price tables.
  EXPECT_EQ(w.Frame[6], w.findChild<QGroupBox*>("Frame_6"));
  // The captions of the buttons and boxes.
  EXPECT_EQ(w.cmdRestablecer->text(), "&Restablecer");
  EXPECT_EQ(w.cmdGuardar->text(), "&Guardar");
  EXPECT_EQ(w.cmdSalir->text(), "&Salir");
  // The three buttons share Frame_7, as checked above, so their x values can be compared: they
  // stand in this order from left to right.
  EXPECT_LT(w.cmdRestablecer->x(), w.cmdGuardar->x());
  EXPECT_LT(w.cmdGuardar->x(), w.cmdSalir->x());
  EXPECT_EQ(w.Destinos_Check->text(), "Activos?");
  EXPECT_EQ(w.Destinos_Check->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(w.General_ServerSMS->text(), "Servidor SMS?");
  EXPECT_EQ(w.General_AccesoUsuarios->text(), "Acceso por Usuarios?");
  ExpectPlace(w.Image1, 0, 0, 2955, 2460);
  EXPECT_TRUE(w.Image1->hasScaledContents());
  EXPECT_EQ(w.Mensajes[0]->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // The labels are looked for by their text, wherever they stand; further labels in the window do
  // no harm.
  std::vector<QString> labels;
  for (auto* l : w.findChildren<QLabel*>()) labels.push_back(l->text());
  for (const char* t : {"Pendientes:", "En proceso:", "Histórico:", "SMS:", "Nombre:", "Ruta:", "Asignación:",
                        "Cancelación:", "Campos", "Nombre de Cia.:", "Alarma por casos demorados:"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), QString::fromUtf8(t)), labels.end()) << t;
}

TEST_F(WindowTest, StartShowsTheWindowWithItsVersionAndNoCloseItem) {
  wnConfigurador w;
  QString titleWhenShown;
  // Notes the title at the first Show event. Start must set the caption before it calls show(); a
  // check after Start alone would also pass if the title changed once the window was visible.
  struct Spy : QObject {
    QString* title;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && title->isEmpty()) *title = static_cast<QWidget*>(o)->windowTitle();
      // False passes the event on, so the window is shown as usual.
      return false;
    }
  } spy;
  spy.title = &titleWhenShown;
  w.installEventFilter(&spy);
  EXPECT_TRUE(w.Start(""));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(titleWhenShown, "Tessardo V:1,0:0");
  // The constructor asks for the close button, so this holds only after Start has taken it away.
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  bool closeItem = false;
  for (QAction* a : ui::SystemMenu(&w)->actions()) closeItem |= a->text().startsWith("&Cerrar");
  EXPECT_FALSE(closeItem);
  EXPECT_EQ(w.Mensajes_Campos->count(), 35);
  // No file exists here, so these are the colours the load supplies by itself; the next check
  // shows that loading alone writes none.
  EXPECT_EQ(w.Colores->count(), 12);
  EXPECT_FALSE(std::filesystem::exists(Ini()));
  // The spy and its string are declared after the window and so are destroyed before it; once
  // removed, the spy gets none of the window's last events.
  w.removeEventFilter(&spy);
}

TEST_F(WindowTest, AnyArgumentRewritesTheFileAndEndsWithoutShowingTheWindow) {
  WriteBytes(Ini(),
             "[Operador]\r\nMultiples Destinos=si\r\nServicio Inicial 1=Remolque\r\n"
             "[Abonados]\r\nNombre 1=Uno\r\n");
  wnConfigurador w;
  EXPECT_FALSE(w.Start("x"));
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.Ended());
  const std::string text = ReadBytes(Ini());
  // rfind with position 0 can match only at the start, so this means "begins with": the keys
  // already there keep their order, and only "si" becomes "SI".
  EXPECT_EQ(text.rfind("[Operador]\r\nMultiples Destinos=SI\r\nServicio Inicial 1=Remolque\r\n", 0), 0u)
      << text;
  // A section the editor has no controls for must survive the rewrite.
  EXPECT_NE(text.find("[Abonados]\r\nNombre 1=Uno\r\n"), std::string::npos);
  for (const char* key : {"Pendientes=", "Server de Paging=", "12=Violeta",
                          "Mensaje de Cancelacion=", "Minutos para Alarma por demorados=60",
                          "Servidor de Envio=NO", "[Empresa Cliente]"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
}

TEST_F(WindowTest, TheArgumentRewriteShowsNoBoxWhenTheCompanyFileCannotBeRead) {
  // A folder in the file's place cannot be read as one.  The window tells
  // the user; the rewrite without a window must not wait on a box.
  std::filesystem::create_directory(Path("Empresas.dbs"));
  {
    // Takes the place of the user for the boxes and records them; the inner block ends it, and the
    // first window, before the silent run begins.
    ui::MessageScript boxes;
    wnConfigurador w;
    ASSERT_TRUE(w.Start(""));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Tessardo");
    EXPECT_NE(boxes.shown()[0].text.find("Empresas.dbs"), std::string::npos);
  }
  ui::MessageScript boxes;
  wnConfigurador w;
  EXPECT_FALSE(w.Start("x"));
  EXPECT_TRUE(boxes.shown().empty());
  // An unread company file doesn't make LoadAll fail, so Start still goes on to SaveConfig and
  // cmdSalir_Click, and the INI file is written.
  EXPECT_TRUE(w.Ended());
  EXPECT_NE(ReadBytes(Ini()).find("Minutos para Alarma por demorados=60"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(Path("Empresas.dbs")));
}

TEST_F(WindowTest, TheProgramWithAnArgumentRewritesTheFileInItsOwnFolder) {
  WriteBytes(Ini(), "[Colores]\r\n1=Rojo\r\n");
  const Run run = RunProgram("actualizar");
  EXPECT_EQ(run.exitCode, 0);
  // Tell puts this prefix before each message of a silent run; other output, such as Qt's own
  // warnings, doesn't count.
  EXPECT_EQ(run.errors.find("Tessardo:"), std::string::npos) << run.errors;
  const std::string text = ReadBytes(Ini());
  // A list with one colour stays as it is: the next section follows "1=Rojo" directly, with no
  // default colours filled in.
  EXPECT_EQ(
      text.rfind(
          "[Colores]\r\n1=Rojo\r\n\r\n[Directorios]\r\nPendientes=" + folder_ + "\\Eventos\\Nuevos\\\r\n", 0),
      0u)
      << text;
  EXPECT_NE(text.find("[Empresa Cliente]\r\nNombre=\r\n"), std::string::npos);
}

TEST_F(WindowTest, TheProgramsRewriteEndsWithAnErrorWhenAFileWasNotWritten) {
  // Bytes of no INI form at all, NUL and lone line ends included.
  std::string noise;
  // A fixed seed gives the same bytes in every run, so a failure can be repeated; the unsigned
  // product wraps around by definition.
  unsigned state = 12345;
  for (int i = 0; i < 4000; ++i) {
    state = state * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(state >> 16));
  }
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool fails;
    const char* told;      // on the error output, when it fails
    std::string inTheWay;  // the file that could not be read, left as it is
  } cases[] = {
      {"Travesol.ini is a folder", [&] { std::filesystem::create_directory(Ini()); }, true,
       "No se pudo grabar la configuración en ", Ini()},
      {"Travesol.ini cannot be read", [&] { std::filesystem::create_symlink("Travesol.ini", Ini()); }, true,
       "No se pudo grabar la configuración en ", Ini()},
      {"Empresas.dbs is a folder", [&] { std::filesystem::create_directory(Path("Empresas.dbs")); }, true,
       "No se pudo leer el archivo de empresas ", Path("Empresas.dbs")},
      {"empty Travesol.ini", [&] { WriteBytes(Ini(), ""); }, false, "", ""},
      {"truncated Travesol.ini", [&] { WriteBytes(Ini(), "[Operador]\r\nServicio Inicial 1=Rem"); }, false,
       "", ""},
      {"Travesol.ini of random bytes", [&] { WriteBytes(Ini(), noise); }, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a folder, a file or the link itself, and accepts a missing path, so no
    // case sees what the one before it left.
    for (const std::string& f : {Ini(), Path("Empresas.dbs")}) std::filesystem::remove_all(f);
    c.prepare();
    const Run run = RunProgram("x");
    if (c.fails) {
      EXPECT_NE(run.exitCode, 0);
      // A crash or a timeout also gives a nonzero code; the message shows that the program itself
      // noticed the failure.
      EXPECT_NE(run.errors.find(std::string("Tessardo: ") + c.told), std::string::npos) << run.errors;
      // symlink_status looks at the entry itself. The link that points to itself can't be
      // followed, so status() would report an error instead of a type.
      EXPECT_NE(std::filesystem::symlink_status(c.inTheWay).type(), std::filesystem::file_type::regular);
    } else {
      EXPECT_EQ(run.exitCode, 0) << run.errors;
      EXPECT_EQ(run.errors.find("Tessardo:"), std::string::npos) << run.errors;
      EXPECT_NE(ReadBytes(Ini()).find("Minutos para Alarma por demorados=60"), std::string::npos);
      // The company file was removed before the case, so the program has created it with this
      // content.
      EXPECT_EQ(ReadBytes(Path("Empresas.dbs")), "000\xF4Particular\xF4\xF5");
    }
  }
}

TEST_F(WindowTest, SalirEndsWithoutSavingAnythingAndCloseSavesThePosition) {
  WriteBytes(Ini(), "[Colores]\r\n1=Rojo\r\n");
  auto settings = ui::UserSettings("Zentarro");
  // Keys left by earlier runs would spoil the checks for an empty and a filled store below.
  settings->clear();
  {
    wnConfigurador w;
    ASSERT_TRUE(w.Start(""));
    // An unsaved change, so that a save on leaving would show in the file.
    w.General_Nombre->setText("Cambiado");
    // Sets ended_, which makes SavePosition return at once from then on, even if the application
    // quits later.
    w.cmdSalir->click();
    EXPECT_TRUE(w.Ended());
    EXPECT_FALSE(w.isVisible());
  }
  EXPECT_EQ(ReadBytes(Ini()), "[Colores]\r\n1=Rojo\r\n");
  settings->sync();
  EXPECT_TRUE(settings->allKeys().isEmpty());
  {
    wnConfigurador w;
    ASSERT_TRUE(w.Start(""));
    w.move(40, 50);
    // Goes through closeEvent to SavePosition, which stores the position but not the
    // configuration.
    w.close();  // closed by the program or the session, not by the user
  }
  settings->sync();
  EXPECT_FALSE(settings->allKeys().isEmpty());
  EXPECT_EQ(ReadBytes(Ini()), "[Colores]\r\n1=Rojo\r\n");
}

}  // namespace
