#include "apps/reports_admin/wn_search_reportes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "apps/reports_admin/wn_principal_list.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/base/window_placement.h"

// A tool window of the main window: over it, and out of the task bar.  Its
// Alt keys, some of them letters of the main window too, press its own
// buttons by the window layer's rule (ui::UseOwnWindowKeys).
wnSearchReportes::wnSearchReportes(wnPrincipalList* main) : QWidget(main, Qt::Tool), main_(main) {
  setObjectName("wnSearchReportes");
  setWindowTitle(ui::Q(W("Búsqueda")));
  auto* outer = new QVBoxLayout(this);
  auto* frame = new QGroupBox("Texto a buscar:", this);
  auto* fl = new QVBoxLayout(frame);
  texto_ = new QLineEdit(frame);
  texto_->setObjectName("TextoABuscar");
  texto_->installEventFilter(this);
  fl->addWidget(texto_);
  outer->addWidget(frame);
  auto* style = new QGroupBox("Estilo", this);
  auto* sl = new QHBoxLayout(style);
  const char* names[] = {"Y", "Ó"};
  for (int i = 0; i < 2; ++i) {
    estilo_[i] = new QRadioButton(ui::Q(W(names[i])), style);
    estilo_[i]->setObjectName("OptEstilo");
    estilo_[i]->setProperty("Index", i);
    sl->addWidget(estilo_[i]);
  }
  estilo_[0]->setChecked(true);
  outer->addWidget(style);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  connect(button("cmdBuscar", "&Buscar"), &QPushButton::clicked, this, [this] { cmdBuscar_Click(); });
  connect(button("cmdBuscarSiguiente", "&Siguiente"), &QPushButton::clicked, this,
          [this] { cmdBuscarSiguiente_Click(); });
  connect(button("cmdBuscarAnterior", "&Anterior"), &QPushButton::clicked, this,
          [this] { cmdBuscarAnterior_Click(); });
  connect(button("cmdOcultar", "&Ocultar"), &QPushButton::clicked, this, [this] { hide(); });
  outer->addLayout(buttons);
}

void wnSearchReportes::cmdBuscar_Click() {
  search_.Restart();
  BuscarCoincidencia(true);
  if (auto* next = findChild<QPushButton*>("cmdBuscarSiguiente")) next->setFocus();
}

void wnSearchReportes::BuscarCoincidencia(bool forward) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Cut as typed, each word then as the services hold it: a word that the
  // code page cannot hold is in no service, never its lossy "?" form.
  const QString typed = texto_->text();
  std::vector<pellamar::SearchWord> words;
  for (std::u16string_view w : pellamar::SearchWordsOf(std::u16string_view(
           reinterpret_cast<const char16_t*>(typed.utf16()), static_cast<size_t>(typed.size()))))
    words.push_back(ui::Typed(QString::fromUtf16(w.data(), static_cast<qsizetype>(w.size()))).text);
  const std::optional<int> hit = search_.Next(main_->ListServicio, words, forward, estilo_[0]->isChecked());
  QApplication::restoreOverrideCursor();
  auto* list = main_->findChild<QListWidget*>("ListPreServicio");
  if (hit && list && *hit < list->count()) {
    list->setCurrentRow(*hit);  // shows the service
    return;
  }
  // The keys come back from the box to the control the search gives them,
  // not to the words as when the user comes back to the window.
  backFromBox_ = isActiveWindow();
  ui::MessageBox(this, "No hay mas coincidencias");
  if (isActiveWindow()) backFromBox_ = false;
  texto_->setFocus();
}

void wnSearchReportes::showEvent(QShowEvent* e) {
  // Opened the first time over the main window; afterwards it comes back
  // where the user left it.
  if (!placed_) ui::CentreOverOwner(this, main_);
  placed_ = true;
  QWidget::showEvent(e);
  activateWindow();
  texto_->setFocus();
}

void wnSearchReportes::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    if (!backFromBox_) texto_->setFocus();
    backFromBox_ = false;
  }
  QWidget::changeEvent(e);
}

void wnSearchReportes::closeEvent(QCloseEvent* e) {
  e->ignore();
  hide();
}

bool wnSearchReportes::eventFilter(QObject* o, QEvent* e) {
  if (o == texto_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      cmdBuscar_Click();
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      hide();
      return true;
    }
  }
  if (o == texto_ && e->type() == QEvent::FocusIn) texto_->selectAll();
  return QWidget::eventFilter(o, e);
}
