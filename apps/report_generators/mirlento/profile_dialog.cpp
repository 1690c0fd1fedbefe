/*
 * Edits the user's report profiles: a sorted list of names and, for the selected one, the ticks of
 * the fields its report shows. The names live in the combo box, filled by SetNames and read back
 * with Names, so adding or removing one changes no setting here. The ticks go straight to and from
 * profiles_, keyed by name and a field number counted from 1. Leaving by button, close box or Esc
 * just hides the dialog, which keeps its list for the next showing.
 */
#include "apps/report_generators/mirlento/profile_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"

using ui::Q;
using ui::S;

// profiles is kept by reference and must outlive the dialog.
Dialog::Dialog(mirlento::ReportProfiles& profiles, QWidget* owner) : QDialog(owner), profiles_(profiles) {
  setObjectName("Dialog");
  setWindowTitle(Q(W("Selección de Campos")));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);

  auto* perfil = new QGroupBox(Q("Perfil:"), this);
  ComboPerfil = new QComboBox(perfil);
  ComboPerfil->setObjectName("ComboPerfil");
  ComboPerfil->setEditable(false);
  cmdAgregar = new QPushButton(Q("Agregar"), perfil);
  cmdAgregar->setObjectName("cmdAgregar");
  cmdQuitar = new QPushButton(Q("Quitar"), perfil);
  cmdQuitar->setObjectName("cmdQuitar");
  auto* perfilRow = new QHBoxLayout(perfil);
  perfilRow->addWidget(ComboPerfil, 1);
  perfilRow->addWidget(cmdAgregar);
  perfilRow->addWidget(cmdQuitar);

  CancelButton = new QPushButton(Q("Ocultar"), this);
  CancelButton->setObjectName("CancelButton");

  auto* campos = new QGroupBox(Q("Campos Visibles:"), this);
  auto* grid = new QGridLayout(campos);
  const auto& captions = mirlento::FieldCaptions();
  // Rounds up to fill three columns from the top: 46 fields give (46 + 2) / 3 = 16 rows, so the
  // columns hold 16, 16 and 14 boxes and the last box, 45, lands in row 13 of column 2.
  const int perColumn = (mirlento::kFieldCount + 2) / 3;
  for (int i = 0; i < mirlento::kFieldCount; ++i) {
    auto* box = new QCheckBox(Q(captions[static_cast<size_t>(i)]), campos);
    // Object names count from 0, while the settings count fields from 1: CheckField_0 is field 1.
    box->setObjectName(QString("CheckField_%1").arg(i));
    grid->addWidget(box, i % perColumn, i / perColumn);
    CheckField.push_back(box);
  }
  cmdGrabar = new QPushButton(Q("Grabar"), campos);
  cmdGrabar->setObjectName("cmdGrabar");
  // The row after the last full one, so the button cannot share a cell with a box.
  grid->addWidget(cmdGrabar, perColumn, 2);

  auto* top = new QHBoxLayout;
  top->addWidget(perfil, 1);
  top->addWidget(CancelButton);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(campos);

  // The box refuses a name the settings file cannot keep as typed: two
  // names that differ only there would share one set of keys.
  AskName = [this](std::string& name) {
    name = ui::InputBox(this, "Ingrese el nombre del nuevo Perfil:", "Nuevo Perfil", "");
    // An empty answer counts as a cancelled box.
    return !name.empty();
  };
  // Runs on a change of index, by the user or by code; the methods that rearrange the list block
  // it.
  connect(ComboPerfil, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { ComboPerfil_Click(); });
  connect(cmdAgregar, &QPushButton::clicked, this, [this] { cmdAgregar_Click(); });
  connect(cmdQuitar, &QPushButton::clicked, this, [this] { cmdQuitar_Click(); });
  connect(cmdGrabar, &QPushButton::clicked, this, [this] { cmdGrabar_Click(); });
  // Hiding also ends a running exec(), so the caller goes on from here.
  connect(CancelButton, &QPushButton::clicked, this, [this] { hide(); });
}

std::vector<std::string> Dialog::CheckCaptions() const {
  std::vector<std::string> v;
  for (QCheckBox* b : CheckField) v.push_back(S(b->text()));
  return v;
}

std::vector<std::string> Dialog::Names() const {
  std::vector<std::string> v;
  for (int i = 0; i < ComboPerfil->count(); ++i) v.push_back(S(ComboPerfil->itemText(i)));
  return v;
}

void Dialog::SetNames(const std::vector<std::string>& names) {
  // Clearing and inserting move the current index, and each move would otherwise reload the boxes
  // from the settings.
  QSignalBlocker block(ComboPerfil);
  ComboPerfil->clear();
  for (const std::string& n : names) AddSorted(n);
  ComboPerfil->setCurrentIndex(-1);
}

// Inserts without changing which name is selected. A name equal but for case goes after the one
// already there.
void Dialog::AddSorted(const std::string& name) {
  // The list keeps itself in alphabetical order, letter case ignored.
  int at = 0;
  while (at < ComboPerfil->count() && win1252::CompareNoCase(S(ComboPerfil->itemText(at)), name) <= 0) ++at;
  QSignalBlocker block(ComboPerfil);
  const int current = ComboPerfil->currentIndex();
  ComboPerfil->insertItem(at, Q(name));
  // Qt selects the first item put into an empty list, so -1 is set again. Otherwise the selection
  // follows its name: with "A", "C" and "C" current at 1, adding "B" at 1 moves the index to 2.
  ComboPerfil->setCurrentIndex(current < 0 ? -1 : (current >= at ? current + 1 : current));
}

// Loads the selected profile's fields into the boxes; with no selection they are all cleared and
// the settings are not asked.
void Dialog::ComboPerfil_Click() {
  const int idx = ComboPerfil->currentIndex();
  const std::string name = idx < 0 ? std::string() : S(ComboPerfil->itemText(idx));
  for (int i = 0; i < static_cast<int>(CheckField.size()); ++i)
    CheckField[static_cast<size_t>(i)]->setChecked(idx >= 0 && profiles_.Fields_LoadSetting(name, i + 1));
}

void Dialog::cmdAgregar_Click() {
  if (ComboPerfil->count() >= mirlento::kMaxProfiles) {
    // A name beyond the 20th could not be read back: it would be lost.
    ui::MessageBox(this,
                   W("No se pueden crear más de ") + std::to_string(mirlento::kMaxProfiles) +
                       " perfiles. Quite un perfil antes de agregar otro.",
                   ui::MsgButtons::Ok, ui::MsgIcon::Information);
    return;
  }
  std::string name;
  if (!AskName(name)) return;
  // The settings give names back trimmed: an untrimmed one would keep its
  // fields under keys that its name no longer finds, and its place in the
  // sorted list.
  name = tools::TrimBlanks(name);
  // AskName accepts an answer of blanks alone, which trimming leaves empty.
  if (name.empty()) return;
  if (name.find('=') != std::string::npos) {
    // The name becomes part of the keys of the profile's fields in
    // registro.cfg, where an "=" would end the key.
    ui::MessageBox(this, W("El nombre del perfil no puede contener el signo \"=\"."), ui::MsgButtons::Ok,
                   ui::MsgIcon::Information);
    return;
  }
  AddSorted(name);
}

void Dialog::cmdQuitar_Click() {
  const int idx = ComboPerfil->currentIndex();
  if (idx < 0) return;
  // A stray Enter keeps the profile.
  if (ui::MessageBox(this, "Desea eliminar el perfil actual?", ui::MsgButtons::YesNo, ui::MsgIcon::Question,
                     "", ui::MsgResult::No) != ui::MsgResult::Yes)
    return;
  // Removing the current item would select a neighbour and load its fields. The fields saved under
  // the removed name are not touched.
  QSignalBlocker block(ComboPerfil);
  ComboPerfil->removeItem(idx);
  ComboPerfil->setCurrentIndex(-1);
}

// Writes the unticked boxes too, so that a field taken out of the profile replaces its earlier
// stored value.
void Dialog::cmdGrabar_Click() {
  const int idx = ComboPerfil->currentIndex();
  const std::string name = idx < 0 ? std::string() : S(ComboPerfil->itemText(idx));
  for (int i = 0; i < static_cast<int>(CheckField.size()); ++i)
    profiles_.Fields_SaveSetting(name, i + 1,
                                 CheckField[static_cast<size_t>(i)]->checkState() == Qt::Checked);
}

void Dialog::closeEvent(QCloseEvent* e) {
  e->ignore();
  hide();
}

// Esc reaches QDialog through reject(), so it leaves the same way as the button.
void Dialog::reject() { hide(); }
