#pragma once
// The user database of the access control (OstrevoUsuarios.db): users with
// their full names, groups and password hashes, the rights the program
// defines, and the rights granted to groups and to single users.
//
// The file is Windows-1252 text, one record a line ending in CR LF, fields
// separated by TAB; its first line is the format mark.  Passwords are kept
// only as salted slow hashes (crypt(3): yescrypt, or SHA-512 where the
// library lacks it).  Every change reloads the file under a lock, applies
// itself and rewrites the file whole through a temporary file, so two
// programs administering users at once never lose each other's changes.
#include <string>
#include <string_view>
#include <vector>

namespace osfile {
class FileLock;
}

namespace userdb {

struct Right {
  std::string key;
  std::string description;
};

struct User {
  std::string login;
  std::string fullName;
  std::string hash;                 // crypt(3) text
  std::vector<std::string> groups;  // "admin", ...
  std::vector<std::string> rights;  // granted to the user alone
};

// The group whose members administer the program.
inline constexpr std::string_view kAdminGroup = "admin";

// A salted slow hash of the password; empty when the system cannot make one.
std::string HashPassword(std::string_view password);
// True when the password gives the stored hash (compared in constant time).
bool VerifyPassword(std::string_view password, std::string_view hash);

// A name, key or text that can be stored: not empty after trimming, no TAB,
// CR or LF.  Descriptions and full names may be empty.
bool StorableName(std::string_view text);

class UserDatabase {
 public:
  // Loads the file (a missing file is an empty database, created at the
  // first change).  False when the file exists but cannot be read or is not
  // a user database: then every change is refused, so it is never
  // overwritten.
  bool Open(const std::string& path);
  bool IsOpen() const { return open_; }
  const std::string& Path() const { return path_; }

  // Reads the file again (another program may have changed it).
  bool Reload();

  const std::vector<Right>& Rights() const { return rights_; }
  const std::vector<User>& Users() const { return users_; }
  const User* FindUser(std::string_view login) const;
  bool RightDefined(std::string_view key) const;

  // Groups named by a user or a grant, in first-seen order ("admin" first).
  std::vector<std::string> Groups() const;
  std::vector<std::string> GroupRights(std::string_view group) const;

  // True when the user's own rights or one of the user's groups hold it.
  bool HasRight(std::string_view login, std::string_view key) const;
  // True when the login exists and the password is its password.
  bool CheckPassword(std::string_view login, std::string_view password) const;

  // Changes; each answers whether the file now holds it.  Names of users,
  // groups and rights compare without regard to case.
  // Defines a right that is not defined yet; false when it already was.
  bool DefineRight(std::string_view key, std::string_view description);
  // Grants a defined right to a group; false for an unknown right, or when
  // the group holds it already.
  bool GrantGroupRight(std::string_view group, std::string_view key);
  bool RevokeGroupRight(std::string_view group, std::string_view key);
  bool GrantUserRight(std::string_view login, std::string_view key);
  bool RevokeUserRight(std::string_view login, std::string_view key);
  // A new user; false when the login exists, a name is not storable or the
  // password is empty.
  bool AddUser(std::string_view login, std::string_view fullName, std::string_view password,
               const std::vector<std::string>& groups);
  bool SetPassword(std::string_view login, std::string_view password);
  bool SetFullName(std::string_view login, std::string_view fullName);
  // Refused when it would leave no user able to administer users while
  // one could before.
  bool SetGroups(std::string_view login, const std::vector<std::string>& groups);
  bool RemoveUser(std::string_view login);

  // Users that may administer users (right "admsistema").
  size_t AdministratorCount() const;

 private:
  struct Grant {
    std::string group;
    std::string key;
  };
  // Reload from the file given, or from the file a lock holds when one is
  // given (by its native path as the lock resolved it).
  bool Load(const std::string& file, const osfile::FileLock* lock = nullptr);
  bool Parse(const std::string& text);
  std::string Format() const;
  // Reload under the lock, apply, write back; the change answers false to
  // leave the file untouched.
  template <class Change>
  bool Modify(Change change);
  User* FindUserMut(std::string_view login);

  std::string path_;
  bool open_ = false;
  std::vector<Right> rights_;
  std::vector<Grant> grants_;
  std::vector<User> users_;
  std::vector<std::string> unknown_;  // records of a newer format, kept as they are
};

}  // namespace userdb
