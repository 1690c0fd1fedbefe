// The controls of wnConfigurador at their places, in twips, converted to
// pixels through the screen's dots per inch.
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "apps/config_editor/editor/wn_configurador.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"

using ui::Q;

namespace {

// The window's rows of frames, in twips.  Each row starts below the one
// above it, and each frame leaves room under its last control for its
// border: the messages' row tall enough for several placeholders, the
// prices' for all six rows.  The folders and the destinations each take
// a row of the window's width, so that a folder path shows whole in its
// box and a destination's name and path in the list.
constexpr double kClientWidth = 8805;
constexpr double kFoldersHeight = 1350;
constexpr double kDestinationsTop = kFoldersHeight + 15, kDestinationsHeight = 1605;
constexpr double kListsTop = kDestinationsTop + kDestinationsHeight + 15, kListsHeight = 1455;
constexpr double kMessagesTop = kListsTop + kListsHeight + 15, kMessagesHeight = 1800;
constexpr double kPricesTop = kMessagesTop + kMessagesHeight + 15, kPricesHeight = 2460;
constexpr double kGeneralTop = kPricesTop + kPricesHeight + 15, kGeneralHeight = 690;
// The price frame is wider than the picture's to hold the rows' captions.
constexpr double kPricesWidth = 5835;

void Place(QWidget* w, double left, double top, double width, double height) {
  ui::SetFormLeft(w, left);
  ui::SetFormTop(w, top);
  ui::SetFormWidth(w, width);
  ui::SetFormHeight(w, height);
}

template <class T>
T* Make(QWidget* parent, const QString& name, double l, double t, double w, double h) {
  auto* c = new T(parent);
  c->setObjectName(name);
  Place(c, l, t, w, h);
  return c;
}

QString Indexed(const char* name, int index) {
  return QString::fromLatin1(name) + '_' + QString::number(index);
}

QLabel* Label(QWidget* parent, const char* text, double l, double t, double w, double h) {
  auto* label = Make<QLabel>(parent, QString(), l, t, w, h);
  label->setText(Q(W(text)));
  return label;
}

QPushButton* Button(QWidget* parent, const QString& name, const char* text, double l, double t, double w,
                    double h) {
  auto* b = Make<QPushButton>(parent, name, l, t, w, h);
  b->setText(Q(W(text)));
  b->setAutoDefault(false);
  return b;
}

// A check box whose box stands right of its caption.
QCheckBox* RightCheck(QWidget* parent, const char* name, const char* text, double l, double t, double w,
                      double h) {
  auto* c = Make<QCheckBox>(parent, name, l, t, w, h);
  c->setText(Q(W(text)));
  c->setLayoutDirection(Qt::RightToLeft);
  return c;
}

// Any picture will do: the program's name on a road-blue ground.
QPixmap Picture() {
  QPixmap p(320, 196);
  QPainter painter(&p);
  QLinearGradient g(0, 0, 0, p.height());
  g.setColorAt(0, QColor(0x1f, 0x3c, 0x88));
  g.setColorAt(1, QColor(0x0b, 0x16, 0x33));
  painter.fillRect(p.rect(), g);
  painter.setPen(QColor(0xff, 0xd0, 0x20));
  QFont f = painter.font();
  f.setPointSize(28);
  f.setBold(true);
  painter.setFont(f);
  painter.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("Tessardo"));
  return p;
}

}  // namespace

void wnConfigurador::BuildPlainList(int frame, const char* name, const char* title, double left) {
  QGroupBox* f = Frame[frame] =
      Make<QGroupBox>(this, Indexed("Frame", frame), left, kListsTop, 2925, kListsHeight);
  f->setTitle(Q(W(title)));
  auto* list = Make<QListWidget>(f, name, 60, 210, 1905, 1185);
  const QString n = QString::fromLatin1(name);
  const char* captions[] = {"Agregar", "Modificar", "Quitar"};
  const char* suffixes[] = {"_Agregar", "_Modificar", "_Quitar"};
  QPushButton* buttons[3];
  for (int i = 0; i < 3; ++i)
    buttons[i] = Button(f, n + QString::fromLatin1(suffixes[i]), captions[i], 2010, 210 + 345 * i, 855, 315);
  if (n == QLatin1String("Colores")) {
    Colores = list;
    connect(buttons[0], &QPushButton::clicked, this, [this] { Colores_Agregar_Click(); });
    connect(buttons[1], &QPushButton::clicked, this, [this] { Colores_Modificar_Click(); });
    connect(buttons[2], &QPushButton::clicked, this, [this] { Colores_Quitar_Click(); });
  } else if (n == QLatin1String("ServiciosIniciales")) {
    ServiciosIniciales = list;
    connect(buttons[0], &QPushButton::clicked, this, [this] { ServiciosIniciales_Agregar_Click(); });
    connect(buttons[1], &QPushButton::clicked, this, [this] { ServiciosIniciales_Modificar_Click(); });
    connect(buttons[2], &QPushButton::clicked, this, [this] { ServiciosIniciales_Quitar_Click(); });
  } else {
    ServiciosFinales = list;
    connect(buttons[0], &QPushButton::clicked, this, [this] { ServiciosFinales_Agregar_Click(); });
    connect(buttons[1], &QPushButton::clicked, this, [this] { ServiciosFinales_Modificar_Click(); });
    connect(buttons[2], &QPushButton::clicked, this, [this] { ServiciosFinales_Quitar_Click(); });
  }
}

void wnConfigurador::BuildLayout() {
  // Folders.
  QGroupBox* f0 = Frame[0] = Make<QGroupBox>(this, Indexed("Frame", 0), 0, 0, kClientWidth, kFoldersHeight);
  f0->setTitle(Q(W("Directorios:")));
  const char* folderLabels[] = {"Pendientes:", "En proceso:", "Histórico:", "SMS:"};
  const double browseLeft = kClientWidth - 90 - 300;
  for (int i = 0; i < 4; ++i) {
    const double top = 210 + 270 * i;
    Label(f0, folderLabels[i], 90, top + 30, 990, 225);
    Directorios[i] = Make<QLineEdit>(f0, Indexed("Directorios", i), 1095, top, browseLeft - 15 - 1095, 255);
    Directorios_Browse[i] = Button(f0, Indexed("Directorios_Browse", i), "", browseLeft, top, 300, 255);
    Directorios_Browse[i]->setText(QStringLiteral("..."));
    connect(Directorios_Browse[i], &QPushButton::clicked, this, [this, i] { Directorios_Browse_Click(i); });
  }

  // Alternative destinations: the list as wide as a name and a folder
  // path, the name and path boxes under their labels, the path box as wide
  // as a path.
  QGroupBox* f2 = Frame[2] =
      Make<QGroupBox>(this, Indexed("Frame", 2), 0, kDestinationsTop, kClientWidth, kDestinationsHeight);
  f2->setTitle(Q(W("Destinos Alternativos:")));
  Destinos_Check = RightCheck(f2, "Destinos_Check", "Activos?", 60, 210, 1200, 240);
  Destinos = Make<QListWidget>(f2, "Destinos", 60, 480, 4500, 1035);
  const double edit = 4620, right = kClientWidth - 60;
  Destinos_Agregar = Button(f2, "Destinos_Agregar", "Agregar", edit, 180, 690, 270);
  Destinos_Modificar = Button(f2, "Destinos_Modificar", "Modificar", edit + 705, 180, 720, 270);
  Destinos_Quitar = Button(f2, "Destinos_Quitar", "Quitar", edit + 1440, 180, 645, 270);
  Label(f2, "Nombre:", edit, 480, 1200, 210);
  Destinos_Nombre = Make<QLineEdit>(f2, "Destinos_Nombre", edit, 705, right - edit, 285);
  Label(f2, "Ruta:", edit, 1005, 1200, 210);
  Destinos_Ruta = Make<QLineEdit>(f2, "Destinos_Ruta", edit, 1230, right - 285 - 15 - edit, 285);
  Destinos_Browse = Button(f2, "Destinos_Browse", "", right - 285, 1230, 285, 285);
  Destinos_Browse->setText(QStringLiteral("..."));
  connect(Destinos, &QListWidget::itemSelectionChanged, this, [this] { Destinos_Click(); });
  connect(Destinos_Agregar, &QPushButton::clicked, this, [this] { Destinos_Agregar_Click(); });
  connect(Destinos_Modificar, &QPushButton::clicked, this, [this] { Destinos_Modificar_Click(); });
  connect(Destinos_Quitar, &QPushButton::clicked, this, [this] { Destinos_Quitar_Click(); });
  connect(Destinos_Browse, &QPushButton::clicked, this, [this] { Destinos_Browse_Click(); });

  // Colours and service types.
  BuildPlainList(1, "Colores", "Colores:", 0);
  BuildPlainList(4, "ServiciosIniciales", "Servicios Iniciales:", 2940);
  BuildPlainList(5, "ServiciosFinales", "Servicios Finales:", 5880);

  // Message templates; the placeholders' list as wide as its longest.
  QGroupBox* f3 = Frame[3] =
      Make<QGroupBox>(this, Indexed("Frame", 3), 0, kMessagesTop, kClientWidth, kMessagesHeight);
  f3->setTitle(Q(W("Mensajes a Móviles:")));
  const double boxTop = 405, boxHeight = kMessagesHeight - boxTop - 90;
  Label(f3, "Asignación:", 60, 195, 2835, 195);
  Label(f3, "Cancelación:", 2955, 195, 2835, 195);
  Label(f3, "Campos", 5850, 195, 2895, 195);
  for (int i = 0; i < 2; ++i) {
    Mensajes[i] = Make<QPlainTextEdit>(f3, Indexed("Mensajes", i), 60 + 2895 * i, boxTop, 2835, boxHeight);
    Mensajes[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  }
  Mensajes_Campos = Make<QListWidget>(f3, "Mensajes_Campos", 5850, boxTop, 2895, boxHeight);
  Mensajes_Campos->viewport()->installEventFilter(this);

  // Companies and price tables: filled by the company list.
  Frame[6] = Make<QGroupBox>(this, Indexed("Frame", 6), 0, kPricesTop, kPricesWidth, kPricesHeight);
  Frame[6]->setTitle(Q(W("Empresas y tablas de precios:")));

  const double pictureLeft = kPricesWidth + 15;
  Frame1 =
      Make<QGroupBox>(this, "Frame1", pictureLeft, kPricesTop, kClientWidth - pictureLeft, kPricesHeight);
  Image1 = Make<QLabel>(Frame1, "Image1", 0, 0, kClientWidth - pictureLeft, kPricesHeight);
  Image1->setPixmap(Picture());
  setWindowIcon(QIcon(Image1->pixmap()));
  Image1->setScaledContents(true);

  // General settings.
  QGroupBox* f8 = Frame[8] = Make<QGroupBox>(this, Indexed("Frame", 8), 0, kGeneralTop, 4755, kGeneralHeight);
  // The check boxes' column as wide as the longer caption and its box, the
  // labels' as wide as the alarm's caption; the boxes take what is left.
  General_ServerSMS = RightCheck(f8, "General_ServerSMS", "Servidor SMS?", 60, 135, 1980, 195);
  General_AccesoUsuarios =
      RightCheck(f8, "General_AccesoUsuarios", "Acceso por Usuarios?", 60, 405, 1980, 195);
  Label(f8, "Nombre de Cia.:", 2085, 135, 1260, 195);
  General_Nombre = Make<QLineEdit>(f8, "General_Nombre", 3360, 105, 1335, 255);
  Label(f8, "Alarma por casos demorados:", 2085, 405, 2250, 195);
  General_AlarmaMinutos = Make<QLineEdit>(f8, "General_AlarmaMinutos", 4335, 375, 360, 255);

  // Buttons.
  QGroupBox* f7 = Frame[7] =
      Make<QGroupBox>(this, Indexed("Frame", 7), 4770, kGeneralTop, 4035, kGeneralHeight);
  cmdRestablecer = Button(f7, "cmdRestablecer", "&Restablecer", 90, 195, 1215, 345);
  cmdGuardar = Button(f7, "cmdGuardar", "&Guardar", 1410, 195, 1215, 345);
  cmdSalir = Button(f7, "cmdSalir", "&Salir", 2730, 195, 1215, 345);
  connect(cmdRestablecer, &QPushButton::clicked, this, [this] { cmdRestablecer_Click(); });
  connect(cmdGuardar, &QPushButton::clicked, this, [this] { cmdGuardar_Click(); });
  connect(cmdSalir, &QPushButton::clicked, this, [this] { cmdSalir_Click(); });
}
