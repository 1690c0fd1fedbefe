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

// A login, group name or right key that can be stored: not empty, no
// blank (space or no-break space) at either end, no comma and no control
// character (TAB, CR and LF included, and the code page's unassigned
// bytes, which stand for controls).  The dialogs trim what is typed, so a
// name with blanks around it could never be typed again: " admin" would be
// a second user that looks like "admin".
bool StorableName(std::string_view text);

// How the user form reads its text boxes, and so how it reads back what
// it showed: the text without the blanks (space, no-break space, TAB, line
// and page breaks) at either end.  Groups are shown joined by ", " and read
// as the parts between commas, each so read, empty parts left out.  A
// stored value the form only trims reads back as it was shown.
std::string FormText(std::string_view text);
std::string GroupsText(const std::vector<std::string>& groups);
std::vector<std::string> FormGroups(std::string_view text);

// How a load or a change of the database ended.  Every change answers the
// first reason that stopped it; nothing is written unless it answers Ok.
enum class Result {
  Ok,                 // loaded; or the file now holds the change
  Exists,             // the login, the right or the grant is there already
  NoSuchUser,         // no user has that login
  NoSuchRight,        // the right is not defined
  NotGranted,         // the group or the user does not hold the right
  LastAdministrator,  // nobody could administer users afterwards, while somebody could before
  NotStorable,        // a name or text the file cannot keep (see StorableName)
  ChangedMeanwhile,   // another program changed what this change changes, since it was read
  NoPassword,         // an empty password
  NoHash,             // the system could not make a password hash
  Busy,               // another program held the file's lock for all the wait
  Unreadable,         // the file exists but cannot be read (a folder, a FIFO, no permission)
  NotUserList,        // the file holds something else than a user database
  NotWritable,        // the file, or the lock that guards it, cannot be written here
};

class UserDatabase {
 public:
  // Loads the file (a missing file is an empty database, created at the
  // first change).  Unreadable or NotUserList when the file exists but
  // cannot be read or is not a user database: then every change gives that
  // reason, so it is never overwritten.
  Result Open(const std::string& path);
  bool IsOpen() const { return open_; }
  const std::string& Path() const { return path_; }

  // Reads the file again (another program may have changed it).
  Result Reload();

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

  // Changes; each answers Ok when the file now holds it, else why not
  // (besides the reasons named, Busy, Unreadable, NotUserList and
  // NotWritable for the file).  Names of users, groups and rights compare
  // without regard to case.
  // Defines a right that is not defined yet (Exists when it already was).
  Result DefineRight(std::string_view key, std::string_view description);
  // Grants a defined right to a group: NoSuchRight, or Exists when the
  // group holds it already.  A group the list names already is taken as
  // it is spelt there, even where a new name could not be so spelt.
  Result GrantGroupRight(std::string_view group, std::string_view key);
  // NotGranted when the group does not hold it.
  Result RevokeGroupRight(std::string_view group, std::string_view key);
  Result GrantUserRight(std::string_view login, std::string_view key);
  Result RevokeUserRight(std::string_view login, std::string_view key);
  // A new user: Exists when the login is taken, NotStorable for a name
  // that is not storable, NoPassword for an empty password.
  Result AddUser(std::string_view login, std::string_view fullName, std::string_view password,
                 const std::vector<std::string>& groups);
  Result SetPassword(std::string_view login, std::string_view password);
  // These two set the whole value, whatever the file held before.
  Result SetFullName(std::string_view login, std::string_view fullName);
  Result SetGroups(std::string_view login, const std::vector<std::string>& groups);
  // What an operator changed in a user's form, as one change (all of it is
  // stored or none): `was` is the user as the form was filled, the other
  // arguments what the form holds at the save (an empty password keeps the
  // stored one).  Only the differences from what the form showed of `was`
  // are applied, both sides read as the form reads its boxes (FormText,
  // FormGroups), so a blank the form trims from a stored value is no
  // change.  They are applied to the user as the file holds him now: a
  // full name left as it was keeps what another program made of it
  // meanwhile, and each group the form added or took away is added or
  // taken away alone (a stored group by how the form shows it), so a
  // group another program added or took away meanwhile stays so.
  // ChangedMeanwhile when another program changed the full name to
  // something else, or the password, while the form changed it too.
  Result ChangeUser(const User& was, std::string_view fullName, const std::vector<std::string>& groups,
                    std::string_view password);
  Result RemoveUser(std::string_view login);
  // The revokes, SetGroups, ChangeUser and RemoveUser answer
  // LastAdministrator when they would leave no user able to administer
  // users while one could before.

  // Users that may administer users (right "admsistema").
  size_t AdministratorCount() const;

 private:
  struct Grant {
    std::string group;
    std::string key;
  };
  // Reload from the file, or from the file a lock holds when one is given
  // (by its native path as the lock resolved it).
  Result Load(const osfile::FileLock* lock = nullptr);
  bool Parse(const std::string& text);
  std::string Format() const;
  // Reload under the lock, apply, write back; a change that answers other
  // than Ok leaves the file untouched.
  template <class Change>
  Result Modify(Change change);
  // The parts of a user that are given, changed as one.
  Result ChangeUserWhole(std::string_view login, const std::string_view* fullName,
                         const std::vector<std::string>* groups, const std::string* hash);
  User* FindUserMut(std::string_view login);

  std::string path_;
  bool open_ = false;
  std::vector<Right> rights_;
  std::vector<Grant> grants_;
  std::vector<User> users_;
  std::vector<std::string> unknown_;  // records of a newer format, kept as they are
};

}  // namespace userdb
