#pragma once
// The dialogs of the user access: login, first administrator, user
// administration and the user form.  Controls carry object names, so tests
// fill them as a user would.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "apps/reports_admin/logic/user_database.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QComboBox;
class QListWidgetItem;

// The operator's message for a load or a change of the user list that did
// not go through: `refused` says what was not done ("No se pudo agregar el
// usuario ana"), the reason follows.  `exists` is what Result::Exists
// means for that change ("ya existe un usuario con ese nombre").
std::string UserListRefusal(const std::string& refused, userdb::Result why, const std::string& exists = "");

// "frmLogin": txtUsuario, txtClave, lblMensaje, cmdAceptar, cmdCancelar.
class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  LoginDialog(QWidget* parent, const std::string& title, const std::string& prompt, const std::string& user);
  struct Entered {
    std::string user, password;
  };
  // Why a try was refused, and the box the operator mends it in (the
  // password's unless the login is at fault).
  struct Refusal {
    QString why;
    QWidget* box = nullptr;
  };
  // The login and the password as typed, or nothing when either holds a
  // character that no stored one can hold; then `refusal` says which, and
  // names its box.
  std::optional<Entered> Typed(Refusal& refusal) const;
  // Shows why the last try failed, clears the password and gives the keys
  // to the box to mend (the password's when none is named).
  void Refuse(const Refusal& refusal);

 private:
  QLineEdit* user_;
  QLineEdit* password_;
  QLabel* message_;
};

// "frmUsuario": txtUsuario, txtNombre, txtGrupos, txtClave, txtRepetir.
// For a new user every field is asked; for an existing one the login is
// fixed and an empty password keeps the old one.
class UserFormDialog : public QDialog {
  Q_OBJECT
 public:
  UserFormDialog(QWidget* parent, const std::string& title, const userdb::User* existing,
                 bool askGroups = true);
  std::string Login() const;
  std::string FullName() const;
  std::vector<std::string> Groups() const;
  std::string Password() const;

 private:
  void accept() override;
  bool newUser_;
  QLineEdit* login_;
  QLineEdit* fullName_;
  QLineEdit* groups_;
  QLineEdit* password_;
  QLineEdit* repeat_;
};

// "frmUsuarios": lstUsuarios with cmdNuevo, cmdModificar, cmdEliminar;
// cboGrupo with the rights of the chosen group in lstDerechos (checked:
// granted).  Every change goes to the database at once.
class UserAdminDialog : public QDialog {
  Q_OBJECT
 public:
  UserAdminDialog(QWidget* parent, userdb::UserDatabase& db, const std::string& currentUser);

  void NewUser();
  void EditUser();
  void DeleteUser();

 private:
  // Shows why a change failed (nothing when it went through).
  void Refused(const std::string& refused, userdb::Result why, const std::string& exists = "");
  void FillUsers();
  void FillGroups();
  void FillRights();
  void RightToggled(QListWidgetItem* item);

  userdb::UserDatabase& db_;
  std::string current_;
  QListWidget* users_;
  QComboBox* group_;
  QListWidget* rights_;
  bool filling_ = false;
};
