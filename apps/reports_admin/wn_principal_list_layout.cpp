// The controls of the main window, named as the view binding finds them.
#include <QAbstractItemModel>
#include <QAbstractItemView>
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
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "apps/reports_admin/locked_box.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/base/window_placement.h"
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
  // As high as the box beside it, also in a row that a taller box makes high.
  l->setFixedHeight(std::max(QLineEdit(parent).sizeHint().height(), l->sizeHint().height()));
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
  // Tab goes on to the next box, as from any other box; a TAB in the text
  // would also cut the service's line into wrong fields.
  e->setTabChangesFocus(true);
  return e;
}

QComboBox* SortedList(QWidget* parent, const char* name) {
  auto* c = Named<QComboBox>(parent, name);
  SetBoxLocked(c, true);  // changed only in edit mode
  // The list keeps itself in order as items come in.  A list that takes its
  // first item chooses it; an item that comes while none is chosen leaves
  // none chosen, so the list shows no value of a service until one is shown.
  auto noneChosen = std::make_shared<bool>(true);
  QObject::connect(c->model(), &QAbstractItemModel::rowsAboutToBeInserted, c,
                   [c, noneChosen] { *noneChosen = c->currentIndex() < 0; });
  QObject::connect(c->model(), &QAbstractItemModel::rowsInserted, c, [c, noneChosen] {
    c->model()->sort(0);
    if (*noneChosen) c->setCurrentIndex(-1);
  });
  return c;
}

// A frame's own margins hold its border and caption; inside them a little
// room, so the window keeps its height for the lists and the service.
void FrameMargins(QLayout* layout) { layout->setContentsMargins(6, 4, 6, 4); }

// The width of a text box that shows `sample` whole: the text, the line's
// margins of two pixels a side, the cursor and the box's frame.
int BoxWidthFor(QWidget* parent, const QString& sample) {
  QLineEdit probe(parent);
  QStyleOptionFrame opt;
  opt.initFrom(&probe);
  opt.lineWidth = probe.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &probe);
  const QFontMetrics fm(probe.font());
  const QSize text(fm.horizontalAdvance(sample) + 5, fm.height());
  return probe.style()->sizeFromContents(QStyle::CT_LineEdit, &opt, text, &probe).width();
}

// A control that is hidden for a while keeps its room, so that the controls
// around it do not move.
void KeepRoomWhenHidden(QWidget* w) {
  QSizePolicy p = w->sizePolicy();
  p.setRetainSizeWhenHidden(true);
  w->setSizePolicy(p);
}

QPushButton* Button(QWidget* parent, const char* name, const std::string& caption) {
  auto* b = Named<QPushButton>(parent, name);
  b->setText(Q(W(caption)));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

void wnPrincipalList::BuildLayout() {
  // The whole window scrolls where the screen is too small for it, so every
  // control stays within reach; on a screen that holds it, nothing scrolls.
  auto* window = new QVBoxLayout(this);
  window->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("Contenido");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setFocusPolicy(Qt::NoFocus);  // Tab goes through the controls alone
  window->addWidget(scroll_);
  auto* content = new QWidget;
  content->setObjectName("Hoja");
  scroll_->setWidget(content);
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(4);

  // Search: each box as wide as what it holds; the rest of the row is free.
  auto* frame1 = Named<QGroupBox>(content, "Frame1");
  seekFechaIni_ = Named<ui::DatePicker>(frame1, "SeekFechaIni");
  seekFechaFin_ = Named<ui::DatePicker>(frame1, "SeekFechaFin");
  for (QDateEdit* d : {seekFechaIni_, seekFechaFin_}) {
    d->setDate(QDate::currentDate());
    d->installEventFilter(this);
    d->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  seekEmpresa_ = Named<QComboBox>(frame1, "SeekEmpresa");
  seekEmpresa_->setEditable(true);
  seekPatente_ = Named<QLineEdit>(frame1, "SeekPatente");
  seekPatente_->setToolTip(Q(W("Búsqueda por Patente o cód. de autorización.")));
  seekMovil_ = Named<QComboBox>(frame1, "SeekMovil");
  seekMovil_->setEditable(true);
  seekMovil_->setToolTip(Q(W("Búsqueda por Móvil o chofer.")));
  // As wide as their longest name, also one added after the window is shown.
  for (QComboBox* c : {seekEmpresa_, seekMovil_}) {
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  seekPatente_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  for (QWidget* w : {static_cast<QWidget*>(seekEmpresa_), static_cast<QWidget*>(seekPatente_),
                     static_cast<QWidget*>(seekMovil_)})
    w->installEventFilter(this);
  // The lists' keys reach the window before the lists' own handling, and
  // their opening, however it comes.
  for (QComboBox* c : {seekEmpresa_, seekMovil_}) {
    c->lineEdit()->installEventFilter(this);
    c->view()->installEventFilter(this);
    c->view()->window()->installEventFilter(this);
    KeepUnchosenUnhighlighted(c);
  }
  const char* options[] = {"Con Precio", "Sin Precio", "Todos"};
  for (int i = 0; i < 3; ++i) {
    optPrecio_[i] = Named<QRadioButton>(frame1, "Opt_PrecioAsignado");
    optPrecio_[i]->setProperty("Index", i);
    optPrecio_[i]->setText(options[i]);
  }
  optPrecio_[2]->setChecked(true);
  auto* cmdBuscar = Button(frame1, "cmdBuscar", "&Buscar");
  auto* cmdLimpiar = Button(frame1, "cmdLimpiar", "Limpiar");
  auto* search = new QGridLayout(frame1);
  FrameMargins(search);
  auto* dates = new QHBoxLayout;
  dates->addWidget(Caption(frame1, "De:"));
  dates->addWidget(seekFechaIni_);
  dates->addWidget(Caption(frame1, "A:"));
  dates->addWidget(seekFechaFin_);
  dates->addWidget(Caption(frame1, "Empresa:"));
  dates->addWidget(seekEmpresa_);
  dates->addStretch(1);
  auto* filters = new QHBoxLayout;
  filters->addWidget(Caption(frame1, "Patente/Código:"));
  filters->addWidget(seekPatente_);
  filters->addWidget(Caption(frame1, "Móvil/Chofer:"));
  filters->addWidget(seekMovil_);
  for (QRadioButton* o : optPrecio_) filters->addWidget(o);
  filters->addStretch(1);
  search->addLayout(dates, 0, 0);
  search->addLayout(filters, 1, 0);
  search->addWidget(cmdBuscar, 0, 1);
  search->addWidget(cmdLimpiar, 1, 1);
  outer->addWidget(frame1);
  connect(cmdBuscar, &QPushButton::clicked, this, &wnPrincipalList::cmdBuscar_Click);
  connect(cmdLimpiar, &QPushButton::clicked, this, &wnPrincipalList::cmdLimpiar_Click);

  auto* middle = new QHBoxLayout;
  // List: it takes the room that the prices leave.
  frameListado_ = Named<QGroupBox>(content, "FrameListado");
  frameListado_->setTitle("Listado:");
  auto* listBox = new QVBoxLayout(frameListado_);
  FrameMargins(listBox);
  listPreServicio_ = Named<QListWidget>(frameListado_, "ListPreServicio");
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setStyleHint(QFont::Monospace);
  fixed.setBold(true);
  listPreServicio_->setFont(fixed);
  listPreServicio_->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(60, 'M')));
  listPreServicio_->installEventFilter(this);
  KeepRoomWhenHidden(listPreServicio_);  // hidden while a search fills it
  listBox->addWidget(listPreServicio_);
  auto* cmdBuscarDentro = Button(frameListado_, "cmdBuscarDentro", "B&uscar");
  listBox->addWidget(cmdBuscarDentro);
  middle->addWidget(frameListado_, 1);
  connect(listPreServicio_, &QListWidget::currentRowChanged, this, [this] { ListPreServicio_Click(); });
  connect(listPreServicio_, &QListWidget::itemDoubleClicked, this, [this] { ListDoubleClick(); });

  // Prices: each quantity beside its unit price, as wide as the amounts.
  auto* frame4 = Named<QGroupBox>(content, "Frame4");
  frame4->setTitle("Propiedades");
  frame4->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  auto* prices = new QGridLayout(frame4);
  FrameMargins(prices);
  prices->setVerticalSpacing(4);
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
  areaRow->addStretch(1);
  prices->addLayout(areaRow, 0, 1, 1, 3);
  struct PriceBox {
    const char* label;
    const char* name;
    const char* text;
    int row, column;
  } boxes[] = {
      {"txt1", "PrecioMovidaUrbana", "Precio Movida Urbana:", 1, 0},
      {"txt2", "KmsAdicionales", "Kms. Adicionales:", 2, 0},
      {"txt3", "PrecioKmAdicional", "$ x Km:", 2, 2},
      {"txt4", "KmsAdicionalesCamino", "Adic.Camino(Kms):", 3, 0},
      {"txt5", "PrecioKmAdicionalCamino", "$ x Km:", 3, 2},
      {"txt6", "PrecioPeajes", "Adicional Peajes:", 4, 0},
      {"txt7", "HsAdicionalDemora", "Hs. Adic. Demora:", 5, 0},
      {"txt8", "PrecioHAdicionalDemora", "$ x H.:", 5, 2},
      {"txt9", "HsRescate", "Hs. Adic. Rescate:", 6, 0},
      {"txt10", "PrecioHRescate", "$ x H.:", 6, 2},
  };
  const int amountWidth = BoxWidthFor(frame4, QStringLiteral("00000,00"));
  for (const auto& b : boxes) {
    QLabel* l = Caption(frame4, b.text, b.label);
    auto* e = Named<QLineEdit>(frame4, b.name);
    ui::SelectsWholeAmount(e);
    e->setFixedWidth(amountWidth);
    // Every concept's row keeps its room while hidden, so the panel does
    // not move under the user's hand from one company to the next.
    for (QWidget* w : {static_cast<QWidget*>(l), static_cast<QWidget*>(e)}) {
      KeepRoomWhenHidden(w);
      w->hide();
    }
    prices->addWidget(l, b.row, b.column);
    prices->addWidget(e, b.row, b.column + 1);
  }
  prices->addWidget(Caption(frame4, "Precio Total: $"), 7, 0);
  auto* total = Named<QLineEdit>(frame4, "PrecioTotal");
  ui::SelectsWholeAmount(total);
  total->setAlignment(Qt::AlignRight);
  total->setFixedWidth(amountWidth);
  prices->addWidget(total, 7, 1);
  cmdAsignar_ = Button(frame4, "cmdAsignar", "&Asignar");
  prices->addWidget(cmdAsignar_, 7, 2, 1, 2);
  for (const char* hidden : {"FileServicio", "PathServicio"}) Named<QLineEdit>(frame4, hidden)->hide();
  prices->setRowStretch(8, 1);
  middle->addWidget(frame4, 0);
  outer->addLayout(middle, 1);

  // Service: four columns of labelled boxes; the comments take the height
  // of three rows of the last one, its buttons the last two.
  auto* frameEvento = Named<QGroupBox>(content, "FrameEvento");
  frameEvento->setTitle("Servicio:");
  auto* svc = new QGridLayout(frameEvento);
  FrameMargins(svc);
  svc->setVerticalSpacing(4);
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
  // Filled after the window is shown: they widen with their names.
  QComboBox* movil = SortedList(frameEvento, "Movil");
  QComboBox* chofer = SortedList(frameEvento, "Chofer");
  for (QComboBox* list : {movil, chofer}) list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  place("Móvil:", {movil});
  place("Chofer:", {chofer});
  place("Inicio:", {L("HoraInicio")});
  place("Asign.:", {L("HoraAsignadoMovil")});
  place("Arribo:", {L("HoraLlegada"), L("HoraLlegadaDiferencia")});
  place("Final:", {L("HoraFinalizado"), L("HoraFinalizadoDiferencia")});
  place("Demora:", {L("Demora")});
  // Six digits of a reading, whatever the width of the window.
  const int readingWidth = BoxWidthFor(frameEvento, QStringLiteral("000000"));
  std::vector<QWidget*> odometers;
  for (const char* name : {"OdometroInicial", "OdometroLlegada", "OdometroLlegadaDiferencia", "OdometroFinal",
                           "OdometroFinalDiferencia"}) {
    odometers.push_back(L(name));
    odometers.back()->setMinimumWidth(readingWidth);
  }
  place("Kms.:", {odometers[0], odometers[1], odometers[2], odometers[3], odometers[4]});
  auto* comments = Named<QListWidget>(frameEvento, "ListaComentarios");
  auto* cmdCambia = Button(frameEvento, "cmdCambia", "...");
  cmdCambia->setProperty("Index", 0);
  // A small picture button beside the list.
  cmdCambia->setFixedWidth(QFontMetrics(cmdCambia->font()).horizontalAdvance(cmdCambia->text()) + 16);
  cmdCambia->setToolTip(Q(W("Modificar o eliminar el comentario del caso seleccionado.")));
  svc->addWidget(Caption(frameEvento, "Obs.:"), r, c, Qt::AlignTop);
  auto* commentsRow = new QHBoxLayout;
  commentsRow->addWidget(comments);
  commentsRow->addWidget(cmdCambia, 0, Qt::AlignTop);
  svc->addLayout(commentsRow, r, c + 1, 3, 1);
  auto* observaciones = Named<QPlainTextEdit>(frameEvento, "Observaciones");
  observaciones->hide();
  auto* modificar = Button(frameEvento, "cmdModificarServicio", "&Modificar");
  svc->addWidget(modificar, 7, c + 1, Qt::AlignRight);
  // Above "&Modificar", shown only while editing.
  auto* grabar = Button(frameEvento, "cmdGrabar", "&Grabar");
  svc->addWidget(grabar, 6, c + 1, Qt::AlignRight);
  grabar->hide();
  QWidget::setTabOrder(cmdCambia, grabar);  // the order they read in
  QWidget::setTabOrder(grabar, modificar);
  for (int column = 1; column < c + 2; column += 2) svc->setColumnStretch(column, 1);
  outer->addWidget(frameEvento);
  connect(comments, &QListWidget::currentRowChanged, this, [comments] {
    if (comments->currentItem()) comments->setToolTip(comments->currentItem()->text());
  });

  // Buttons.
  auto* frame2 = Named<QGroupBox>(content, "Frame2");
  auto* buttons = new QHBoxLayout(frame2);
  FrameMargins(buttons);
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

QSize wnPrincipalList::DesignedSize() const {
  // All of the content, the scroll area adding nothing while it fits.
  const QSize content = scroll_->widget()->sizeHint();
  const QMargins m = layout()->contentsMargins();
  QSize wanted = content + QSize(m.left() + m.right(), m.top() + m.bottom());
  // Even, as the screens are: a first start centres it to the pixel.
  wanted.rwidth() += wanted.width() % 2;
  return wanted.boundedTo(ui::WorkAreaOf(this).size());
}
