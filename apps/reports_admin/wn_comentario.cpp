#include "apps/reports_admin/wn_comentario.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "apps/reports_admin/logic/comment_entry.h"
#include "apps/reports_admin/service_panel.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/long_step.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/stored_text.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/base/window_placement.h"

using ui::Q;
using ui::S;

wnComentario::wnComentario(wnPrincipalList* main) : QDialog(main), main_(main) {
  setObjectName("wnComentario");
  setWindowTitle("Comentario");
  // No close item: "&Ocultar" and Escape close the window.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                 ~Qt::WindowCloseButtonHint);
  auto* outer = new QVBoxLayout(this);
  lista_ = new QListWidget(this);
  lista_->setObjectName("ListaComentarios");
  outer->addWidget(lista_, 1);
  auto* row = new QHBoxLayout;
  tipo_ = new QComboBox(this);
  tipo_->setObjectName("TipoNewComentario");
  // The text of a text comment and the concept and value of a typed entry
  // share one place: choosing a kind never changes the window's size.
  entry_ = new QStackedWidget(this);
  texto_ = new QLineEdit(entry_);
  texto_->setObjectName("NewComentario");
  typed_ = new QWidget(entry_);
  auto* typedRow = new QHBoxLayout(typed_);
  typedRow->setContentsMargins(0, 0, 0, 0);
  subTipo_ = new QComboBox(typed_);
  subTipo_->setObjectName("TipoNewSubComentario");
  valor_ = new QLineEdit(typed_);
  valor_->setObjectName("NewSubComentario");
  typedRow->addWidget(subTipo_);
  typedRow->addWidget(valor_);
  entry_->addWidget(texto_);
  entry_->addWidget(typed_);
  // As wide as the longest concept of any kind, so that no kind widens it.
  subTipo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (const std::string& k : pellamar::CommentKinds())
    for (const std::string& c : pellamar::ConceptsOf(k)) subTipo_->addItem(Q(c));
  subTipo_->setMinimumWidth(subTipo_->sizeHint().width());
  subTipo_->clear();
  subTipo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto* agregar = new QPushButton("&Agregar", this);
  agregar->setObjectName("cmdAceptar");
  agregar->setAutoDefault(false);
  auto* ocultar = new QPushButton("&Ocultar", this);
  ocultar->setObjectName("cmdCancelar");
  ocultar->setAutoDefault(false);
  for (QWidget* w : std::initializer_list<QWidget*>{tipo_, entry_, agregar, ocultar}) row->addWidget(w);
  row->setStretchFactor(entry_, 1);
  outer->addLayout(row);
  for (const std::string& k : pellamar::CommentKinds()) tipo_->addItem(Q(k));
  connect(tipo_, &QComboBox::currentIndexChanged, this, [this] { TipoNewComentario_Click(); });
  // Enter in the kind list goes on to the entry of the kind, in the closed
  // box and in its open list alike (the list takes the item first).
  tipo_->installEventFilter(this);
  tipo_->view()->installEventFilter(this);
  connect(agregar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
  connect(texto_, &QLineEdit::returnPressed, this, [this] { cmdAceptar_Click(); });
  connect(valor_, &QLineEdit::returnPressed, this, [this] { cmdAceptar_Click(); });
  connect(ocultar, &QPushButton::clicked, this, &QDialog::reject);
  tipo_->setCurrentIndex(0);
  TipoNewComentario_Click();
  CargarComentarios();
}

bool wnComentario::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && (watched == tipo_ || watched == tipo_->view())) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == tipo_) {
        TipoNewComentario_KeyEnter();
        return true;
      }
      // The open list chooses its item and closes on this key: the focus
      // moves once it has.
      QTimer::singleShot(0, this, [this] {
        if (!tipo_->view()->isVisible()) TipoNewComentario_KeyEnter();
      });
    }
  }
  return QDialog::eventFilter(watched, e);
}

void wnComentario::TipoNewComentario_KeyEnter() {
  (subTipo_->isVisibleTo(this) ? static_cast<QWidget*>(subTipo_) : texto_)->setFocus();
}

void wnComentario::showEvent(QShowEvent* e) {
  ui::CentreOverOwner(this, main_);
  QDialog::showEvent(e);
  activateWindow();
  // The first keys typed go into the text of the chosen kind.
  (texto_->isVisibleTo(this) ? texto_ : valor_)->setFocus();
}

std::string wnComentario::Observaciones() const {
  view::Control* c = main_->View().Find("Observaciones");
  std::string text = c ? c->Text() : "";
  if (text.find('\r') == std::string::npos) {  // the box may give bare line feeds
    std::string out;
    for (char ch : text) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    text = out;
  }
  return text;
}

void wnComentario::TipoNewComentario_Click() {
  const std::string kind = S(tipo_->currentText());
  subTipo_->clear();
  const std::vector<std::string>& concepts = pellamar::ConceptsOf(kind);
  const bool typed = kind == "Gasto" || kind == "Cobro" || kind == "Servicio";
  for (const std::string& c : concepts) subTipo_->addItem(Q(c));
  if (!concepts.empty()) subTipo_->setCurrentIndex(0);
  entry_->setCurrentWidget(typed ? typed_ : static_cast<QWidget*>(texto_));
}

void wnComentario::cmdAceptar_Click() {
  // The box its kind stores is kept as typed, or nothing is written and
  // the box keeps it to be mended.
  const std::string kind = S(tipo_->currentText());
  QLineEdit* box = kind == "Texto" ? texto_ : valor_;
  const std::optional<std::string> typed =
      ui::StoredOrRefusedIn(this, box, box->text(), "No se puede guardar el comentario", "Comentario");
  if (!typed) return;
  pellamar::CommentInput in{kind, box == texto_ ? *typed : "", S(subTipo_->currentText()),
                            box == valor_ ? *typed : ""};
  const std::string notes =
      pellamar::NotesWithComment(Observaciones(), in, DateTime::Now(), main_->Acceso().CurrentFullName());
  auto* list = main_->findChild<QListWidget*>("ListPreServicio");
  const int k = list ? list->currentRow() : -1;
  // The selected line's own file, as the search found it.
  const std::optional<ModOstrevo::FoundServiceFile> file = main_->FoundFileOf(k);
  if (k >= 0 && !file) {
    // Found only in a day file: there is no file to hold the comment, and
    // what the user typed stays until the window closes.
    ui::MessageBox(this, pellamar::NoServiceFileMessage("no se le puede agregar un comentario"),
                   ui::MsgButtons::Ok, ui::MsgIcon::Information, "Comentario");
    return;
  }
  if (file) {
    // Reading the notes back serves the window's events.
    const ui::LongStep step;
    pellamar::SavedService s = pellamar::SaveComment(&*file, notes);
    lastSaved_ = s.saved;
    if (!s.saved)
      ui::MessageBox(this, pellamar::FoundFileMessage(s.status, s.file, "el comentario no se agregó"),
                     ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    ServicePanel::ReplaceFoundService(main_, k, s);
  }
  texto_->clear();
  valor_->clear();
  CargarComentarios();
}

void wnComentario::CargarComentarios() {
  lista_->clear();
  for (const std::string& line : pellamar::CommentLines(Observaciones())) lista_->addItem(Q(line));
  lista_->setCurrentRow(lista_->count() - 1);
  tipo_->setCurrentIndex(0);
  texto_->clear();
  if (isVisible()) tipo_->setFocus();
}
