#include "apps/reports_admin/service_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "apps/reports_admin/locked_box.h"
#include "apps/reports_admin/logic/price_assignment.h"
#include "apps/reports_admin/logic/service_editing.h"
#include "apps/reports_admin/wn_comentario.h"
#include "apps/reports_admin/wn_listing.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "core/base/win1252.h"
#include "suite_data/price_table.h"
#include "suite_data/service_view.h"
#include "suite_data/suite_config.h"
#include "ui_helpers/base/long_step.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/stored_text.h"
#include "ui_helpers/base/ui_text.h"

namespace {

using ui::Q;
using ui::S;

const char* ControlOf(ModOstrevo::ServiceFieldId id) { return ModOstrevo::Field(id).control; }

// The price boxes the total is computed from: every amount and count the
// window shows but the total itself.
const std::vector<const char*>& PriceBoxes() {
  static const std::vector<const char*> boxes = [] {
    std::vector<const char*> out;
    for (const ModOstrevo::ServiceField* f : ModOstrevo::FieldsInOrder(&ModOstrevo::ServiceField::viewPos))
      if (f->view == ModOstrevo::ViewForm::Money && f->id != ModOstrevo::ServiceFieldId::FinalPrecioTotal)
        out.push_back(f->control);
    return out;
  }();
  return boxes;
}

// What an edited box holds as typed.
QString TypedIn(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  return QString();
}

// The first edited box whose text the service file cannot keep as typed
// is named, given the focus and left as it is: true then, and nothing may
// be saved.
bool EditRefused(QWidget* main) {
  std::vector<const char*> names{"Pasador"};
  for (const pellamar::EditedField& f : pellamar::EditedFields()) names.push_back(ControlOf(f.id));
  for (const char* name : names) {
    auto* box = main->findChild<QWidget*>(name);
    if (box && !ui::StoredOrRefusedIn(main, box, TypedIn(box), "No se puede grabar el servicio",
                                      "Modificar Servicio"))
      return true;
  }
  return false;
}

}  // namespace

ServicePanel::ServicePanel(wnPrincipalList* main) : QObject(main), main_(main) {
  modificar_ = main->findChild<QPushButton*>("cmdModificarServicio");
  grabar_ = main->findChild<QPushButton*>("cmdGrabar");
  if (modificar_) {
    modificar_->setEnabled(true);
    connect(modificar_, &QPushButton::clicked, this, [this] { cmdModificarServicio_Click(); });
  }
  if (grabar_) connect(grabar_, &QPushButton::clicked, this, [this] { cmdGrabar_Click(); });
  if (auto* caller = main->findChild<QLineEdit*>("Denunciante"))
    connect(caller, &QLineEdit::textChanged, this, [this] { Denunciante_Change(); });
  // Another line selected while editing: edit mode ends.
  if (auto* list = main->findChild<QListWidget*>("ListPreServicio"))
    connect(list, &QListWidget::currentRowChanged, this, [this] {
      if (InEditMode()) SetEditMode(false);
    });
  for (QRadioButton* o : main->findChildren<QRadioButton*>("OpcionMovidaUrbana")) {
    const int index = o->property("Index").toInt();
    connect(o, &QRadioButton::clicked, this, [this, index] { OpcionMovidaUrbana_Click(index); });
  }
  for (const char* name : PriceBoxes())
    if (auto* e = main->findChild<QLineEdit*>(name))
      connect(e, &QLineEdit::textChanged, this, [this] { CalculaPrecioTotalServicio(); });
  if (auto* total = main->findChild<QLineEdit*>("PrecioTotal")) {
    total->setAlignment(Qt::AlignRight);
    connect(total, &QLineEdit::returnPressed, this, [main] {
      if (auto* b = main->findChild<QPushButton*>("cmdAsignar")) b->setFocus();  // not pressed
    });
  }
  if (auto* b = main->findChild<QPushButton*>("cmdAsignar"))
    connect(b, &QPushButton::clicked, this, [this] { cmdAsignar_Click(); });

  new ListadoEventos(main);  // the listing of the found services

  // The word search and the comments window.
  if (auto* b = main->findChild<QPushButton*>("cmdBuscarDentro"))
    connect(b, &QPushButton::clicked, this, [this] { SearchWindow()->show(); });
  // A new list: the word search starts again from its first line.
  connect(main, &wnPrincipalList::searchStarted, this, [this] {
    if (search_) search_->Restart();
  });
  if (auto* b = main->findChild<QPushButton*>("cmdCambia")) {
    b->setEnabled(true);
    connect(b, &QPushButton::clicked, this, [this] {
      wnComentario w(main_);
      w.exec();
    });
  }
}

wnSearchReportes* ServicePanel::SearchWindow() {
  if (!search_) search_ = new wnSearchReportes(main_);
  return search_;
}

std::string ServicePanel::Text(const char* name) const {
  view::Control* c = main_->View().Find(name);
  return c ? c->Text() : "";
}

void ServicePanel::SetText(const char* name, const std::string& text) {
  if (view::Control* c = main_->View().Find(name)) c->SetText(text);
}

int ServicePanel::SelectedLine() const {
  auto* list = main_->findChild<QListWidget*>("ListPreServicio");
  return list ? list->currentRow() : -1;
}

bool ServicePanel::InEditMode() const { return modificar_ && S(modificar_->text()) == "&Cancelar"; }

void ServicePanel::SetEditMode(bool edit) {
  if (modificar_) modificar_->setText(edit ? "&Cancelar" : "&Modificar");
  if (grabar_) grabar_->setVisible(edit);
  using pellamar::EditBox;
  for (EditBox box : {EditBox::Line, EditBox::Text, EditBox::List}) {
    for (const pellamar::EditedField& f : pellamar::EditedFields()) {
      if (f.box != box) continue;
      const char* n = ControlOf(f.id);
      if (box == EditBox::Line) SetBoxLocked(main_->findChild<QLineEdit*>(n), !edit);
      if (box == EditBox::Text) SetBoxLocked(main_->findChild<QPlainTextEdit*>(n), !edit);
      if (box == EditBox::List) SetBoxLocked(main_->findChild<QComboBox*>(n), !edit);
    }
  }
  for (const char* n : PriceBoxes())
    if (auto* e = main_->findChild<QLineEdit*>(n)) e->setEnabled(!edit);
  if (auto* e = main_->findChild<QLineEdit*>("PrecioTotal")) e->setEnabled(!edit);
  for (QRadioButton* o : main_->findChildren<QRadioButton*>("OpcionMovidaUrbana")) {
    o->setAutoExclusive(false);
    o->setChecked(false);
    o->setAutoExclusive(true);
  }
}

void ServicePanel::cmdModificarServicio_Click() {
  // Editing needs no right beyond entering the program.
  const bool hasFile = main_->FoundFileOf(SelectedLine()).has_value();
  const bool enter = hasFile && !InEditMode() && SelectedLine() >= 0;
  const bool refused = !hasFile && !InEditMode() && SelectedLine() >= 0;
  SetEditMode(enter);
  // Found only in a day file: there is no file to write the data back to.
  if (refused)
    ui::MessageBox(main_, pellamar::NoServiceFileMessage("no se puede modificar"), ui::MsgButtons::Ok,
                   ui::MsgIcon::Information, "Modificar Servicio");
}

void ServicePanel::Denunciante_Change() {
  pellamar::CallerParts p = pellamar::SplitCaller(Text("Denunciante"));
  if (!p.split) {
    SetText("Pasador", "");
    return;
  }
  SetText("Pasador", p.passer);
  auto* caller = main_->findChild<QLineEdit*>("Denunciante");
  QSignalBlocker block(caller);  // the caller box now holds no "<<": the passer stays
  if (caller) caller->setText(Q(p.caller));
}

void ServicePanel::cmdGrabar_Click() {
  if (InEditMode() && EditRefused(main_)) return;  // still editing, as typed
  if (InEditMode()) SetEditMode(false);
  const int k = SelectedLine();
  const std::optional<ModOstrevo::FoundServiceFile> file = main_->FoundFileOf(k);
  if (!file) return;
  if (ui::MessageBox(main_, W("¿Desea Actualizar la presente información al Servicio seleccionado?"),
                     ui::MsgButtons::YesNo, ui::MsgIcon::Information, "Modificar Servicio",
                     ui::MsgResult::Yes) != ui::MsgResult::Yes) {
    main_->ListPreServicio_Click();
    return;
  }
  // A value shown with the mark of one missing from the list is stored as it was.
  auto listText = [&](const char* name) {
    auto* c = main_->findChild<QComboBox*>(name);
    if (!c) return std::string();
    // The display adds the marked value to the items: only unmarked items
    // (and the bare "*" of no type) are the list's own.
    std::vector<std::string> items;
    for (int i = 0; i < c->count(); ++i) {
      std::string item = S(c->itemText(i));
      if (item == "*" || item.empty() || item[0] != '*') items.push_back(item);
    }
    return pellamar::WithoutShownMark(S(c->currentText()), items);
  };
  auto plain = [&](const char* name) {
    auto* e = main_->findChild<QPlainTextEdit*>(name);
    return e ? S(e->toPlainText()) : Text(name);
  };
  pellamar::EditedService e;
  for (const pellamar::EditedField& f : pellamar::EditedFields()) {
    const char* n = ControlOf(f.id);
    switch (f.box) {
      case pellamar::EditBox::Line:
        e.*f.member = Text(n);
        break;
      case pellamar::EditBox::Text:
        e.*f.member = plain(n);
        break;
      case pellamar::EditBox::List:
        e.*f.member = listText(n);
        break;
    }
  }
  e.Pasador = Text("Pasador");
  // The save reads the file back, serving the window's events: the lists
  // must still be the ones line k belongs to when it is replaced.
  const ui::LongStep step;
  pellamar::SavedService s = pellamar::SaveServiceEdit(*file, e);
  if (!s.saved)
    ui::MessageBox(main_, pellamar::FoundFileMessage(s.status, s.file, "los cambios no se grabaron"),
                   ui::MsgButtons::Ok, ui::MsgIcon::Critical);
  ReplaceFoundService(main_, k, s);
}

void ServicePanel::ReplaceFoundService(wnPrincipalList* main, int k, const pellamar::SavedService& s) {
  auto* list = main->findChild<QListWidget*>("ListPreServicio");
  if (!list || k < 0 || k >= list->count()) return;
  if (main->FoundFileOf(k)) main->SetFoundFile(k, s.file);
  if (s.readBack) {
    {
      QSignalBlocker block(list);
      list->item(k)->setText(Q(s.displayLine));
    }
    if (static_cast<size_t>(k) < main->ListServicio.size())
      main->ListServicio[static_cast<size_t>(k)] = s.serviceLine;
    else
      main->ListServicio.push_back(s.serviceLine);
  }
  main->ListPreServicio_Click();
}

void ServicePanel::OpcionMovidaUrbana_Click(int index) {
  auto* initial = main_->findChild<QComboBox*>("TipoServicioInicial");
  auto* final = main_->findChild<QComboBox*>("TipoServicioFinal");
  const pellamar::UnitPrices p =
      pellamar::LookupPrices(Text("Empresa"), initial ? S(initial->currentText()) : "",
                             final ? S(final->currentText()) : "", index != 0);
  filling_ = true;
  SetText("PrecioMovidaUrbana", ModOstrevo::MoneyText(p.movidaUrbana));
  SetText("KmsAdicionales", ModOstrevo::MoneyText("0"));
  SetText("PrecioKmAdicional", ModOstrevo::MoneyText(p.kmAdicional));
  SetText("KmsAdicionalesCamino", ModOstrevo::MoneyText("0"));
  SetText("PrecioKmAdicionalCamino", ModOstrevo::MoneyText(p.kmAdicionalCamino));
  SetText("PrecioPeajes", ModOstrevo::MoneyText("0"));
  SetText("HsAdicionalDemora", ModOstrevo::MoneyText("0"));
  SetText("PrecioHAdicionalDemora", ModOstrevo::MoneyText(p.horaDemora));
  SetText("HsRescate", ModOstrevo::MoneyText("0"));
  SetText("PrecioHRescate", ModOstrevo::MoneyText(p.horaRescate));
  SetText("PrecioTotal", ModOstrevo::MoneyText("0"));
  filling_ = false;
  CalculaPrecioTotalServicio();
}

void ServicePanel::CalculaPrecioTotalServicio() {
  if (filling_) return;
  pellamar::PriceBoxes b{
      Text("PrecioMovidaUrbana"),   Text("KmsAdicionales"),          Text("PrecioKmAdicional"),
      Text("KmsAdicionalesCamino"), Text("PrecioKmAdicionalCamino"), Text("PrecioPeajes"),
      Text("HsAdicionalDemora"),    Text("PrecioHAdicionalDemora"),  Text("HsRescate"),
      Text("PrecioHRescate")};
  SetText("PrecioTotal", pellamar::TotalText(pellamar::PriceTotal(b)));
}

std::string ServicePanel::BoxCaption(const char* box) const {
  auto label = [this](const char* name) {
    auto* l = main_->findChild<QLabel*>(name);
    std::string t = l ? S(l->text()) : name;
    while (!t.empty() && (t.back() == ':' || t.back() == ' ')) t.pop_back();
    return t;
  };
  const std::string_view name(box);
  for (const ModOstrevo::PriceConcept& c : ModOstrevo::PriceConcepts()) {
    if (c.countLabel && name == ControlOf(c.count)) return "\"" + label(c.countLabel) + "\"";
    // The two unit prices of a row share their label: the count beside
    // each tells them apart.
    if (name == ControlOf(c.price))
      return "\"" + label(c.priceLabel) + "\"" + (c.countLabel ? " (" + label(c.countLabel) + ")" : "");
  }
  return "\"Precio Total\"";
}

void ServicePanel::RefuseAmount(const char* box) {
  ui::MessageBox(main_, pellamar::NoAmountMessage(BoxCaption(box), Text(box)), ui::MsgButtons::Ok,
                 ui::MsgIcon::Warning, "Asignar Precios");
  if (auto* e = main_->findChild<QLineEdit*>(box)) {
    e->setFocus();
    e->selectAll();
  }
}

void ServicePanel::cmdAsignar_Click() {
  auto* list = main_->findChild<QListWidget*>("ListPreServicio");
  const int k = SelectedLine();
  const std::optional<ModOstrevo::FoundServiceFile> file = main_->FoundFileOf(k);
  if (k >= 0 && !file) {
    // Found only in a day file: there is no file to price, and what the
    // user typed stays.
    pellamar::AssignResult none;
    none.status = pellamar::AssignStatus::NoServiceFile;
    ui::MessageBox(main_, pellamar::AssignMessage(none), ui::MsgButtons::Ok, ui::MsgIcon::Information,
                   "Asignar Precios");
    return;
  }
  if (file) {
    for (const char* n : {"KmsAdicionales", "PrecioKmAdicional", "PrecioPeajes", "PrecioTotal"})
      if (Text(n).empty()) {
        list->setFocus();
        return;
      }
    // The radius is chosen before anything is asked, and before the amounts
    // are mended: choosing it afterwards would reset them.
    const QList<QRadioButton*> options = main_->findChildren<QRadioButton*>("OpcionMovidaUrbana");
    int radioOption = -1;
    for (QRadioButton* o : options)
      if (o->isChecked()) radioOption = o->property("Index").toInt();
    if (radioOption < 0) {
      pellamar::AssignResult none;
      none.status = pellamar::AssignStatus::NoRadiusOption;
      ui::MessageBox(main_, pellamar::AssignMessage(none), ui::MsgButtons::Ok, ui::MsgIcon::Warning,
                     "Asignar Precios");
      for (QRadioButton* o : options) {
        if (o->property("Index").toInt() != 0) continue;
        // Marked as the keys' focus, as Tab marks it: the arrows and the
        // space choose there.
        o->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        o->setFocus();
      }
      return;
    }
    // A box the user sees must hold an amount before anything is asked:
    // it would be stored as 0 while the box goes on showing what was typed.
    std::vector<const char*> boxes = PriceBoxes();
    boxes.push_back("PrecioTotal");
    auto shown = [this](const char* n) {
      auto* e = main_->findChild<QLineEdit*>(n);
      return e && e->isVisibleTo(main_);
    };
    for (const char* n : boxes)
      if (shown(n) && !pellamar::AmountOf(Text(n))) {
        RefuseAmount(n);
        return;
      }
    if (ui::MessageBox(main_, W("¿Desea asignar la presente información al Servicio seleccionado?"),
                       ui::MsgButtons::YesNo, ui::MsgIcon::Information, "Asignar Precios",
                       ui::MsgResult::No) != ui::MsgResult::Yes)
      return;
    // A box that the company's table hides is none of the user's typing:
    // what reads as no amount there counts 0, as it did in the total.
    auto amount = [&](const char* n) {
      const std::string t = Text(n);
      return shown(n) || pellamar::AmountOf(t) ? t : std::string("0");
    };
    pellamar::PriceAssignment a;
    a.boxes = {amount("PrecioMovidaUrbana"),   amount("KmsAdicionales"),          amount("PrecioKmAdicional"),
               amount("KmsAdicionalesCamino"), amount("PrecioKmAdicionalCamino"), amount("PrecioPeajes"),
               amount("HsAdicionalDemora"),    amount("PrecioHAdicionalDemora"),  amount("HsRescate"),
               amount("PrecioHRescate")};
    a.PrecioTotal = Text("PrecioTotal");
    a.radioOption = radioOption;
    a.user = main_->Acceso().CurrentFullName();
    // Reading the service and probing the copies serve the window's events:
    // line k must still be this service's when it leaves the lists.
    const ui::LongStep step;
    const pellamar::AssignResult r = pellamar::AssignPrices(&*file, a);
    if (r.status == pellamar::AssignStatus::NotANumber) {
      RefuseAmount(r.box.c_str());
      return;
    }
    if (r.status != pellamar::AssignStatus::Saved) {
      // Refused or not written: the service and what was typed stay, and
      // the line keeps its file as the read left it (numbered, say).
      if (r.status == pellamar::AssignStatus::NotSaved) main_->SetFoundFile(k, r.file);
      ui::MessageBox(main_, pellamar::AssignMessage(r), ui::MsgButtons::Ok, ui::MsgIcon::Warning,
                     "Asignar Precios");
      return;
    }
    delete list->takeItem(k);
    if (static_cast<size_t>(k) < main_->ListServicio.size())
      main_->ListServicio.erase(main_->ListServicio.begin() + k);
    list->setCurrentRow(k - 1);
    if (k == 0) main_->ListPreServicio_Click();
  }
  for (const char* n : PriceBoxes()) SetText(n, "0");
  SetText("PrecioTotal", "0");
  for (QRadioButton* o : main_->findChildren<QRadioButton*>("OpcionMovidaUrbana"))
    if (o->property("Index").toInt() == 0) o->setChecked(true);
  OpcionMovidaUrbana_Click(0);
  if (list) list->setFocus();
}
