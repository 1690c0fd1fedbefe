// The shell's copy, move, delete and rename of one path (or one mask), with
// the questions, progress and messages that its window shows.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/files/shown_path.h"
#include "core/shell/adds_shell.h"
#include "core/shell/desktop_records.h"
#include "core/shell/shell_fs.h"

namespace fs = std::filesystem;

namespace {

struct Item {
  std::string suite;  // as the user knows it, for questions and messages
  std::string native;
  bool isDir = false;
};

// Where one entry of the source lands in the target.
struct Landing {
  enum class Kind {
    New,      // no entry holds its name: it is made there, never over another
    Held,     // an entry that was there before holds its name: met as one of that very name
    Refused,  // this operation has already placed an entry of that very name there
  } kind = Kind::New;
  std::string native;  // the entry's path in the target
  std::string suite;   // as the user knows it
};

// What became of one entry of the source.
struct Outcome {
  bool goOn = true;     // false: the operation stops (failed or cancelled)
  bool placed = false;  // the target entry is this operation's now
  bool whole = false;   // all of it landed, so a move may delete it
};

// The messages are written here in UTF-8; the suite's texts are 1252.
std::string T(const std::string& utf8) { return win1252::FromUtf8(utf8); }

bool HasMask(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::string JoinSuite(std::string_view dir, std::string_view name) {
  std::string d(dir);
  if (!d.empty() && d.back() != '\\' && d.back() != '/') d += '\\';
  return d + std::string(name);
}

long long SizeOf(const std::string& native) {
  std::error_code ec;
  if (fs::is_directory(native, ec)) {
    long long total = 0;
    for (auto it = fs::recursive_directory_iterator(native, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec)) total += static_cast<long long>(it->file_size(ec));
    }
    return total;
  }
  auto n = fs::file_size(native, ec);
  return ec ? 0 : static_cast<long long>(n);
}

class Operation {
 public:
  Operation(int func, int flags, const FileOperationUi& ui) : func_(func), flags_(flags), ui_(ui) {}

  bool Run(std::string_view from, std::string_view to);

 private:
  bool NoConfirm() const { return flags_ & AddsShell::kNoConfirmation; }
  const char* Verb() const {
    switch (func_) {
      case AddsShell::kMove:
        return "mover";
      case AddsShell::kCopy:
        return "copiar";
      case AddsShell::kDelete:
        return "eliminar";
      default:
        return "cambiar el nombre de";
    }
  }
  void Error(const std::string& name, const std::string& reason) { Say(name, T(reason)); }
  // The message of a failure whose reason is suite text already.
  void Say(const std::string& name, const std::string& reason) {
    if (!(flags_ & AddsShell::kNoErrorUi) && ui_.error)
      ui_.error("No se puede " + std::string(Verb()) + " " + ospath::ShownPath(name) + ": " + reason + ".");
  }
  FileOperationAnswer Ask(FileOperationQuestion q, const std::string& text) {
    return ui_.confirm ? ui_.confirm(q, text) : FileOperationAnswer::No;
  }
  bool Progress(const std::string& src, const std::string& dst) {
    if ((flags_ & AddsShell::kSilent) || !ui_.progress) return true;
    FileOperationProgress p;
    p.source = src;
    p.target = dst;
    p.bytesDone = done_;
    p.bytesTotal = total_;
    p.itemsDone = itemsDone_;
    p.itemsTotal = itemsTotal_;
    p.simple = flags_ & AddsShell::kSimpleProgress;
    if (!ui_.progress(p)) cancelled_ = true;
    return !cancelled_;
  }

  bool Expand(std::string_view from, std::vector<Item>& items);
  bool CopyOrMove(const std::vector<Item>& items, std::string_view to, bool mask);
  Landing Land(ospath::FolderNames& names, const std::string& folder, std::string_view folderSuite,
               const std::string& name);
  Outcome Refuse(const std::string& srcSuite, const std::string& srcNative, ospath::FolderNames* names,
                 const Landing& at);
  Outcome Transfer(const Item& src, const Landing& at, ospath::FolderNames* names);
  Outcome CopyTree(const std::string& src, const Landing& at, ospath::FolderNames* names, bool record);
  Outcome CopyOneFile(const std::string& src, const Landing& at, ospath::FolderNames* names, bool record);
  bool RemoveMoved(const std::string& suite);
  bool Delete(const std::vector<Item>& items);
  bool Rename(const Item& item, std::string_view to);
  bool ToTrash(const Item& item);

  int func_;
  int flags_;
  const FileOperationUi& ui_;
  bool replaceAll_ = false;
  int refused_ = 0;
  // What a move by copying has copied whole, in the order to delete it:
  // each file, and each folder after its content (native path, folder).
  std::vector<std::pair<std::string, bool>> moved_;
  bool cancelled_ = false;
  long long total_ = 0;
  long long done_ = 0;
  size_t itemsTotal_ = 0;
  size_t itemsDone_ = 0;
};

// The one entry that a text names, by its native path; false when it
// names none.
bool Single(std::string_view from, std::vector<Item>& items) {
  std::string native = ospath::Native(from);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (native.empty()) return false;
  const posix_io::StatResult st = posix_io::Lstat(native);
  if (!st) return false;
  items.push_back({std::string(from), native, S_ISDIR(st.st.st_mode)});
  return true;
}

bool Operation::Expand(std::string_view from, std::vector<Item>& items) {
  size_t cut = from.find_last_of("\\/");
  std::string_view name = cut == std::string_view::npos ? from : from.substr(cut + 1);
  if (!HasMask(name)) return Single(from, items);
  // The suite form of a name that Windows-1252 cannot spell, kept for it,
  // names that entry: its "?" are the name's lost letters, no wildcards.
  if (name.find('?') != std::string_view::npos) {
    const std::string kept = ospath::Native(from);
    if (!kept.empty() && !ospath::Spelled(shellfs::BaseName(kept)) && posix_io::Lstat(kept))
      return Single(from, items);
  }
  std::string_view folder = cut == std::string_view::npos ? std::string_view() : from.substr(0, cut + 1);
  std::string nativeDir = folder.empty() ? std::string(".") : ospath::Native(folder);
  if (nativeDir.empty()) return false;
  // Each entry the mask names is taken by its name on disk.
  for (const auto& e : ospath::MaskEntries(ospath::ListFolder(nativeDir), name)) {
    if (e.isDir && (flags_ & AddsShell::kFilesOnly)) continue;
    items.push_back({JoinSuite(folder, e.name), ospath::JoinNative(nativeDir, e.native), e.isDir});
  }
  return !items.empty();
}

bool Operation::Run(std::string_view from, std::string_view to) {
  std::vector<Item> items;
  if (from.empty() || !Expand(from, items)) {
    Error(std::string(from), "no se encuentra el archivo o la carpeta de origen");
    return false;
  }
  for (const auto& it : items) total_ += SizeOf(it.native);
  itemsTotal_ = items.size();
  switch (func_) {
    case AddsShell::kMove:
    case AddsShell::kCopy: {
      size_t cut = from.find_last_of("\\/");
      return CopyOrMove(items, to, HasMask(cut == std::string_view::npos ? from : from.substr(cut + 1)));
    }
    case AddsShell::kDelete:
      return Delete(items);
    case AddsShell::kRename:
      if (items.size() != 1) {
        Error(std::string(from), "solo se puede cambiar el nombre de un elemento a la vez");
        return false;
      }
      return Rename(items[0], to);
    default:
      Error(std::string(from), "la operación no es válida");
      return false;
  }
}

bool Operation::CopyOrMove(const std::vector<Item>& items, std::string_view to, bool mask) {
  std::string target = to.empty() ? std::string() : ospath::Native(to);
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  if (target.empty()) {
    Error(items[0].suite, "la unidad o la carpeta de destino no está disponible");
    return false;
  }
  std::error_code ec;
  bool intoFolder = fs::is_directory(target, ec);
  // A target that does not exist names the new file for one item, and a
  // new folder for a mask or a folder's content.
  bool newFolder = !intoFolder && (mask || items.size() > 1);
  std::string folderToMake = newFolder ? target : (intoFolder ? "" : shellfs::Parent(target));
  if (!folderToMake.empty() && !fs::is_directory(folderToMake, ec)) {
    if (!NoConfirm() && !(flags_ & AddsShell::kNoConfirmMkdir)) {
      auto a =
          Ask(FileOperationQuestion::CreateFolder,
              "La carpeta '" + ospath::ShownNativePath(folderToMake) + T("' no existe. ¿Desea crearla?"));
      if (a == FileOperationAnswer::Cancel) return false;
      if (a == FileOperationAnswer::No) return true;  // nothing to do, as the user chose
    }
    if (!shellfs::MakeFolders(folderToMake)) {
      Error(items[0].suite, "no se puede crear la carpeta de destino");
      return false;
    }
  }
  // Each item lands on the entry of the folder that already holds its
  // name in any spelling, which keeps its own name; an entry of the very
  // name of an item is that item's, and what the items place here holds
  // no other's name, so twins among them land each under its own name.
  ospath::FolderNames names(intoFolder || newFolder ? target : std::string());
  if (intoFolder || newFolder)
    for (const auto& item : items) names.KeptForItsName(shellfs::BaseName(item.native));
  for (const auto& item : items) {
    Landing at;
    if (intoFolder || newFolder) {
      at = Land(names, target, to, shellfs::BaseName(item.native));
    } else {
      const posix_io::StatResult st = posix_io::Lstat(target);
      at = {st || st.err != ENOENT ? Landing::Kind::Held : Landing::Kind::New, target, std::string(to)};
    }
    if (!Progress(item.suite, at.suite)) return false;
    if (!Transfer(item, at, intoFolder || newFolder ? &names : nullptr).goOn) return false;
    ++itemsDone_;
  }
  return refused_ == 0;
}

Landing Operation::Land(ospath::FolderNames& names, const std::string& folder, std::string_view folderSuite,
                        const std::string& name) {
  std::string held = names.Holder(name);
  Landing at;
  if (!held.empty())
    at.kind = names.PlacedHolder(held) == held ? Landing::Kind::Refused : Landing::Kind::Held;
  if (held.empty()) held = name;
  at.native = ospath::JoinNative(folder, held);
  at.suite = JoinSuite(folderSuite, ospath::FromNative(held));
  return at;
}

// One entry of the source that cannot take its name in the target, where
// this operation has placed another: it stays where it is, and the
// message says why.  The operation goes on with the rest.
Outcome Operation::Refuse(const std::string& srcSuite, const std::string& srcNative,
                          ospath::FolderNames* names, const Landing& at) {
  ++refused_;
  done_ += SizeOf(srcNative);
  // The entry in the way is the twin this operation placed where the
  // target takes both names for one (a file system blind to case): that
  // very entry, not another program's of that name.
  std::string twin = names && at.kind == Landing::Kind::New
                         ? names->PlacedHolder(shellfs::BaseName(at.native))
                         : std::string();
  if (!twin.empty()) {
    twin = ospath::JoinNative(shellfs::Parent(at.native), twin);
    const posix_io::StatResult a = posix_io::Lstat(at.native), b = posix_io::Lstat(twin);
    if (!a || !b || a.st.st_dev != b.st.st_dev || a.st.st_ino != b.st.st_ino) twin.clear();
  }
  std::string why;
  if (at.kind == Landing::Kind::Refused) {
    why = T("en el destino ya hay un elemento con ese nombre, puesto por esta misma operación");
  } else if (!twin.empty()) {
    why = T("el destino no admite ese nombre junto a '") + ospath::ShownNativePath(twin) +
          T("', puesto por esta misma operación");
  } else {
    why = T("ya existe un archivo o una carpeta con ese nombre en el destino");
  }
  if (func_ == AddsShell::kMove) why += T("; se conserva el origen");
  Say(srcSuite, why);
  return {};
}

Outcome Operation::CopyOneFile(const std::string& src, const Landing& at, ospath::FolderNames* names,
                               bool record) {
  const std::string suite = ospath::SuiteText(src);
  long long base = done_;
  const auto progress = [&](long long n) {
    done_ = base + n;
    return Progress(suite, at.suite);
  };
  Outcome out;
  if (at.kind == Landing::Kind::New) {
    // A new entry never replaces one: where the target holds that name
    // after all (a file system that takes it for a twin's), it is refused.
    if (!shellfs::CopyFile(src, at.native, false, progress)) {
      if (errno == EEXIST) {
        done_ = base;  // Refuse counts the whole file
        return Refuse(suite, src, names, at);
      }
      if (!cancelled_) Error(suite, "no se puede leer el origen o escribir el destino");
      return {false};
    }
  } else {
    // A link at the target is followed to the file it names, which the
    // copy replaces; the link stays, as every save keeps it.
    const std::string dst = osfile::ReplacedFile(at.native);
    if (dst.empty()) {
      Error(suite, "no se puede leer el origen o escribir el destino");
      return {false};
    }
    const posix_io::StatResult target = posix_io::Stat(dst);
    const struct stat& b = target.st;
    if (!target && target.err != ENOENT) {
      Error(suite, "no se puede leer el origen o escribir el destino");
      return {false};
    }
    if (target) {
      if (const posix_io::StatResult a = posix_io::Stat(src);
          a && a.st.st_dev == b.st_dev && a.st.st_ino == b.st_ino) {
        Error(suite, "el origen y el destino son el mismo archivo");
        return {false};
      }
      if (S_ISDIR(b.st_mode)) {
        Error(suite, "ya existe una carpeta con ese nombre en el destino");
        return {false};
      }
      // A file never takes the place of a FIFO, a device or a socket.
      if (!S_ISREG(b.st_mode)) {
        Error(suite, "en el destino hay algo con ese nombre que no es un archivo");
        return {false};
      }
      if (!NoConfirm() && !replaceAll_) {
        // The question names the file that would take its place where
        // that one's name is another spelling of it.
        std::string text =
            "El archivo '" + ospath::ShownPath(at.suite) + T("' ya existe. ¿Desea reemplazarlo");
        if (shellfs::BaseName(src) != shellfs::BaseName(at.native))
          text += " por '" + ospath::ShownNativePath(src) + "'";
        auto ans = Ask(FileOperationQuestion::ReplaceFile, text + "?");
        if (ans == FileOperationAnswer::Cancel) {
          cancelled_ = true;
          return {false};
        }
        if (ans == FileOperationAnswer::No) {
          done_ += SizeOf(src);
          return out;  // kept, as the user chose
        }
        if (ans == FileOperationAnswer::YesToAll) replaceAll_ = true;
      }
    }
    if (!shellfs::CopyFile(src, dst, true, progress)) {
      if (!cancelled_) Error(suite, "no se puede leer el origen o escribir el destino");
      return {false};
    }
  }
  out.placed = out.whole = true;
  if (record && func_ == AddsShell::kMove) moved_.emplace_back(src, false);
  return out;
}

// Copies an entry of the source (a folder with all it holds) to where it
// lands.  `record` says that what is copied whole is recorded for a move
// to delete: not inside a linked folder, whose content is not the move's.
Outcome Operation::CopyTree(const std::string& src, const Landing& at, ospath::FolderNames* names,
                            bool record) {
  const std::string suite = ospath::SuiteText(src);
  if (at.kind == Landing::Kind::Refused) return Refuse(suite, src, names, at);
  std::error_code ec;
  if (!fs::is_directory(src, ec)) return CopyOneFile(src, at, names, record);
  // A folder that cannot be listed would be copied empty.
  if (!posix_io::DirHandle(src.c_str())) {
    Error(suite, "no se puede leer el origen o escribir el destino");
    return {false};
  }
  if (at.kind == Landing::Kind::New) {
    // A new folder, never one that is there already under that name.
    if (::mkdir(at.native.c_str(), 0777) != 0) {
      if (errno == EEXIST) return Refuse(suite, src, names, at);
      Error(suite, "no se puede crear la carpeta de destino");
      return {false};
    }
  } else {
    if (fs::exists(at.native, ec) && !fs::is_directory(at.native, ec)) {
      Error(suite, "ya existe un archivo con ese nombre en el destino");
      return {false};
    }
    if (!shellfs::MakeFolders(at.native)) {
      Error(suite, "no se puede crear la carpeta de destino");
      return {false};
    }
  }
  // Each entry is copied under its own name on disk, which its suite text
  // may not spell, onto the entry of the target folder that already holds
  // that name in any spelling, as the items of the operation land.
  const posix_io::StatResult self = posix_io::Lstat(src);
  const bool inside = record && self && !S_ISLNK(self.st.st_mode);
  ospath::FolderNames here(at.native);
  const std::vector<ospath::Entry> entries = ospath::ListFolder(src);
  for (const auto& e : entries) here.KeptForItsName(e.native);
  Outcome out;
  out.placed = out.whole = true;
  for (const auto& e : entries) {
    const Landing there = Land(here, at.native, at.suite, e.native);
    const Outcome one = CopyTree(ospath::JoinNative(src, e.native), there, &here, inside);
    if (!one.goOn) return one;
    if (one.placed) here.Placed(shellfs::BaseName(there.native));
    out.whole = out.whole && one.whole;
  }
  if (record && out.whole && func_ == AddsShell::kMove) moved_.emplace_back(src, inside);
  return out;
}

Outcome Operation::Transfer(const Item& src, const Landing& at, ospath::FolderNames* names) {
  moved_.clear();
  Outcome out;
  if (at.kind == Landing::Kind::Refused) return Refuse(src.suite, src.native, names, at);
  if (func_ == AddsShell::kMove && at.kind == Landing::Kind::New) {
    if (shellfs::RenameNoReplace(src.native, at.native)) {
      done_ += SizeOf(at.native);
      if (names) names->Placed(shellfs::BaseName(at.native));
      out.placed = out.whole = true;
      return out;
    }
    if (errno == EEXIST) return Refuse(src.suite, src.native, names, at);
    if (errno != EXDEV) {
      Error(src.suite, "no se puede leer el origen o escribir el destino");
      return {false};
    }
  }
  // Copy (also a move onto an existing target or to another file system).
  out = CopyTree(src.native, at, names, true);
  if (out.placed && names) names->Placed(shellfs::BaseName(at.native));
  if (!out.goOn || func_ != AddsShell::kMove) return out;
  // A move deletes of its source only what landed whole: what the user
  // kept or the target refused stays where it was.
  if (!RemoveMoved(src.suite)) return {false};
  return out;
}

bool Operation::RemoveMoved(const std::string& suite) {
  for (const auto& [native, isDir] : moved_) {
    if ((isDir ? ::rmdir(native.c_str()) : ::unlink(native.c_str())) != 0 && errno != ENOENT) {
      Error(suite, "se ha copiado, pero no se puede eliminar el origen");
      return false;
    }
  }
  moved_.clear();
  return true;
}

bool Operation::ToTrash(const Item& item) { return desktoprec::MoveToTrash(item.native); }

bool Operation::Delete(const std::vector<Item>& items) {
  bool all = false;
  for (const auto& item : items) {
    if (!NoConfirm() && !all) {
      const std::string shown = ospath::ShownPath(item.suite);
      std::string what =
          item.isDir ? "la carpeta '" + shown + "' y todo su contenido" : "el archivo '" + shown + "'";
      auto a = Ask(FileOperationQuestion::DeleteItem, T("¿Desea eliminar ") + what + "?");
      if (a == FileOperationAnswer::Cancel) return false;
      if (a == FileOperationAnswer::No) continue;
      if (a == FileOperationAnswer::YesToAll) all = true;
    }
    if (!Progress(item.suite, "")) return false;
    if (flags_ & AddsShell::kAllowUndo) {
      if (!ToTrash(item)) {
        Error(item.suite, "no se puede mover a la papelera");
        return false;
      }
    } else {
      std::error_code ec;
      fs::remove_all(item.native, ec);
      if (ec) {
        Error(item.suite, "no se puede eliminar");
        return false;
      }
    }
    ++itemsDone_;
  }
  return true;
}

bool Operation::Rename(const Item& item, std::string_view to) {
  if (to.empty()) {
    Error(item.suite, "falta el nombre nuevo");
    return false;
  }
  const bool bare = to.find_first_of("\\/") == std::string_view::npos && !(to.size() >= 2 && to[1] == ':');
  // A bare new name goes in the item's own folder (the working folder for
  // an item named without one), as the folder is, not as its text reads.
  const std::string parent = shellfs::Parent(item.native).empty() ? "." : shellfs::Parent(item.native);
  const auto [folder, name] = bare ? std::pair{parent, to} : shellfs::FolderAndName(to);
  // As File_Renombrar renames: a name the folder already holds in any
  // spelling is in the way, unless it is the item's own.
  std::string dst;
  if (!shellfs::RenameInto(item.native, folder, name, false, dst)) {
    Error(item.suite, errno == EEXIST ? "ya existe un archivo o una carpeta con ese nombre"
                                      : "no se puede cambiar el nombre");
    return false;
  }
  return true;
}

}  // namespace

bool AddsShell::File_Operacion(int pFuncion, long pCaracteristicas, std::string_view pFrom,
                               std::string_view pTo, const FileOperationUi& ui) {
  // The flags are a 16-bit field: a value outside it leaves them empty.
  int flags = (pCaracteristicas >= 0 && pCaracteristicas <= 32767) ? static_cast<int>(pCaracteristicas) : 0;
  Operation op(pFuncion, flags, ui);
  return op.Run(pFrom, pTo);
}
