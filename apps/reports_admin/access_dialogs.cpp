// The dialogs of the user access.
#include "apps/reports_admin/access_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/win1252.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/stored_text.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"

using ui::Q;
using ui::S;

namespace {

// The parent given here owns the box, so the dialogs keep plain pointers and delete nothing. With
// `secret` the typed text is masked on screen, but text() still returns it in full.
QLineEdit* Field(QWidget* parent, const char* name, bool secret = false) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  if (secret) e->setEchoMode(QLineEdit::Password);
  return e;
}

QPushButton* Button(QWidget* parent, const char* name, const std::string& caption) {
  auto* b = new QPushButton(Q(caption), parent);
  b->setObjectName(name);
  // Qt makes push buttons inside a dialog auto-default, so Enter could press whichever one has the
  // focus. With that off, Enter goes to the button AddOkCancel marks as default, and
  // UserAdminDialog, which marks none, has no button that Enter presses by default.
  b->setAutoDefault(false);
  return b;
}

// "&Aceptar" (the default button) and "&Cancelar" at the foot of a dialog;
// accept() is virtual, so a dialog's own check runs.
void AddOkCancel(QDialog* dialog, QVBoxLayout* layout) {
  auto* buttons = new QHBoxLayout;
  auto* ok = Button(dialog, "cmdAceptar", "&Aceptar");
  ok->setDefault(true);
  auto* cancel = Button(dialog, "cmdCancelar", "&Cancelar");
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// A text box as the user list reads it back (what it showed of a stored
// value reads back alike); white space the code page cannot spell is
// trimmed too.  A text the code page cannot hold is none: the form refuses
// it before it is read (UserFormDialog::accept).
QString TrimmedText(const QLineEdit* e) { return e->text().trimmed(); }
// An empty result means either an empty box or a text that cannot be held, so a caller that must
// tell them apart has to check ui::Typed itself, as LoginDialog::Typed does.
std::string Held(const QString& typed) { return ui::Typed(typed).text.value_or(""); }
std::string Trimmed(const QLineEdit* e) { return userdb::FormText(Held(TrimmedText(e))); }

// The groups box, each part trimmed as the other boxes are.
QString GroupsTyped(const QLineEdit* e) {
  // " admin , caja " becomes "admin,caja". Empty parts are kept, so "a,,b" stays as it is and is
  // left for FormGroups to read.
  QStringList parts = e->text().split(',');
  for (QString& part : parts) part = part.trimmed();
  return parts.join(',');
}

// Why the user list refused a change, after the words of what was refused.
std::string Why(userdb::Result why, const std::string& exists) {
  using userdb::Result;
  // There is no default case, so a compiler that checks switches over enums can point out a Result
  // added later without a text here.
  switch (why) {
    case Result::Ok:
      return "";
    case Result::Exists:
      // The caller's phrase gets its full stop here and must come without one.
      return exists.empty() ? W("ya existe.") : exists + ".";
    case Result::NoSuchUser:
      return W("el usuario ya no existe (otro programa pudo haberlo eliminado).");
    case Result::NoSuchRight:
      return W("el derecho ya no está definido.");
    case Result::NotGranted:
      return W("el derecho ya no estaba otorgado.");
    case Result::LastAdministrator:
      return W("debe quedar al menos un usuario que administre usuarios.");
    case Result::NotStorable:
      return W(
          "un nombre o un texto está vacío o tiene caracteres que el archivo de usuarios no puede "
          "guardar (tabulaciones, saltos de línea u otros caracteres de control, comas en los nombres "
          "de usuario y de grupo, o espacios al principio o al final de un nombre).");
    case Result::ChangedMeanwhile:
      return W(
          "otro operador modificó el usuario mientras tanto, y cambió el mismo dato. No se guardó "
          "ningún cambio: ábralo de nuevo para ver cómo quedó.");
    case Result::NoPassword:
      return W("falta la contraseña.");
    case Result::NoHash:
      return W("el sistema no pudo cifrar la contraseña.");
    case Result::Busy:
      return W("otro programa está usando el archivo de usuarios. Intente nuevamente en unos momentos.");
    case Result::Unreadable:
      return W("no se pudo leer el archivo de usuarios.");
    case Result::NotUserList:
      return W("el archivo de usuarios está dañado o no es un archivo de usuarios; no se lo modificó.");
    case Result::NotWritable:
      return W(
          "el archivo de usuarios no puede escribirse desde este usuario (falta permiso, o el disco no "
          "lo admite).");
  }
  return "";
}

}  // namespace

// "No se pudo agregar el usuario ana" with Result::Exists and "ya existe un usuario con ese
// nombre" gives "No se pudo agregar el usuario ana: ya existe un usuario con ese nombre."
// Result::Ok has no reason and would leave the text ending in ": ", so callers test for it first,
// as UserAdminDialog::Refused does.
std::string UserListRefusal(const std::string& refused, userdb::Result why, const std::string& exists) {
  return refused + ": " + Why(why, exists);
}

// This dialog does not override accept(), so the OK button closes it as accepted whatever was
// typed. The code that opens it has to call Typed() to get the entries and Refuse() to prepare it
// for another try. When a login is already offered, the focus starts in the password box.
LoginDialog::LoginDialog(QWidget* parent, const std::string& title, const std::string& prompt,
                         const std::string& user)
    : QDialog(parent) {
  setObjectName("frmLogin");
  setWindowTitle(Q(title));
  auto* layout = new QVBoxLayout(this);
  auto* promptLabel = new QLabel(Q(prompt), this);
  promptLabel->setWordWrap(true);
  layout->addWidget(promptLabel);
  auto* form = new QFormLayout;
  user_ = Field(this, "txtUsuario");
  user_->setText(Q(user));
  password_ = Field(this, "txtClave", true);
  form->addRow(Q(W("Usuario:")), user_);
  form->addRow(Q(W("Contraseña:")), password_);
  layout->addLayout(form);
  message_ = new QLabel(this);
  message_->setObjectName("lblMensaje");
  message_->setStyleSheet("color: #a00000");
  layout->addWidget(message_);
  AddOkCancel(this, layout);
  ui::FitTitleBar(this);
  (user.empty() ? user_ : password_)->setFocus();
}

std::optional<LoginDialog::Entered> LoginDialog::Typed(Refusal& refusal) const {
  // No stored login or password holds a character beyond the code page: a
  // lossy form of one ("?" for it) is never looked up or compared.
  const ui::TypedText user = ui::Typed(TrimmedText(user_));
  const ui::TypedText password = ui::Typed(password_->text());
  // The login is trimmed and passed through FormText, while the password is taken exactly as
  // typed, because spaces at its ends belong to it.
  if (user.text && password.text) return Entered{userdb::FormText(*user.text), *password.text};
  // When both boxes hold such a character, the login is the one reported, so the operator mends
  // that box first.
  refusal.box = user.text ? password_ : user_;
  refusal.why = Q(W("Usuario o contraseña incorrectos: ")) +
                (user.text ? Q(W("la contraseña tiene ")) + ui::NamedCharacter(password.unheld) +
                                 Q(W(", que ninguna contraseña del sistema puede tener."))
                           : Q("el usuario tiene ") + ui::NamedCharacter(user.unheld) +
                                 Q(W(", que ningún usuario del sistema puede tener.")));
  return std::nullopt;
}

void LoginDialog::Refuse(const Refusal& refusal) {
  // Only the password is cleared. The login stays in its box, so a small slip in it can be
  // corrected without typing it all again.
  message_->setText(refusal.why);
  password_->clear();
  (refusal.box ? refusal.box : password_)->setFocus();
}

// `existing` is read only while the form is built and no pointer to it is kept. A null one makes
// this the form for a new user, which accept() remembers through newUser_ to demand a login and a
// password.
UserFormDialog::UserFormDialog(QWidget* parent, const std::string& title, const userdb::User* existing,
                               bool askGroups)
    : QDialog(parent), newUser_(existing == nullptr) {
  setObjectName("frmUsuario");
  setWindowTitle(Q(title));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  login_ = Field(this, "txtUsuario");
  fullName_ = Field(this, "txtNombre");
  groups_ = Field(this, "txtGrupos");
  password_ = Field(this, "txtClave", true);
  repeat_ = Field(this, "txtRepetir", true);
  if (existing) {
    login_->setText(Q(existing->login));
    login_->setReadOnly(true);
    fullName_->setText(Q(existing->fullName));
    groups_->setText(Q(userdb::GroupsText(existing->groups)));
  }
  form->addRow(Q("Usuario:"), login_);
  form->addRow(Q("Nombre completo:"), fullName_);
  if (askGroups) form->addRow(Q("Grupos (separados por coma):"), groups_);
  // The groups box is created even when it is not asked for, so Groups() can still read it: it
  // returns the existing user's groups, or none for a new user. Without a form row it would be
  // drawn loose over the dialog, hence it is hidden, and accept() then passes over it.
  groups_->setVisible(askGroups);
  form->addRow(Q(W(existing ? "Nueva contraseña:" : "Contraseña:")), password_);
  form->addRow(Q(W("Repetir contraseña:")), repeat_);
  layout->addLayout(form);
  AddOkCancel(this, layout);
  ui::FitTitleBar(this);
}

std::string UserFormDialog::Login() const { return Trimmed(login_); }
std::string UserFormDialog::FullName() const { return Trimmed(fullName_); }
// Not trimmed, unlike the login and the full name: a leading or trailing space is part of the
// password.
std::string UserFormDialog::Password() const { return Held(password_->text()); }

std::vector<std::string> UserFormDialog::Groups() const {
  // Read as the list reads what the form showed.
  return userdb::FormGroups(Held(GroupsTyped(groups_)));
}

// Runs when the operator confirms. Each failed check returns before QDialog::accept(), which keeps
// the form open with everything typed still in it. The characters are checked first, because
// Login() and Password() turn a text that cannot be held into an empty one, and the later checks
// would then blame a missing name or password.
void UserFormDialog::accept() {
  // What the file cannot keep as typed is refused, naming the character,
  // and stays in its box to be mended.
  const struct {
    QLineEdit* box;
    QString typed;
    const char* refused;
  } boxes[] = {{login_, TrimmedText(login_), "No se puede guardar el usuario"},
               {fullName_, TrimmedText(fullName_), "No se puede guardar el nombre completo"},
               {groups_, GroupsTyped(groups_), "No se pueden guardar los grupos"},
               {password_, password_->text(), "No se puede guardar la contraseña"}};
  // The repeated password is not in the table: it must equal the password box further down, so
  // whatever passes there has been checked here already.
  for (const auto& b : boxes) {
    // A read-only login came from the user list and cannot be mended here, and a hidden groups box
    // was never offered. isVisibleTo asks about the box relative to the form, so the answer does
    // not depend on whether the form itself is on screen.
    if (b.box->isReadOnly() || !b.box->isVisibleTo(this)) continue;
    if (!ui::StoredOrRefusedIn(this, b.box, b.typed, W(b.refused))) return;
  }
  // Only the first problem found is reported. For an existing user two empty password boxes are
  // equal and pass, which is how the old password is kept; a password typed in just one of the two
  // boxes is refused.
  std::string why;
  // A user's login cannot be changed in his form: it is not the operator's
  // to mend.
  if (newUser_ && !userdb::StorableName(Login()))
    why = W("Ingrese un nombre de usuario válido (sin comas ni tabulaciones).");
  else if (newUser_ && Password().empty())
    why = W("Ingrese una contraseña.");
  else if (password_->text() != repeat_->text())
    why = W("Las contraseñas ingresadas no coinciden.");
  if (!why.empty()) {
    ui::MessageBox(this, why, ui::MsgButtons::Ok, ui::MsgIcon::Warning);
    return;
  }
  QDialog::accept();
}

// `db` is held by reference and must outlive the dialog. The signals are connected before the
// lists are first filled, so from the start the fill methods depend on filling_ to keep their own
// changes from being taken for the operator's.
UserAdminDialog::UserAdminDialog(QWidget* parent, userdb::UserDatabase& db, const std::string& currentUser)
    : QDialog(parent), db_(db), current_(currentUser) {
  setObjectName("frmUsuarios");
  setWindowTitle(Q(W("Administración de usuarios")));
  auto* layout = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(Q("Usuarios:"), this));
  users_ = new QListWidget(this);
  users_->setObjectName("lstUsuarios");
  left->addWidget(users_);
  auto* userButtons = new QHBoxLayout;
  auto* add = Button(this, "cmdNuevo", "&Nuevo...");
  auto* edit = Button(this, "cmdModificar", "&Modificar...");
  auto* del = Button(this, "cmdEliminar", "&Eliminar");
  userButtons->addWidget(add);
  userButtons->addWidget(edit);
  userButtons->addWidget(del);
  left->addLayout(userButtons);
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(Q("Derechos del grupo:"), this));
  group_ = new QComboBox(this);
  group_->setObjectName("cboGrupo");
  right->addWidget(group_);
  rights_ = new QListWidget(this);
  rights_->setObjectName("lstDerechos");
  right->addWidget(rights_);
  auto* close = Button(this, "cmdCerrar", "&Cerrar");
  right->addWidget(close);
  layout->addLayout(right);

  connect(add, &QPushButton::clicked, this, &UserAdminDialog::NewUser);
  connect(edit, &QPushButton::clicked, this, &UserAdminDialog::EditUser);
  // The signal also passes the clicked item, but EditUser takes none and works on the current row,
  // which the double click has selected.
  connect(users_, &QListWidget::itemDoubleClicked, this, &UserAdminDialog::EditUser);
  connect(del, &QPushButton::clicked, this, &UserAdminDialog::DeleteUser);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(group_, &QComboBox::currentIndexChanged, this, &UserAdminDialog::FillRights);
  connect(rights_, &QListWidget::itemChanged, this, &UserAdminDialog::RightToggled);

  // Comes before the fills, so that the lists can take in what other programs have changed in the
  // file.
  db_.Reload();
  FillUsers();
  FillGroups();
  ui::FitTitleBar(this);
  resize(640, 360);
}

// Rebuilding the list drops the selection, so after a change the operator has to choose a row
// again before editing or deleting.
void UserAdminDialog::FillUsers() {
  users_->clear();
  for (const auto& u : db_.Users()) {
    auto* item = new QListWidgetItem(Q(u.login + " - " + u.fullName), users_);
    // The bare login is kept beside the shown text because "ana - Ana Paz" could not be split
    // reliably if a login held " - " itself. EditUser and DeleteUser read it from here.
    item->setData(Qt::UserRole, Q(u.login));
  }
}

// Clearing the box, adding the first group and setting the index can each change the current index
// and so call FillRights. The flag silences those calls, and one call at the end does the work.
// The group chosen before is chosen again if it still exists, otherwise the first one; with no
// groups the box stays without a choice.
void UserAdminDialog::FillGroups() {
  const QString was = group_->currentText();
  filling_ = true;
  group_->clear();
  for (const auto& g : db_.Groups()) group_->addItem(Q(g));
  const int i = group_->findText(was);
  group_->setCurrentIndex(i >= 0 ? i : 0);
  filling_ = false;
  FillRights();
}

void UserAdminDialog::FillRights() {
  if (filling_) return;
  // Each item already belongs to the list when its data, flags and check state are set, so each
  // step raises itemChanged. Without the flag RightToggled would take these for clicks and write
  // grants or revocations to the database.
  filling_ = true;
  rights_->clear();
  const std::string group = S(group_->currentText());
  const auto granted = db_.GroupRights(group);
  for (const auto& r : db_.Rights()) {
    auto* item = new QListWidgetItem(Q(r.key + " - " + r.description), rights_);
    item->setData(Qt::UserRole, Q(r.key));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    bool on = false;
    // Keys are compared without regard to case, so a grant stored as "VENTAS" ticks a right
    // defined as "Ventas".
    for (const auto& k : granted) on = on || win1252::EqualsNoCase(k, r.key);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  // The rights are read whole, not cut at the list's edge.
  ui::FitWidthToRows(rights_);
  filling_ = false;
}

void UserAdminDialog::Refused(const std::string& refused, userdb::Result why, const std::string& exists) {
  // Success shows nothing, so callers can pass the result of a database call straight in. The
  // change itself has already been tried by then, while the arguments were evaluated.
  if (why == userdb::Result::Ok) return;
  ui::MessageBox(this, UserListRefusal(refused, why, exists), ui::MsgButtons::Ok, ui::MsgIcon::Warning);
}

void UserAdminDialog::RightToggled(QListWidgetItem* item) {
  if (filling_ || !item) return;
  const std::string group = S(group_->currentText());
  const std::string key = S(item->data(Qt::UserRole).toString());
  // The signal arrives after the tick has changed, so the state read here is the one the operator
  // wants: checked means grant, unchecked means revoke.
  if (item->checkState() == Qt::Checked)
    Refused(W("No se pudo otorgar el derecho ") + key + " al grupo " + group, db_.GrantGroupRight(group, key),
            W("el grupo ya tiene ese derecho"));
  else
    Refused(W("No se pudo quitar el derecho ") + key + " al grupo " + group,
            db_.RevokeGroupRight(group, key));
  // The list is rebuilt from the database whether or not the change went through, so a refused
  // tick does not stay on screen as if it had been stored.
  FillRights();
}

void UserAdminDialog::NewUser() {
  UserFormDialog form(this, "Nuevo usuario", nullptr);
  // The form is a local object that outlives exec(), so its boxes can still be read below.
  // Cancelling leaves the database and the lists alone.
  if (form.exec() != QDialog::Accepted) return;
  Refused(W("No se pudo agregar el usuario ") + form.Login(),
          db_.AddUser(form.Login(), form.FullName(), form.Password(), form.Groups()),
          W("ya existe un usuario con ese nombre"));
  FillUsers();
  // The groups are refilled as well as the users, since a new user may bring a group that was not
  // in the box.
  FillGroups();
}

void UserAdminDialog::EditUser() {
  QListWidgetItem* item = users_->currentItem();
  if (!item) return;
  const std::string login = S(item->data(Qt::UserRole).toString());
  const std::string refused = W("No se pudo modificar el usuario ") + login;
  // The user as the file holds him now, not as the list showed him.
  const userdb::Result loaded = db_.Reload();
  const userdb::User* u = db_.FindUser(login);
  if (loaded != userdb::Result::Ok || !u) {
    // A failed load is reported in preference to a missing user, because after one the lookup says
    // nothing sure about the file. The refill then brings the lists in line with the database.
    Refused(refused, loaded != userdb::Result::Ok ? loaded : userdb::Result::NoSuchUser);
    FillUsers();
    FillGroups();
    return;
  }
  // The copy serves twice: it fills the form, and it is the starting state handed to ChangeUser to
  // tell what the operator changed. It also does not depend on the pointer into the database
  // staying valid while the form is open.
  const userdb::User copy = *u;
  UserFormDialog form(this, "Modificar usuario", &copy);
  if (form.exec() != QDialog::Accepted) return;
  // Only what the operator changed in the form goes to the list as it is
  // at the save; what another operator changed meanwhile stays.
  Refused(refused, db_.ChangeUser(copy, form.FullName(), form.Groups(), form.Password()));
  FillUsers();
  FillGroups();
}

void UserAdminDialog::DeleteUser() {
  QListWidgetItem* item = users_->currentItem();
  if (!item) return;
  const std::string login = S(item->data(Qt::UserRole).toString());
  // Compared without regard to case, so someone logged in as "ana" cannot delete the row "ANA".
  // This comes before the question, so the operator is not asked to confirm something that will be
  // refused.
  if (win1252::EqualsNoCase(login, current_)) {
    ui::MessageBox(this, W("No puede eliminar el usuario con el que ingresó."), ui::MsgButtons::Ok,
                   ui::MsgIcon::Warning);
    return;
  }
  // A user is gone for good: a stray Enter keeps him.
  if (ui::MessageBox(this, W("¿Eliminar el usuario ") + login + "?", ui::MsgButtons::YesNo,
                     ui::MsgIcon::Question, "", ui::MsgResult::No) != ui::MsgResult::Yes)
    return;
  Refused(W("No se pudo eliminar el usuario ") + login, db_.RemoveUser(login));
  FillUsers();
  FillGroups();
}
