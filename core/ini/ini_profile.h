#pragma once
// The profile services: read or write keys of a named INI file.  The
// configuration editor reaches its INI files through these.  Names and the
// file's lines follow the suite's INI dialect; a write changes only the
// line of its key (or adds the key, or the section and the key) and keeps
// every other byte of the file.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

class clsINI;

namespace iniprofile {

// One INI file, read once however many keys are read and written once
// however many keys a save changes.  Reads come from the file as it was
// read, with the writes kept for the next save; the file is read again
// when it changed on disk since.  A save reads the file afresh, so changes
// other programs made meanwhile to other keys are kept.
class Profile {
 public:
  explicit Profile(std::string file);
  // A profile of a file given by its native path, taken exactly as it is
  // spelt (no name on the way matched again without regard to case):
  // `file` is the suite's name for it.
  Profile(std::string file, std::string nativeFile);
  ~Profile();
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  const std::string& File() const { return file_; }

  // The value of key in section, trimmed of spaces, with one pair of
  // matching quotes around it removed; def (trailing spaces removed) when
  // the file, the section or the key is missing.  Returns the value's length.
  size_t Get(const std::string& section, const std::string& key, const std::string& def, std::string& value);

  // Keeps the write for the next Save.  False when refused: no file, an
  // empty section or key, or a key holding "=".
  bool Set(const std::string& section, const std::string& key, const std::string& value);

  // Puts the kept writes into the file, in the order they were made, with
  // one write of the whole file (none when no line changed).  False when
  // they did not reach it: a file that exists but could not be read (never
  // replaced by a guess), or a failed write.  The kept writes are gone
  // either way.
  bool Save();
  bool Pending() const { return !pending_.empty(); }

  // Forgets what was read: the file was changed by other means.
  void Forget();

 private:
  struct Write {
    std::string section, key, value;
  };
  // What tells a file apart from the one read before.
  struct Stamp {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0;
    std::timespec modified{};
    bool operator==(const Stamp& o) const;
  };
  static Stamp StampOf(const std::string& native);
  std::string NativeFile() const;
  clsINI& Reader();

  std::string file_;
  std::string native_;  // empty: file_ is resolved as every suite path
  std::unique_ptr<clsINI> reader_;
  Stamp read_;
  std::vector<Write> pending_;
};

// One read of one key, as Profile::Get, straight from the file.
size_t GetString(const std::string& section, const std::string& key, const std::string& def,
                 std::string& value, const std::string& file);

// Sets key to value at once, creating the section or the file when missing.
// False when nothing was written: an empty section or key, a key holding
// "=", a file that exists but could not be read (never replaced by a
// guess), or a failed write.
bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& file);

// GetString and WriteString of a file given by its native path, taken
// exactly as it is spelt; `file` is the suite's name for it.
size_t GetStringAt(const std::string& section, const std::string& key, const std::string& def,
                   std::string& value, const std::string& file, const std::string& nativeFile);
bool WriteStringAt(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file, const std::string& nativeFile);

}  // namespace iniprofile
