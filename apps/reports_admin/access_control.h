#pragma once
// AccessControl: the user access of Pellamar.  A user database file, the
// login dialog, rights per user and group, and the user-administration
// dialog.  Holds the logged-in user for the run.
#include <string>
#include <vector>

#include "apps/reports_admin/logic/user_database.h"

class QWidget;

class AccessControl {
 public:
  explicit AccessControl(QWidget* parent = nullptr) : parent_(parent) {}

  // Opens the user database.  False when the file exists but cannot be read
  // as one; then nobody can log in.
  bool OpenUserDatabase(const std::string& fileName);
  // The keys of the defined rights (the argument selects nothing).
  std::vector<std::string> RightsList(int kind = 0) const;
  // True when the right was missing and is now defined.
  bool DefineRight(const std::string& key, const std::string& description);
  bool GrantGroupRight(const std::string& group, const std::string& key);

  // Shows the login dialog titled with the application name.  With
  // `allowRetries` a wrong name or password may be corrected up to three
  // times; otherwise the first wrong one fails.  A database without users
  // asks instead for its first administrator, who joins the "admin" group.
  // True when a user logged in.
  bool Login(const std::string& appName, const std::string& prompt, bool allowRetries);
  // The name offered in the login dialog.
  void SetDefaultUser(const std::string& login) { defaultUser_ = login; }

  bool HasRight(const std::string& key) const;
  // The user-administration dialog (modal).
  bool ManageUsers();

  // Empty while nobody logged in.
  const std::string& CurrentUser() const { return user_; }
  const std::string& CurrentFullName() const { return fullName_; }

  userdb::UserDatabase& Database() { return db_; }

 private:
  bool CreateFirstAdministrator(const std::string& appName);

  QWidget* parent_;
  userdb::UserDatabase db_;
  std::string defaultUser_;
  std::string user_;
  std::string fullName_;
};
