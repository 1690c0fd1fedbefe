// Main window: the search, the keyboard flow of its fields, the selected
// service and the summary list for the company programs.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "apps/reports_admin/wn_diskette_cia.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/shown_path.h"
#include "suite_data/service_line.h"
#include "suite_data/service_view.h"
#include "suite_data/suite_config.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/long_step.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/stored_text.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/base/window_action.h"
#include "ui_helpers/controls/date_picker.h"

using ui::Q;
using ui::S;

namespace {

pellamar::CivilDate Civil(const QDate& d) { return {d.year(), d.month(), d.day()}; }

DateTime AsDate(const pellamar::CivilDate& d) {
  return DateTime::TryFromParts(d.year, d.month, d.day).value_or(DateTime());
}

// Where a line of ListPreServicio keeps its service file.
constexpr int kFoundFileRole = Qt::UserRole + 1;

bool IsEnter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int k = static_cast<QKeyEvent*>(e)->key();
  return k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

void wnPrincipalList::cmdBuscar_Click() {
  // A date box whose text is no date: nothing is searched until it is mended.
  for (const auto& [box, caption] : {std::pair{seekFechaIni_, "De:"}, std::pair{seekFechaFin_, "A:"}}) {
    if (ui::DatePicker::EntryIsDate(box)) continue;
    ui::MessageBox(this, W("La fecha de \"") + caption + W("\" no es válida: corríjala para buscar."),
                   ui::MsgButtons::Ok, ui::MsgIcon::Warning);
    box->setFocus();
    return;
  }
  const std::optional<std::array<std::string, 3>> criteria = TypedCriteria();
  if (!criteria) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  listPreServicio_->setCurrentRow(-1);
  ListPreServicio_Click();
  // Hidden while it fills, its room kept: nothing else of the window moves,
  // and its caption says that a search runs (the window takes no input
  // meanwhile).
  listPreServicio_->hide();
  frameListado_->setTitle("Listado: buscando servicios...");
  ScanServicios((*criteria)[0], (*criteria)[1], "*" + (*criteria)[2]);
  frameListado_->setTitle(Q("Listado: " + std::to_string(ListServicio.size()) + " servicios."));
  listPreServicio_->show();
  QApplication::restoreOverrideCursor();
  if (!lastSearchError_.empty()) ui::MessageBox(this, lastSearchError_);
}

std::optional<std::array<std::string, 3>> wnPrincipalList::TypedCriteria() {
  // Such a text would reach the search as "?", which matches any letter,
  // and the summary list's header could not name it.
  const struct {
    QWidget* box;
    QString typed;
    const char* refused;
  } boxes[] = {{seekEmpresa_, seekEmpresa_->currentText(), "No se puede buscar por la empresa"},
               {seekPatente_, seekPatente_->text(), "No se puede buscar por la patente"},
               {seekMovil_, seekMovil_->currentText(), "No se puede buscar por el móvil"}};
  std::array<std::string, 3> out;
  for (size_t i = 0; i < out.size(); ++i) {
    std::optional<std::string> typed =
        ui::StoredOrRefusedIn(this, boxes[i].box, boxes[i].typed, W(boxes[i].refused));
    if (!typed) return std::nullopt;
    out[i] = std::move(*typed);
  }
  return out;
}

void wnPrincipalList::ScanServicios(std::optional<std::string> slSeekEmpresa,
                                    std::optional<std::string> slSeekPatente,
                                    std::optional<std::string> slSeekMovil) {
  // Reading a service file serves the window's events: no input may start
  // another search, or an edit of the lists, before both are filled.
  const ui::LongStep step;
  listPreServicio_->clear();
  ListServicio.clear();
  lastSearchError_.clear();
  emit searchStarted();
  pellamar::SearchFilters f;
  f.first = Civil(seekFechaIni_->date());
  f.last = Civil(seekFechaFin_->date());
  f.company = slSeekEmpresa;
  f.plate = slSeekPatente;
  f.mobile = slSeekMovil;
  f.price = optPrecio_[0]->isChecked()   ? pellamar::PriceFilter::Priced
            : optPrecio_[1]->isChecked() ? pellamar::PriceFilter::Unpriced
                                         : pellamar::PriceFilter::All;
  // The summary list's header names the search that filled the list.
  std::string mobile = slSeekMovil.value_or("");
  if (!mobile.empty() && mobile[0] == '*') mobile.erase(0, 1);
  lastSearch_ = SearchHeader{f.first, f.last, slSeekEmpresa.value_or(""), slSeekPatente.value_or(""), mobile};
  try {
    pellamar::SearchResult r = pellamar::ScanHistory(ModOstrevo::HistoryFolder, f);
    // Both lists are this search's, whatever the window did meanwhile.
    listPreServicio_->clear();
    for (size_t i = 0; i < r.display.size(); ++i) {
      auto* item = new QListWidgetItem(Q(r.display[i]));
      if (i < r.files.size() && !r.files[i].Name().empty())
        item->setData(kFoundFileRole, QVariant::fromValue(r.files[i]));
      listPreServicio_->addItem(item);
    }
    ListServicio = std::move(r.lines);
    if (!r.problems.empty()) {
      // The first files are named and the rest counted: the message fits
      // the screen however many files were passed over.
      constexpr size_t kNamed = 10;
      std::string files;
      for (size_t i = 0; i < r.problems.size() && i < kNamed; ++i)
        files += "\r\n" + r.problems[i].description + ": " + ospath::ShownPath(r.problems[i].file);
      if (const size_t rest = r.problems.size() > kNamed ? r.problems.size() - kNamed : 0)
        files += "\r\n... y " + std::to_string(rest) + (rest == 1 ? W(" archivo más.") : W(" archivos más."));
      lastSearchError_ = W("La operación de búsqueda generó el siguiente error:") + "\r\n" +
                         W("Archivos que no se pudieron leer y se pasaron por alto(") +
                         std::to_string(r.problems.size()) + ")" + files;
    }
  } catch (const std::exception& e) {
    // Shown with the search's result, once the list is filled.
    AddsSystem::App_Log("Buscar servicios", e.what());
    lastSearchError_ = W("La operación de búsqueda generó el siguiente error:") + "\r\n" + e.what() + "(0)";
  }
  // Both lists always hold the same services.
  while (listPreServicio_->count() > static_cast<int>(ListServicio.size()))
    delete listPreServicio_->takeItem(listPreServicio_->count() - 1);
  if (ListServicio.size() > static_cast<size_t>(listPreServicio_->count()))
    ListServicio.resize(static_cast<size_t>(listPreServicio_->count()));
}

void wnPrincipalList::ListPreServicio_Click() {
  ui::RunWindowAction(this, "Mostrar servicio", [this] {
    const int row = listPreServicio_->currentRow();
    if (row < 0 || static_cast<size_t>(row) >= ListServicio.size()) {
      ClearServiceBoxes();
      return;
    }
    const std::string display = S(listPreServicio_->item(row)->text());
    listPreServicio_->setToolTip(Q(display));
    std::string copy = ListServicio[static_cast<size_t>(row)];
    const ServiceRecord r = ModOstrevo::LineToService(copy);
    ModOstrevo::ApplyPriceConcepts(view_, tools::TrimBlanks(r.Empresa));
    std::string line = ListServicio[static_cast<size_t>(row)];
    ModOstrevo::ShowService(view_, "", true, std::nullopt, &line);
    if (ModOstrevo::UserAccessEnabled && !(acceso_ && acceso_->HasRight("precios")))
      cmdAsignar_->setEnabled(false);
    // The line's own file, which its fields 8 and 9 show.
    const std::optional<ModOstrevo::FoundServiceFile> file = FoundFileOf(row);
    view_.Find("FileServicio")->SetText(file ? file->Name() : "");
    view_.Find("PathServicio")->SetText(file ? file->Folder() : "");
  });
}

std::optional<ModOstrevo::FoundServiceFile> wnPrincipalList::FoundFileOf(int row) const {
  const QListWidgetItem* item = row >= 0 ? listPreServicio_->item(row) : nullptr;
  const QVariant v = item ? item->data(kFoundFileRole) : QVariant();
  if (!v.canConvert<ModOstrevo::FoundServiceFile>()) return std::nullopt;
  return v.value<ModOstrevo::FoundServiceFile>();
}

void wnPrincipalList::SetFoundFile(int row, const ModOstrevo::FoundServiceFile& file) {
  if (QListWidgetItem* item = row >= 0 ? listPreServicio_->item(row) : nullptr)
    item->setData(kFoundFileRole, QVariant::fromValue(file));
}

void wnPrincipalList::ClearServiceBoxes() {
  auto set = [this](const char* name, const std::string& v) {
    if (view::Control* c = view_.Find(name)) c->SetText(v);
  };
  set("FrameEvento", "Servicio:");
  for (const char* n :
       {"Empresa", "Telefono", "Denunciante", "Pasador", "Ubicacion", "Localidad", "Desperfecto", "Destino",
        "CodAutorizacion", "Historico", "HoraInicio", "HoraAsignadoMovil", "HoraLlegada", "HoraFinalizado",
        "Vehiculo", "Patente", "Color", "Titular"})
    set(n, "");
  for (const char* n : {"Movil", "Chofer", "TipoServicioInicial", "TipoServicioFinal"})
    if (view::Control* c = view_.Find(n)) c->SetSelectedIndex(-1);
  if (view::Control* c = view_.Find("ListaComentarios")) c->ClearItems();
  for (const char* n : {"OdometroFinal", "OdometroFinalDiferencia", "OdometroInicial", "OdometroLlegada",
                        "OdometroLlegadaDiferencia", "HoraFinalizadoDiferencia", "HoraLlegadaDiferencia",
                        "Demora", "FileServicio", "PathServicio", "Observaciones"})
    set(n, "");
  const std::string zero = ModOstrevo::MoneyText("0");
  for (const char* n : {"PrecioMovidaUrbana", "KmsAdicionales", "PrecioKmAdicional", "KmsAdicionalesCamino",
                        "PrecioKmAdicionalCamino", "PrecioPeajes", "HsAdicionalDemora",
                        "PrecioHAdicionalDemora", "HsRescate", "PrecioHRescate", "PrecioTotal"})
    set(n, zero);
  for (int i : {0, 1})
    if (view::Control* o = view_.Find("OpcionMovidaUrbana", i)) o->SetChecked(false);
  for (const char* n : {"NombreCargo", "NombreAsigno", "NombreFinalizo", "NombreCerro"}) set(n, "");
}

void wnPrincipalList::cmdLimpiar_Click() {
  listPreServicio_->setCurrentRow(-1);
  listPreServicio_->clearSelection();
  ListPreServicio_Click();
}

void wnPrincipalList::ListDoubleClick() {
  if (listPreServicio_->currentRow() < 0) return;
  auto* total = findChild<QLineEdit*>("PrecioTotal");
  if (!total || !total->text().isEmpty()) return;
  // The first price box that the price concepts show takes the focus.
  for (const char* n : {"KmsAdicionales", "PrecioMovidaUrbana", "PrecioPeajes", "KmsAdicionalesCamino",
                        "HsAdicionalDemora", "HsRescate", "PrecioTotal"}) {
    auto* box = findChild<QLineEdit*>(n);
    if (box && !box->isHidden()) {
      box->setFocus();
      return;
    }
  }
}

namespace {

// The ways into a box that come from the keyboard: the list drops down
// for them.  A click brings its own way to the list (the arrow), and the
// focus that comes back when a list or another window closes brings none.
bool FromKeyboard(Qt::FocusReason r) {
  return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
}

// The item of the open list that the user highlighted (by the arrows, by
// typing or with the pointer), or -1.  An item that is only current, as a
// list makes its first one when it takes the focus, was not chosen.
int HighlightedRow(QComboBox* c) {
  const QModelIndex i = c->view()->currentIndex();
  return i.isValid() && c->view()->selectionModel()->isSelected(i) ? i.row() : -1;
}

void Highlight(QComboBox* c, int row) {
  QAbstractItemView* v = c->view();
  if (row < 0) {
    v->setCurrentIndex(QModelIndex());
    v->selectionModel()->clearSelection();
  } else {
    v->setCurrentIndex(c->model()->index(row, c->modelColumn()));
  }
}

// What the user typed into the box: its text without the tail that the
// box's completion proposes (selected after the cursor).
QString Typed(const QLineEdit* e) {
  if (e->hasSelectedText() && e->selectionEnd() == e->text().size())
    return e->text().left(e->selectionStart());
  return e->text();
}

}  // namespace

void wnPrincipalList::KeepUnchosenUnhighlighted(QComboBox* c) {
  // A list that takes the focus makes its first item current, unselected:
  // drawn as highlighted, though the user chose nothing.  Arrows, typing
  // and the pointer select what they make current.
  QItemSelectionModel* m = c->view()->selectionModel();
  QObject::connect(m, &QItemSelectionModel::currentChanged, c, [c, m](const QModelIndex& now) {
    if (!now.isValid() || m->isSelected(now)) return;
    QMetaObject::invokeMethod(
        c,
        [c, m] {
          const QModelIndex i = m->currentIndex();
          if (i.isValid() && !m->isSelected(i)) Highlight(c, -1);
        },
        Qt::QueuedConnection);
  });
}

void wnPrincipalList::OpenList(QComboBox* c) {
  // Never over a list that is open already, nor for a box out of sight:
  // a list that the toolkit holds open takes all input, shown or not.
  if (!c->isVisible() || !c->isEnabled() || QApplication::activePopupWidget()) return;
  Adds::ComboBox_MuestraLista(c, true);
}

void wnPrincipalList::HighlightHeldItem(QComboBox* c) {
  // Only the item that the box holds is highlighted; else none, so that an
  // Enter takes nothing the user did not choose.  The list on its own would
  // highlight the last item chosen, whatever the box shows now.
  Highlight(c, c->findText(c->currentText(), Qt::MatchFixedString));
}

void wnPrincipalList::FocusFromEnter(QWidget* w) {
  // As Tab brings it: the box's text is selected, so that what is typed
  // next replaces it instead of going after it.
  w->setFocus(Qt::TabFocusReason);
}

bool wnPrincipalList::ListKey(QComboBox* c, QKeyEvent* k) {
  const int key = k->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const bool tab = (key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
                   !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (enter || tab) {
    // What is highlighted, else what is typed (or nothing) stays in the box.
    const int row = HighlightedRow(c);
    Adds::ComboBox_MuestraLista(c, false);
    if (row >= 0) c->setCurrentIndex(row);
    if (enter) {
      EnterChainFrom(c);
    } else {
      // The Tab goes on from the box as if the list had not been open.
      QKeyEvent again(QEvent::KeyPress, key, k->modifiers());
      QCoreApplication::sendEvent(c, &again);
    }
    return true;
  }
  const bool typing = key == Qt::Key_Backspace ||
                      (!k->text().isEmpty() && k->text().at(0).isPrint() &&
                       !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)));
  if (!typing || !c->lineEdit()) return false;
  // Typed into the box, as the open list stands over it; the first item
  // that begins with the typed text is highlighted, none when none does.
  QKeyEvent copy(QEvent::KeyPress, key, k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
  QCoreApplication::sendEvent(c->lineEdit(), &copy);
  const QString typed = Typed(c->lineEdit());
  Highlight(c, typed.isEmpty() ? -1 : c->findText(typed, Qt::MatchStartsWith));
  return true;
}

void wnPrincipalList::EnterChainFrom(QComboBox* c) {
  if (c == seekEmpresa_) {
    FocusFromEnter(seekPatente_);
  } else if (c == seekMovil_) {
    cmdBuscar_Click();
  }
}

bool wnPrincipalList::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::Show) {
    // Every way into a list (the keyboard's, F4, Alt+Down, the arrow)
    // opens it on what the box holds.
    for (QComboBox* c : {seekEmpresa_, seekMovil_})
      if (o == c->view()->window()) HighlightHeldItem(c);
    return false;
  }
  if (e->type() == QEvent::FocusIn) {
    if ((o == seekEmpresa_ || o == seekMovil_) && FromKeyboard(static_cast<QFocusEvent*>(e)->reason()))
      OpenList(static_cast<QComboBox*>(o));
    return false;
  }
  if (e->type() == QEvent::KeyPress) {
    for (QComboBox* c : {seekEmpresa_, seekMovil_})
      if (o == c->view()) return ListKey(c, static_cast<QKeyEvent*>(e));
  }
  if (!IsEnter(e)) return false;
  if (o == seekFechaIni_) {
    FocusFromEnter(seekFechaFin_);
  } else if (o == seekFechaFin_) {
    FocusFromEnter(seekEmpresa_);
    OpenList(seekEmpresa_);
  } else if (o == seekEmpresa_ || o == seekEmpresa_->lineEdit()) {
    EnterChainFrom(seekEmpresa_);
  } else if (o == seekPatente_) {
    FocusFromEnter(seekMovil_);
    OpenList(seekMovil_);
  } else if (o == seekMovil_ || o == seekMovil_->lineEdit()) {
    EnterChainFrom(seekMovil_);
  } else if (o == listPreServicio_) {
    ListDoubleClick();
  } else {
    return false;
  }
  return true;  // Enter is consumed
}

bool wnPrincipalList::WriteSummaryList() {
  std::optional<SearchHeader> h = lastSearch_;
  if (!h) {
    const std::optional<std::array<std::string, 3>> criteria = TypedCriteria();
    if (!criteria) return false;
    h = SearchHeader{Civil(seekFechaIni_->date()), Civil(seekFechaFin_->date()), (*criteria)[0],
                     (*criteria)[1], (*criteria)[2]};
  }
  std::vector<std::string> lines(
      ListServicio.begin(),
      ListServicio.begin() +
          std::min<size_t>(ListServicio.size(), static_cast<size_t>(listPreServicio_->count())));
  return ModOstrevo::WriteSummaryList(listFileNative_, AsDate(h->first), AsDate(h->last), h->company,
                                      h->plate, h->mobile, lines);
}

void wnPrincipalList::cmdDisketteCia_Click() {
  ui::RunWindowAction(this, "Diskette Cia", [this] {
    // A company program would read an empty or stale list: say so and stop.
    if (!WriteSummaryList()) {
      ui::MessageBox(this,
                     "No se pudo grabar el resumen de reportes " + ospath::ShownPath(SummaryListPath()) + ".",
                     ui::MsgButtons::Ok, ui::MsgIcon::Critical);
      return;
    }
    Adds::DateTime_PausaTimer(1);
    auto* dialog = new wnDisketteCia(this, TmpFileUnique);
    if (!dialog->Load()) {
      delete dialog;
      return;
    }
    if (Adds::Shared().Win_InDevelopment()) {
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->show();
    } else {
      dialog->exec();
      delete dialog;
    }
  });
}
