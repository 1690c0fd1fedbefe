// The controls of the main window, named as the view binding finds them.
#include <QAbstractItemModel>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "apps/reports_admin/locked_box.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/controls/amount_box.h"
#include "ui_helpers/controls/date_picker.h"

using ui::Q;

namespace {

template <class T>
T* Named(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(name);
  return w;
}

// Labels read as a form sheet: dark blue ground, yellow text.
QLabel* Caption(QWidget* parent, const std::string& text, const char* name = nullptr) {
  auto* l = new QLabel(Q(W(text)), parent);
  if (name) l->setObjectName(name);
  l->setStyleSheet("QLabel { background: #000080; color: #ffff00; padding: 1px 3px; }");
  return l;
}

QLineEdit* Locked(QWidget* parent, const char* name) {
  auto* e = Named<QLineEdit>(parent, name);
  SetBoxLocked(e, true);
  return e;
}

QPlainTextEdit* LockedText(QWidget* parent, const char* name) {
  auto* e = Named<QPlainTextEdit>(parent, name);
  SetBoxLocked(e, true);
  e->setMaximumHeight(48);
  return e;
}

QComboBox* SortedList(QWidget* parent, const char* name) {
  auto* c = Named<QComboBox>(parent, name);
  SetBoxLocked(c, true);  // changed only in edit mode
  // The list keeps itself in order as items come in.
  QObject::connect(c->model(), &QAbstractItemModel::rowsInserted, c, [c] { c->model()->sort(0); });
  return c;
}

QPushButton* Button(QWidget* parent, const char* name, const std::string& caption) {
  auto* b = Named<QPushButton>(parent, name);
  b->setText(Q(W(caption)));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

void wnPrincipalList::BuildLayout() {
  auto* outer = new QVBoxLayout(this);

  // Search.
  auto* frame1 = Named<QGroupBox>(this, "Frame1");
  auto* search = new QGridLayout(frame1);
  seekFechaIni_ = Named<ui::DatePicker>(frame1, "SeekFechaIni");
  seekFechaFin_ = Named<ui::DatePicker>(frame1, "SeekFechaFin");
  for (QDateEdit* d : {seekFechaIni_, seekFechaFin_}) {
    d->setDate(QDate::currentDate());
    d->installEventFilter(this);
  }
  seekEmpresa_ = Named<QComboBox>(frame1, "SeekEmpresa");
  seekEmpresa_->setEditable(true);
  seekPatente_ = Named<QLineEdit>(frame1, "SeekPatente");
  seekPatente_->setToolTip(Q(W("Búsqueda por Patente o cód. de autorización.")));
  seekMovil_ = Named<QComboBox>(frame1, "SeekMovil");
  seekMovil_->setEditable(true);
  seekMovil_->setToolTip(Q(W("Búsqueda por Móvil o chofer.")));
  for (QWidget* w : {static_cast<QWidget*>(seekEmpresa_), static_cast<QWidget*>(seekPatente_),
                     static_cast<QWidget*>(seekMovil_)})
    w->installEventFilter(this);
  seekEmpresa_->lineEdit()->installEventFilter(this);
  seekMovil_->lineEdit()->installEventFilter(this);
  const char* options[] = {"Con Precio", "Sin Precio", "Todos"};
  auto* optionRow = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    optPrecio_[i] = Named<QRadioButton>(frame1, "Opt_PrecioAsignado");
    optPrecio_[i]->setProperty("Index", i);
    optPrecio_[i]->setText(options[i]);
    optionRow->addWidget(optPrecio_[i]);
  }
  optPrecio_[2]->setChecked(true);
  auto* cmdBuscar = Button(frame1, "cmdBuscar", "&Buscar");
  auto* cmdLimpiar = Button(frame1, "cmdLimpiar", "Limpiar");
  search->addWidget(Caption(frame1, "De:"), 0, 0);
  search->addWidget(seekFechaIni_, 0, 1);
  search->addWidget(Caption(frame1, "A:"), 0, 2);
  search->addWidget(seekFechaFin_, 0, 3);
  search->addWidget(Caption(frame1, "Empresa:"), 0, 4);
  search->addWidget(seekEmpresa_, 0, 5);
  search->addWidget(Caption(frame1, "Patente/Código:"), 1, 0);
  search->addWidget(seekPatente_, 1, 1);
  search->addWidget(Caption(frame1, "Móvil/Chofer:"), 1, 2);
  search->addWidget(seekMovil_, 1, 3);
  search->addLayout(optionRow, 1, 4, 1, 2);
  search->addWidget(cmdBuscar, 0, 6);
  search->addWidget(cmdLimpiar, 1, 6);
  outer->addWidget(frame1);
  connect(cmdBuscar, &QPushButton::clicked, this, &wnPrincipalList::cmdBuscar_Click);
  connect(cmdLimpiar, &QPushButton::clicked, this, &wnPrincipalList::cmdLimpiar_Click);

  auto* middle = new QHBoxLayout;
  // List.
  frameListado_ = Named<QGroupBox>(this, "FrameListado");
  frameListado_->setTitle("Listado:");
  auto* listBox = new QVBoxLayout(frameListado_);
  listPreServicio_ = Named<QListWidget>(frameListado_, "ListPreServicio");
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setStyleHint(QFont::Monospace);
  fixed.setBold(true);
  listPreServicio_->setFont(fixed);
  listPreServicio_->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(60, 'M')));
  listPreServicio_->installEventFilter(this);
  listBox->addWidget(listPreServicio_);
  auto* cmdBuscarDentro = Button(frameListado_, "cmdBuscarDentro", "B&uscar");
  listBox->addWidget(cmdBuscarDentro);
  middle->addWidget(frameListado_, 3);
  connect(listPreServicio_, &QListWidget::currentRowChanged, this, [this] { ListPreServicio_Click(); });
  connect(listPreServicio_, &QListWidget::itemDoubleClicked, this, [this] { ListDoubleClick(); });

  // Prices.
  auto* frame4 = Named<QGroupBox>(this, "Frame4");
  frame4->setTitle("Propiedades");
  auto* prices = new QGridLayout(frame4);
  prices->addWidget(Caption(frame4, "Movida Urbana?:"), 0, 0);
  const char* areas[] = {"En Area", "Fuera de Area"};
  auto* areaRow = new QHBoxLayout;
  for (int i = 0; i < 2; ++i) {
    auto* o = Named<QRadioButton>(frame4, "OpcionMovidaUrbana");
    o->setProperty("Index", i);
    o->setText(areas[i]);
    o->setAutoExclusive(true);
    areaRow->addWidget(o);
  }
  prices->addLayout(areaRow, 0, 1);
  struct PriceBox {
    const char* label;
    const char* name;
    const char* text;
  } boxes[] = {
      {"txt1", "PrecioMovidaUrbana", "Movida Urbana $:"},
      {"txt2", "KmsAdicionales", "Kms. Adicionales:"},
      {"txt3", "PrecioKmAdicional", "Precio Km. Adic. $:"},
      {"txt4", "KmsAdicionalesCamino", "Kms. Adic. Camino:"},
      {"txt5", "PrecioKmAdicionalCamino", "Precio Km. Camino $:"},
      {"txt6", "PrecioPeajes", "Peajes $:"},
      {"txt7", "HsAdicionalDemora", "Hs. Adic. Demora:"},
      {"txt8", "PrecioHAdicionalDemora", "Precio H. Demora $:"},
      {"txt9", "HsRescate", "Hs. Rescate:"},
      {"txt10", "PrecioHRescate", "Precio H. Rescate $:"},
  };
  int row = 1;
  for (const auto& b : boxes) {
    QLabel* l = Caption(frame4, b.text, b.label);
    auto* e = Named<QLineEdit>(frame4, b.name);
    ui::SelectsWholeAmount(e);
    // The window's size is fixed at start: every concept's row keeps its
    // room while hidden, so a company that shows more of them fits.
    for (QWidget* w : {static_cast<QWidget*>(l), static_cast<QWidget*>(e)}) {
      QSizePolicy p = w->sizePolicy();
      p.setRetainSizeWhenHidden(true);
      w->setSizePolicy(p);
      w->hide();
    }
    prices->addWidget(l, row, 0);
    prices->addWidget(e, row, 1);
    ++row;
  }
  prices->addWidget(Caption(frame4, "Precio Total: $"), row, 0);
  auto* total = Named<QLineEdit>(frame4, "PrecioTotal");
  ui::SelectsWholeAmount(total);
  prices->addWidget(total, row++, 1);
  cmdAsignar_ = Button(frame4, "cmdAsignar", "&Asignar");
  prices->addWidget(cmdAsignar_, row++, 0, 1, 2);
  for (const char* hidden : {"FileServicio", "PathServicio"}) Named<QLineEdit>(frame4, hidden)->hide();
  prices->setRowStretch(row, 1);
  middle->addWidget(frame4, 1);
  outer->addLayout(middle, 1);

  // Service.
  auto* frameEvento = Named<QGroupBox>(this, "FrameEvento");
  frameEvento->setTitle("Servicio:");
  auto* svc = new QGridLayout(frameEvento);
  int r = 0, c = 0;
  auto place = [&](const std::string& label, std::initializer_list<QWidget*> widgets) {
    svc->addWidget(Caption(frameEvento, label), r, c);
    auto* h = new QHBoxLayout;
    for (QWidget* w : widgets) h->addWidget(w);
    svc->addLayout(h, r, c + 1);
    if (++r == 8) {
      r = 0;
      c += 2;
    }
  };
  auto L = [&](const char* n) { return static_cast<QWidget*>(Locked(frameEvento, n)); };
  place("Empresa:", {L("Empresa")});
  place("Tel.:", {L("Telefono")});
  place("Denunciante:", {L("Denunciante"), L("Pasador")});
  place("Autoriz.:", {L("CodAutorizacion")});
  place("Patente:", {L("Patente")});
  place("Color:", {L("Color")});
  place("Titular:", {L("Titular")});
  place("Vehiculo:", {L("Vehiculo")});
  place("Ubicación:", {L("Ubicacion")});
  place("Localidad:", {L("Localidad")});
  place("Destino:", {L("Destino")});
  place("Desperfecto:", {LockedText(frameEvento, "Desperfecto")});
  place("Histórico:", {LockedText(frameEvento, "Historico")});
  place("Cargó:", {L("NombreCargo")});
  place("Asignó:", {L("NombreAsigno")});
  place("Cerró:", {L("NombreCerro")});
  place("Finalizó:", {L("NombreFinalizo")});
  place("Inicial:", {SortedList(frameEvento, "TipoServicioInicial")});
  place("Final:", {SortedList(frameEvento, "TipoServicioFinal")});
  place("Móvil:", {SortedList(frameEvento, "Movil")});
  place("Chofer:", {SortedList(frameEvento, "Chofer")});
  place("Inicio:", {L("HoraInicio")});
  place("Asign.:", {L("HoraAsignadoMovil")});
  place("Arribo:", {L("HoraLlegada"), L("HoraLlegadaDiferencia")});
  place("Final:", {L("HoraFinalizado"), L("HoraFinalizadoDiferencia")});
  place("Demora:", {L("Demora")});
  place("Kms.:", {L("OdometroInicial"), L("OdometroLlegada"), L("OdometroLlegadaDiferencia"),
                  L("OdometroFinal"), L("OdometroFinalDiferencia")});
  auto* comments = Named<QListWidget>(frameEvento, "ListaComentarios");
  comments->setMaximumHeight(70);
  auto* cmdCambia = Button(frameEvento, "cmdCambia", "...");
  cmdCambia->setProperty("Index", 0);
  cmdCambia->setToolTip(Q(W("Modificar o eliminar el comentario del caso seleccionado.")));
  place("Obs.:", {comments, cmdCambia});
  auto* observaciones = Named<QPlainTextEdit>(frameEvento, "Observaciones");
  observaciones->hide();
  auto* modificar = Button(frameEvento, "cmdModificarServicio", "&Modificar");
  svc->addWidget(modificar, 7, c + 2);
  // Beside "&Modificar", shown only while editing.
  auto* grabar = Button(frameEvento, "cmdGrabar", "&Grabar");
  svc->addWidget(grabar, 6, c + 2);
  grabar->hide();
  outer->addWidget(frameEvento);
  connect(comments, &QListWidget::currentRowChanged, this, [comments] {
    if (comments->currentItem()) comments->setToolTip(comments->currentItem()->text());
  });

  // Buttons.
  auto* frame2 = Named<QGroupBox>(this, "Frame2");
  auto* buttons = new QHBoxLayout(frame2);
  auto* plugins = Button(frame2, "cmdDisketteCia", "»Plugins");
  cmdAdministrarUsuarios_ = Button(frame2, "cmdAdministrarUsuarios", "Adm.Usuarios");
  auto* salir = Button(frame2, "cmdSalir", "&Salir");
  buttons->addWidget(plugins);
  buttons->addWidget(cmdAdministrarUsuarios_);
  buttons->addStretch();
  buttons->addWidget(salir);
  outer->addWidget(frame2);
  connect(plugins, &QPushButton::clicked, this, &wnPrincipalList::cmdDisketteCia_Click);
  connect(cmdAdministrarUsuarios_, &QPushButton::clicked, this,
          &wnPrincipalList::cmdAdministrarUsuarios_Click);
  connect(salir, &QPushButton::clicked, this, &wnPrincipalList::cmdSalir_Click);
}
