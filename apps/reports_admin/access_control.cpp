// The user access: database set-up, login and rights of the logged-in user.
#include "apps/reports_admin/access_control.h"

#include "apps/reports_admin/access_dialogs.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

// Keeps who is logged in and answers what that user may do, on top of a user database whose result
// codes are reduced here to true or false. The database is opened first; Login then reads the list
// again and fills user_ and fullName_, or has the first administrator created when there are no
// users. HasRight and ManageUsers work with the user_ that Login left.
bool AccessControl::OpenUserDatabase(const std::string& fileName) {
  return db_.Open(fileName) == userdb::Result::Ok;
}

// The argument is ignored: whatever its value, the keys of all the rights in the database come
// back, in its order and without their descriptions.
std::vector<std::string> AccessControl::RightsList(int) const {
  std::vector<std::string> keys;
  for (const auto& r : db_.Rights()) keys.push_back(r.key);
  return keys;
}

bool AccessControl::DefineRight(const std::string& key, const std::string& description) {
  return db_.DefineRight(key, description) == userdb::Result::Ok;
}

bool AccessControl::GrantGroupRight(const std::string& group, const std::string& key) {
  return db_.GrantGroupRight(group, key) == userdb::Result::Ok;
}

// With nobody logged in the answer is false without asking the database. Rights are looked up at
// each call and not kept from the login.
bool AccessControl::HasRight(const std::string& key) const {
  return !user_.empty() && db_.HasRight(user_, key);
}

// There is one attempt: a cancel or a refused user returns false and leaves user_ empty. On
// success the new administrator is logged in at once, under the login as the database stores it.
bool AccessControl::CreateFirstAdministrator(const std::string& appName) {
  ui::MessageBox(parent_, W("No hay usuarios definidos. Cree ahora el usuario administrador del sistema."),
                 ui::MsgButtons::Ok, ui::MsgIcon::Information, appName);
  UserFormDialog form(parent_, appName + " - Administrador", nullptr, false);
  if (form.exec() != QDialog::Accepted) return false;
  const userdb::Result added =
      db_.AddUser(form.Login(), form.FullName(), form.Password(), {std::string(userdb::kAdminGroup)});
  if (added != userdb::Result::Ok) {
    ui::MessageBox(parent_,
                   UserListRefusal(W("No se pudo crear el usuario administrador ") + form.Login(), added,
                                   W("ya existe un usuario con ese nombre")),
                   ui::MsgButtons::Ok, ui::MsgIcon::Warning, appName);
    return false;
  }
  const userdb::User* u = db_.FindUser(form.Login());
  if (!u) return false;
  user_ = u->login;
  fullName_ = u->fullName;
  return true;
}

bool AccessControl::Login(const std::string& appName, const std::string& prompt, bool allowRetries) {
  // Cleared first, so that a cancelled or failed login leaves nobody logged in, not the previous
  // user.
  user_.clear();
  fullName_.clear();
  if (const userdb::Result loaded = db_.Reload(); loaded != userdb::Result::Ok) {
    ui::MessageBox(parent_, UserListRefusal(W("No se puede ingresar al sistema"), loaded), ui::MsgButtons::Ok,
                   ui::MsgIcon::Warning, appName);
    return false;
  }
  // Asked only after a successful reload; otherwise an unreadable list could pass for one without
  // users and offer to create an administrator.
  if (db_.Users().empty()) return CreateFirstAdministrator(appName);

  LoginDialog dialog(parent_, appName, prompt, defaultUser_);
  const int tries = allowRetries ? 3 : 1;
  // Any refusal uses up a turn, an unreadable list or an incomplete entry as much as a wrong
  // password; a cancel ends the login at once.
  for (int i = 0; i < tries; ++i) {
    if (dialog.exec() != QDialog::Accepted) return false;
    // Read again after each entry, so the password is checked against the list as it stands now,
    // not as it was when the dialog opened.
    if (const userdb::Result loaded = db_.Reload(); loaded != userdb::Result::Ok) {
      dialog.Refuse({ui::Q(UserListRefusal(W("No se puede ingresar al sistema"), loaded))});
      continue;
    }
    LoginDialog::Refusal refusal;
    const std::optional<LoginDialog::Entered> typed = dialog.Typed(refusal);
    if (!typed) {
      dialog.Refuse(refusal);
      continue;
    }
    if (db_.CheckPassword(typed->user, typed->password)) {
      const userdb::User* u = db_.FindUser(typed->user);
      user_ = u->login;
      fullName_ = u->fullName;
      return true;
    }
    dialog.Refuse({ui::Q(W("Usuario o contraseña incorrectos."))});
  }
  return false;
}

bool AccessControl::ManageUsers() {
  // A list that cannot be read is not shown as a list without users.
  if (const userdb::Result loaded = db_.Reload(); loaded != userdb::Result::Ok) {
    ui::MessageBox(parent_, UserListRefusal(W("No se pueden administrar los usuarios"), loaded),
                   ui::MsgButtons::Ok, ui::MsgIcon::Warning);
    return false;
  }
  UserAdminDialog dialog(parent_, db_, user_);
  dialog.exec();
  // True means that the dialog was shown, not that anything was changed in it.
  return true;
}
