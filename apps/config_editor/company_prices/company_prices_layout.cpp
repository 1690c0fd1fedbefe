// The controls of the frame, named and placed as the window was designed,
// in twips from the frame's corner.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cmath>

#include "apps/config_editor/company_prices/company_prices.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/controls/amount_box.h"
#include "ui_helpers/forms/form.h"

namespace tessardo {
namespace {

void Place(QWidget* w, int left, int top, int width, int height) {
  const double x = ui::TwipsPerPixelX(), y = ui::TwipsPerPixelY();
  w->setGeometry(static_cast<int>(std::lround(left / x)), static_cast<int>(std::lround(top / y)),
                 static_cast<int>(std::lround(width / x)), static_cast<int>(std::lround(height / y)));
}

template <class T>
T* Named(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(name);
  return w;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = Named<QPushButton>(parent, name);
  b->setText(ui::Q(caption));
  b->setAutoDefault(false);
  return b;
}

QLineEdit* PriceBox(QWidget* parent, const char* name, int left, int top) {
  auto* e = Named<QLineEdit>(parent, name);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  e->setText("00.00");
  ui::SelectsWholeAmount(e);
  Place(e, left, top, 585, 255);
  return e;
}

}  // namespace

void CompanyPrices::Build() {
  QWidget* f = frame_;
  if (f->objectName().isEmpty()) f->setObjectName("Frame_6");
  if (frame_->title().isEmpty()) frame_->setTitle(QStringLiteral("Empresas y tablas de precios:"));

  // The company part, on the left.
  empresas_ = Named<QListWidget>(f, "Empresas");
  empresas_->setSelectionMode(QAbstractItemView::SingleSelection);
  Place(empresas_, 60, 180, 2055, 1515);
  agregar_ = Button(f, "Empresas_Agregar", "Agregar");
  Place(agregar_, 60, 1710, 705, 225);
  modificar_ = Button(f, "Empresas_Modificar", "Modificar");
  Place(modificar_, 750, 1710, 795, 225);
  quitar_ = Button(f, "Empresas_Quitar", "Quitar");
  Place(quitar_, 1530, 1710, 585, 225);

  auto* line = Named<QFrame>(f, "Line1");
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  Place(line, 2145, 240, 30, 1620);

  // The qualification and the price rows, on the right.
  servIniciales_ = Named<QComboBox>(f, "Empresas_ServIniciales");
  Place(servIniciales_, 2250, 120, 1605, 315);
  servFinales_ = Named<QComboBox>(f, "Empresas_ServFinales");
  Place(servFinales_, 3870, 120, 1605, 315);
  restablecer_ = Button(f, "Precios_Restablecer", "Restablecer");
  Place(restablecer_, 2250, 420, 1035, 225);
  guardar_ = Button(f, "Precios_Guardar", "Guardar");
  Place(guardar_, 3270, 420, 765, 225);
  auto* heading = Named<QLabel>(f, "Label_Precios");
  heading->setText(QStringLiteral("En area| Fuera"));
  Place(heading, 4320, 450, 1125, 195);

  const int checkTops[kPriceConcepts] = {660, 870, 1080, 1290, 1500, 1710};
  const int boxTops[kPriceConcepts] = {630, 840, 0, 1260, 1470, 1680};
  for (size_t i = 0; i < kPriceConcepts; ++i) {
    const PriceConcept& c = PriceConcepts()[i];
    checks_[i] = Named<QCheckBox>(f, c.checkBox);
    checks_[i]->setText(ui::Q(c.caption));
    Place(checks_[i], 2250, checkTops[i], 3165, 195);
    if (!c.insideBox) continue;
    inside_[i] = PriceBox(f, c.insideBox, 4320, boxTops[i]);
    outside_[i] = PriceBox(f, c.outsideBox, 4890, boxTops[i]);
  }
  // The boxes lie over the right end of their check boxes' rows.
  for (QLineEdit* e : inside_)
    if (e) e->raise();
  for (QLineEdit* e : outside_)
    if (e) e->raise();

  connect(agregar_, &QPushButton::clicked, this, [this] { Empresas_Agregar_Click(); });
  connect(modificar_, &QPushButton::clicked, this, [this] { Empresas_Modificar_Click(); });
  connect(quitar_, &QPushButton::clicked, this, [this] { Empresas_Quitar_Click(); });
  connect(empresas_, &QListWidget::itemSelectionChanged, this, [this] {
    if (!quiet_) Empresas_Click();
  });
  connect(servIniciales_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!quiet_ && i >= 0) Empresas_ServIniciales_Click();
  });
  connect(servFinales_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!quiet_ && i >= 0) Empresas_ServFinales_Click();
  });
  connect(guardar_, &QPushButton::clicked, this, [this] { Precios_Guardar_Click(); });
  connect(restablecer_, &QPushButton::clicked, this, [this] { Precios_Restablecer_Click(); });
}

}  // namespace tessardo
