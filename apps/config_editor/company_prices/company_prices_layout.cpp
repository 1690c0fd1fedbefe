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

// Converts each axis by its own scale and rounds to the nearest pixel. At 15 twips a pixel, a
// price box of 585 by 255 becomes 39 by 17.
void Place(QWidget* w, int left, int top, int width, int height) {
  const double x = ui::TwipsPerPixelX(), y = ui::TwipsPerPixelY();
  w->setGeometry(static_cast<int>(std::lround(left / x)), static_cast<int>(std::lround(top / y)),
                 static_cast<int>(std::lround(width / x)), static_cast<int>(std::lround(height / y)));
}

// The parent owns the widget. The object name lets other code find it with findChild, so changing
// one can break a lookup elsewhere.
template <class T>
T* Named(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(name);
  return w;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = Named<QPushButton>(parent, name);
  b->setText(ui::Q(caption));
  // In a dialog Qt lets Enter press an auto-default button; switched off, Enter in a price box
  // does not set off a button of this frame.
  b->setAutoDefault(false);
  return b;
}

// Starts with the same text ClearedPrices gives, so the frame looks cleared before the first load.
QLineEdit* PriceBox(QWidget* parent, const char* name, int left, int top) {
  auto* e = Named<QLineEdit>(parent, name);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  e->setText("00.00");
  ui::SelectsWholeAmount(e);
  Place(e, left, top, 585, 255);
  return e;
}

}  // namespace

// Creates every control before connecting any signal, so no handler can run while a pointer it
// uses is still null.
void CompanyPrices::Build() {
  QWidget* f = frame_;
  // A name or title the window has already given the frame is kept.
  if (f->objectName().isEmpty()) f->setObjectName("Frame_6");
  if (frame_->title().isEmpty()) frame_->setTitle(QStringLiteral("Empresas y tablas de precios:"));

  // The last row ends here; the window gives the frame room below it for
  // its border.
  const int bottom = 2355;

  // The company part, on the left.
  empresas_ = Named<QListWidget>(f, "Empresas");
  empresas_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The buttons start at 2355 - 285 = 2070. The list, from 180 with a height of 1875, ends at
  // 2055, which leaves a gap of 15.
  const int buttonsTop = bottom - 285;
  Place(empresas_, 60, 180, 2115, buttonsTop - 15 - 180);
  agregar_ = Button(f, "Empresas_Agregar", "Agregar");
  Place(agregar_, 60, buttonsTop, 705, 285);
  modificar_ = Button(f, "Empresas_Modificar", "Modificar");
  Place(modificar_, 780, buttonsTop, 795, 285);
  quitar_ = Button(f, "Empresas_Quitar", "Quitar");
  Place(quitar_, 1590, buttonsTop, 585, 285);

  auto* line = Named<QFrame>(f, "Line1");
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  Place(line, 2205, 240, 30, bottom - 240);

  // The qualification and the price rows, on the right: each row's check
  // box ends where its boxes begin, the rows one box high apart.
  const int left = 2310, boxes = 4575, box = 585, step = 270;
  servIniciales_ = Named<QComboBox>(f, "Empresas_ServIniciales");
  Place(servIniciales_, left, 150, 1710, 315);
  servFinales_ = Named<QComboBox>(f, "Empresas_ServFinales");
  Place(servFinales_, left + 1725, 150, 1710, 315);
  restablecer_ = Button(f, "Precios_Restablecer", "Restablecer");
  Place(restablecer_, left, 480, 1035, 255);
  guardar_ = Button(f, "Precios_Guardar", "Guardar");
  Place(guardar_, left + 1050, 480, 765, 255);
  // Its bar falls between the two columns it heads.
  auto* heading = Named<QLabel>(f, "Label_Precios");
  heading->setText(QStringLiteral("En area| Fuera"));
  heading->setAlignment(Qt::AlignCenter);
  // Spans both columns: 4575 + 1185 = 5760, just where the outside boxes end (5175 + 585).
  Place(heading, boxes, 510, 2 * box + 15, 195);

  for (size_t i = 0; i < kPriceConcepts; ++i) {
    const PriceConcept& c = PriceConcepts()[i];
    // Rows are counted up from the bottom edge. With six of them the first starts at 2355 - 6 *
    // 270 = 735, right under the two buttons, and the last at 2085.
    const int top = bottom - static_cast<int>(kPriceConcepts - i) * step;
    checks_[i] = Named<QCheckBox>(f, c.checkBox);
    checks_[i]->setText(ui::Q(c.caption));
    Place(checks_[i], left, top + 30, boxes - 15 - left, 195);
    // Both pointers stay null for such a concept, and Show and Shown test for that.
    if (!c.insideBox) continue;
    inside_[i] = PriceBox(f, c.insideBox, boxes, top);
    outside_[i] = PriceBox(f, c.outsideBox, boxes + box + 15, top);
  }

  connect(agregar_, &QPushButton::clicked, this, [this] { Empresas_Agregar_Click(); });
  connect(modificar_, &QPushButton::clicked, this, [this] { Empresas_Modificar_Click(); });
  connect(quitar_, &QPushButton::clicked, this, [this] { Empresas_Quitar_Click(); });
  // Follows the selection rather than the current entry, since focus arriving by keyboard can
  // change the latter alone. It also fires when the selection goes away, which Empresas_Click
  // ignores.
  connect(empresas_, &QListWidget::itemSelectionChanged, this, [this] {
    if (!quiet_) Empresas_Click();
  });
  // Index -1 comes from clearing the choice, not from picking an entry, so it loads nothing.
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
