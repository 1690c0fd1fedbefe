#include "apps/network_agent/updates/zip_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "apps/network_agent/updates/logic/zip_directory.h"
#include "apps/network_agent/updates/logic/zip_member.h"
#include "apps/network_agent/updates/restore_place.h"
#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/spawn.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/files/shown_path.h"

namespace updates {
namespace {

namespace fs = std::filesystem;

// The system's own tool, never one of that name in the suite folder.
std::string SystemTool(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/bin/"}) {
    const std::string p = dir + name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

// Runs the tool with its arguments as they are and waits for it at most
// limitSeconds.  Its exit code, or -1 when it could not start or was ended
// at the limit.
int Run(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
        int limitSeconds) {
  spawner::Options opt;
  opt.workDir = workDir;
  opt.err = spawner::DevNull();
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = spawner::Start(program, argv, opt);
  if (pid <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  for (;;) {
    // The window keeps its events while the tool runs: the action that
    // runs it keeps the user from starting another meanwhile.
    pump::ProcessEvents();
    ::usleep(10000);
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An archive that holds no file a restore writes, in UTF-8.
std::string NothingToRestore(const std::string& shown, const std::vector<std::string>& masks) {
  std::string kinds;
  for (size_t i = 0; i < masks.size(); ++i)
    kinds += (i == 0 ? "" : i + 1 == masks.size() ? " o " : ", ") + win1252::ToUtf8(masks[i]);
  return "El archivo " + win1252::ToUtf8(shown) + " no contiene ningún fichero de configuración (" + kinds +
         ") en su raíz.";
}

// Why the system refused a write, as a message goes on after a colon
// (UTF-8): ": " and the cause, or nothing where it tells none.
std::string WriteCause(int error) {
  switch (error) {
    case ENOSPC:
      return ": no queda espacio en el disco";
    case EDQUOT:
      return ": se ha agotado la cuota de disco del usuario";
    case EFBIG:
      return ": el fichero supera el tamaño que puede escribirse";
    case EACCES:
    case EPERM:
      return ": no tiene permiso para escribir en ella";
    case EROFS:
      return ": el disco es de solo lectura";
    case EIO:
      return ": error de entrada/salida del disco";
    default:
      return "";
  }
}

// The same for the suite folder, that could not be opened or listed.
std::string FolderReadCause(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return ": no tiene permiso para leerla";
    case EIO:
      return ": error de entrada/salida del disco";
    default:
      return "";
  }
}

// The same for a file that could not be opened to be read.
std::string ReadCause(int error) {
  switch (error) {
    case ENOENT:
      return ": no existe";
    case EACCES:
    case EPERM:
      return ": no tiene permiso para leerlo";
    case EIO:
      return ": error de entrada/salida del disco";
    default:
      return "";
  }
}

std::string FolderNative(const std::string& folder) {
  std::string n = ospath::Native(folder);
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  return n;
}

// What unpacking the files aside came to.
struct Unpacking {
  enum End { kDone, kUnreadable, kNotWritten } end = kDone;
  std::uint64_t total = 0, largest = 0;
  size_t largestAt = 0;  // the largest file's place in the list
  size_t at = 0;         // the file that could not be written
  int error = 0;         // and why, as the system said
};

// Unpacks each entry into unpackDir under its place in the list ("0",
// "1", ...), never under a name of the archive.  The sizes an archive
// declares may lie: what lands on disk is counted as it is written, and
// the unpacking stops once one file passes the limit (that file cut just
// past it), or the others together do, so that a file over it is the one
// named whenever the measure falls; the caller judges the whole.  The time
// limit holds the same way.  An entry that the library finds to be no
// ordinary file is not written, and the placing leaves it out.
Unpacking UnpackAside(int zipFd, std::uint64_t zipSize, const std::vector<const ZipEntry*>& entries,
                      const std::string& unpackDir, int limitSeconds, std::uint64_t limitBytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  Unpacking u;
  pump::Pacer pacer;
  for (size_t i = 0; i < entries.size(); ++i) {
    pacer.Tick();
    const std::string out = ospath::JoinNative(unpackDir, std::to_string(i));
    posix_io::UniqueFd file(::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    std::uint64_t size = 0;
    bool writeFailed = !file;
    int error = errno;
    const MemberRead read = writeFailed
                                ? MemberRead::kStopped
                                : ReadZipMember(zipFd, zipSize, *entries[i], [&](std::string_view piece) {
                                    pacer.Tick();
                                    if (std::chrono::steady_clock::now() >= deadline) return false;
                                    // Never more than a byte past the limit of one file.
                                    if (piece.size() > limitBytes - size)
                                      piece = piece.substr(0, static_cast<size_t>(limitBytes - size + 1));
                                    if (!posix_io::WriteAll(file.get(), piece)) {
                                      writeFailed = true;
                                      error = errno;
                                      return false;
                                    }
                                    size += piece.size();
                                    u.total += piece.size();
                                    if (size > u.largest) {
                                      u.largest = size;
                                      u.largestAt = i;
                                    }
                                    return u.largest <= limitBytes && u.total - u.largest <= limitBytes;
                                  });
    if (!writeFailed && !file.Close()) {
      writeFailed = true;
      error = errno;
    }
    if (writeFailed) {
      u.end = Unpacking::kNotWritten;
      u.at = i;
      u.error = error;
      return u;
    }
    if (read == MemberRead::kNotAFile) {
      ::unlink(out.c_str());
    } else if (read != MemberRead::kWhole) {
      // Damaged, or at the limit of the bytes or of the time.
      u.end = Unpacking::kUnreadable;
      return u;
    }
  }
  return u;
}

}  // namespace

bool ZipTool::Add(const std::string& archive, const std::string& folder,
                  const std::vector<std::string>& masks, int limitSeconds) {
  const std::string zip = SystemTool("zip");
  const std::string dir = FolderNative(folder);
  const std::string target = ospath::Native(archive);
  if (zip.empty() || dir.empty() || target.empty()) return false;
  std::vector<std::string> args = {"-q", "-X", "-D", fs::absolute(target).string()};
  size_t files = 0;
  for (const auto& e : ospath::ListFolder(dir)) {
    if (e.isDir) continue;
    for (const auto& m : masks) {
      if (ospath::MaskMatch(m, e.name)) {
        // By the name on disk: zip leaves out a name it cannot find (the
        // suite text of one it cannot spell, "????.ini") without failing.
        args.push_back("./" + e.native);
        ++files;
        break;
      }
    }
  }
  if (files == 0) return false;
  return Run(zip, args, dir, limitSeconds) == 0;
}

constexpr const char* kAnotherRestore =
    "Otra copia de Quorvin está restaurando ficheros en la carpeta del sistema.";

bool ZipTool::Extract(const std::string& archive, const std::string& folder,
                      const std::vector<std::string>& masks, std::string& message,
                      std::vector<std::string>& refused, int limitSeconds, std::uint64_t limitBytes,
                      std::size_t limitFiles) {
  refused.clear();
  const std::string dir = FolderNative(folder);
  const std::string source = ospath::Native(archive);
  std::error_code ec;
  const std::string shown = archive.substr(archive.find_last_of("\\/") + 1);
  auto unreadable = [&] {
    message = win1252::FromUtf8("No pudo leerse el archivo " + win1252::ToUtf8(shown) +
                                ": no es un archivo zip válido o está incompleto. No se ha restaurado nada.");
    return false;
  };
  auto refuse = [&](const std::string& why) {
    message = win1252::FromUtf8(why + " No se ha restaurado nada.");
    refused.clear();
    return false;
  };
  // A member's name as every message shows it, in UTF-8.
  auto named = [](const std::string& name) { return win1252::ToUtf8(ShownName(name)); };
  // The suite folder, as a message shows it (UTF-8).
  const auto shownFolder = [&] { return win1252::ToUtf8(ospath::ShownNativePath(dir)); };
  if (dir.empty())
    return refuse("No pudo encontrarse la carpeta del sistema " + win1252::ToUtf8(folder) + ".");
  if (source.empty())
    return refuse("No pudo abrirse el archivo " + win1252::ToUtf8(shown) + ReadCause(ENOENT) + ".");
  const posix_io::UniqueFd zip(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!zip) return refuse("No pudo abrirse el archivo " + win1252::ToUtf8(shown) + ReadCause(errno) + ".");
  const posix_io::StatResult st = posix_io::Fstat(zip.get());
  if (!st || !S_ISREG(st.st.st_mode)) return unreadable();
  const auto zipSize = static_cast<std::uint64_t>(st.st.st_size);

  // The archive's directory tells every entry: its stored name, whether it
  // is sealed with a password, a link or another kind of file, and where
  // its data lies.  Nothing of it reaches the file system as a name or an
  // argument; each file is unpacked under a name of the restore's own.
  const std::optional<std::vector<ZipEntry>> directory = ReadZipDirectory(zip.get(), zipSize);
  if (!directory) return unreadable();
  if (directory->empty()) return refuse("El archivo " + win1252::ToUtf8(shown) + " está vacío.");
  if (directory->size() > limitFiles)
    return refuse("El archivo " + win1252::ToUtf8(shown) + " contiene más de " + std::to_string(limitFiles) +
                  " ficheros, más que cualquier configuración.");

  // Every name first, in the directory's order: one that no file may bear,
  // or that would land outside the folder, refuses all.
  struct Wanted {
    std::string name;    // the suite's name of the file, for what is shown
    std::string native;  // its name on disk
    size_t entry;        // its entry in the directory
  };
  std::vector<Wanted> wanted;
  // By the file they name in a folder (ospath::SpellingKey): the first spelling.
  std::unordered_map<std::string, std::string> candidates;
  for (size_t index = 0; index < directory->size(); ++index) {
    const ZipEntry& entry = (*directory)[index];
    const std::string name = EntryName(entry);
    if (HasControlCharacter(name))
      return refuse("El archivo " + win1252::ToUtf8(shown) + " contiene el nombre \"" + named(name) +
                    "\", que lleva un carácter de control, y ningún fichero puede llamarse así.");
    if (!IsSafeRelativeName(name))
      return refuse("El archivo " + win1252::ToUtf8(shown) + " contiene el nombre \"" + named(name) +
                    "\", que quedaría fuera de la carpeta del sistema.");
    // A Unix tool stores "\\" as a character of the name, as its file
    // system holds it (a backup of a file so named); anywhere else it
    // separates folders.
    const bool unixTool = entry.record.size() > 5 && static_cast<unsigned char>(entry.record[5]) == 3;
    const bool top = name.find_first_of(unixTool ? "/" : "/\\") == std::string::npos;
    const bool matches = std::any_of(masks.begin(), masks.end(),
                                     [&](const std::string& m) { return ospath::MaskMatch(m, name); });
    if (!top || !matches) {
      refused.push_back(name);
      continue;
    }
    // Two entries that land on one file (a link among them; the folder's
    // names match without regard to case): which one is the configuration
    // is unknown.
    const std::string native = EntryNativeName(entry);
    const auto [first, isNew] = candidates.try_emplace(ospath::SpellingKey(native), name);
    if (!isNew && first->second == name)
      return refuse("El archivo " + win1252::ToUtf8(shown) + " contiene más de una vez el fichero " +
                    named(name) + ": no se sabe cuál restaurar.");
    if (!isNew)
      return refuse("El archivo " + win1252::ToUtf8(shown) + " contiene los ficheros " +
                    named(first->second) + " y " + named(name) +
                    ", que irían a parar al mismo fichero: no se sabe cuál restaurar.");
    if (entry.encrypted)
      return refuse("El fichero " + named(name) + " del archivo " + win1252::ToUtf8(shown) +
                    " está protegido con contraseña y no puede restaurarse.");
    // A link stays out, as everything that is no ordinary file.
    if (entry.link || entry.special) {
      refused.push_back(name);
      continue;
    }
    wanted.push_back({name, native, index});
  }
  if (wanted.empty()) return refuse(NothingToRestore(shown, masks));

  // The folder's restore mark is held from before the aside folder exists,
  // so that no other process's start takes it for a restore cut short.
  // A folder that cannot be read could hold a restore still pending: no
  // other one goes into it.
  const auto folderNotRead = [&](int error) {
    return refuse("No pudo leerse la carpeta del sistema " + shownFolder() + FolderReadCause(error) + ".");
  };
  const RestoreMark mark(dir);
  if (!mark.held() && mark.error() != 0) return folderNotRead(mark.error());
  if (!mark.held()) return refuse(kAnotherRestore);

  // Only those files are unpacked, aside, each under its number in the
  // list, then each one renamed into place.
  // A folder the user may not write takes nothing: that is what it says.
  const auto folderNotWritten = [&](int error) {
    return refuse("No pudo escribirse en la carpeta del sistema " + shownFolder() + WriteCause(error) + ".");
  };
  std::string aside = dir + "/.restaurar-XXXXXX";
  if (!::mkdtemp(aside.data())) return folderNotWritten(errno);
  // The placing keeps the files it replaces in a folder of its own there.
  const std::string unpackDir = aside + "/contenido";
  if (!fs::create_directory(unpackDir, ec)) {
    const int error = ec.value();
    fs::remove_all(aside, ec);
    return folderNotWritten(error);
  }
  std::vector<const ZipEntry*> entries;
  for (const auto& w : wanted) entries.push_back(&(*directory)[w.entry]);
  const Unpacking u = UnpackAside(zip.get(), zipSize, entries, unpackDir, limitSeconds, limitBytes);
  // Past the limit, the limit is the reason, whatever else went wrong
  // after it (a member whose declared size lied is damaged as well).
  if (u.end != Unpacking::kNotWritten && u.total > limitBytes) {
    fs::remove_all(aside, ec);
    const std::string mb = std::to_string(limitBytes >> 20) + " MB";
    if (u.largest > limitBytes)
      message = win1252::FromUtf8("El fichero " + named(wanted[u.largestAt].name) + " del archivo " +
                                  win1252::ToUtf8(shown) + " ocupa más de " + mb +
                                  " descomprimido, más que cualquier fichero de configuración. No se ha "
                                  "restaurado nada.");
    else
      message =
          win1252::FromUtf8("Los ficheros del archivo " + win1252::ToUtf8(shown) + " ocupan más de " + mb +
                            " descomprimidos, más que cualquier configuración. No se ha restaurado nada.");
    refused.clear();
    return false;
  }
  if (u.end == Unpacking::kUnreadable) {
    fs::remove_all(aside, ec);
    return unreadable();
  }
  if (u.end == Unpacking::kNotWritten) {
    fs::remove_all(aside, ec);
    return refuse("El fichero " + named(wanted[u.at].name) + " del archivo " + win1252::ToUtf8(shown) +
                  " no pudo ponerse en la carpeta del sistema" + WriteCause(u.error) + ".");
  }

  // Each file replaced is kept aside until every one is in place, and put
  // back when one cannot be placed: a restore is whole or nothing, also as
  // the next start finds one that was cut short.
  std::vector<RestoredFile> files;
  files.reserve(wanted.size());
  std::unordered_map<std::string, std::string> shownOf;  // native name -> suite name
  for (size_t i = 0; i < wanted.size(); ++i) {
    files.push_back({wanted[i].native, (fs::path(unpackDir) / std::to_string(i)).string()});
    shownOf.emplace(wanted[i].native, wanted[i].name);
  }
  const auto suiteName = [&](const std::string& native) {
    const auto it = shownOf.find(native);
    return it == shownOf.end() ? win1252::FromUtf8(native) : it->second;
  };
  // What the suite's Quorvin.ini then reads keeps this installation's
  // fingerprints: they are written into the unpacked copy of each file
  // that will be it before anything is recorded, so the file placed is
  // already the one that stays, and no cut can leave the archive's there.
  // It is known by what it is: a file that takes the place of Quorvin.ini,
  // of any link on its way or of the file they lead to, or a name of it in
  // any letter case.  One that would take the place of a folder on that
  // way (or a link to one) refuses the restore: Quorvin.ini would read
  // nothing.  The settings are found once the placing has settled any
  // restore cut short (which may put links back), and once for all files.
  std::optional<InstallationSettings> settings;
  std::string fingerprintsIni, cutIni;
  TrustedLinesFailure fingerprints;
  const auto keepFingerprints = [&](const std::string& target, const std::string& unpacked) {
    if (!settings) settings.emplace(folder);
    const std::string name = fs::path(target).filename().string();
    osfile::FilePlace place;
    const std::optional<InstallationSettings::Effect> effect =
        osfile::PlaceOfEntry(dir, name, place) ? settings->Of(place) : std::nullopt;
    if (effect == InstallationSettings::Effect::None) return true;
    if (effect == InstallationSettings::Effect::Cut) {
      cutIni = ospath::FromNative(name);
      return false;
    }
    if (effect && KeepTrustedLinesOf(settings->native(), unpacked, &fingerprints)) return true;
    if (!effect) fingerprints = {TrustedLinesFailure::Step::ReadingInstalled, errno};
    fingerprintsIni = ospath::FromNative(name);
    return false;
  };
  const PlaceResult placing = PlaceRestoredFiles(dir, aside, files, keepFingerprints);
  for (const std::string& native : placing.skipped)
    if (const std::string name = suiteName(native);
        std::find(refused.begin(), refused.end(), name) == refused.end())
      refused.push_back(name);
  if (!cutIni.empty())
    return refuse("El fichero " + named(cutIni) + " del archivo " + win1252::ToUtf8(shown) +
                  " no puede restaurarse: en la carpeta del sistema, " + named(cutIni) + " " +
                  kOnSettingsWay + ".");
  using Fingerprints = TrustedLinesFailure::Step;
  if (!fingerprintsIni.empty() && fingerprints.step == Fingerprints::WritingCopy)
    return refuse(
        "Las huellas de los programas verificados de esta instalación no pudieron escribirse en el "
        "fichero " +
        named(fingerprintsIni) + " restaurado, en la carpeta del sistema" + WriteCause(fingerprints.error) +
        ".");
  if (!fingerprintsIni.empty() && fingerprints.step == Fingerprints::ReadingCopy)
    return refuse("El fichero " + named(fingerprintsIni) + " del archivo " + win1252::ToUtf8(shown) +
                  " no pudo leerse una vez descomprimido en la carpeta del sistema.");
  if (!fingerprintsIni.empty())
    return refuse("El fichero " +
                  named(ospath::FromNative(fs::path(settings->native()).filename().string())) +
                  " de la carpeta del sistema no pudo leerse, y sin él no se conservarían las huellas de los "
                  "programas verificados de esta instalación.");
  if (placing.outcome == PlaceResult::Outcome::Busy) return refuse(kAnotherRestore);
  if (placing.outcome == PlaceResult::Outcome::Unreadable) return folderNotRead(placing.error);
  if (placing.outcome == PlaceResult::Outcome::Pending) {
    const std::string kept = win1252::ToUtf8(ospath::ShownNativePath(placing.pending));
    if (placing.pendingOthers)
      return refuse(
          "Una recuperación de la configuración que hizo otro usuario en la carpeta del sistema quedó "
          "a medias; los ficheros de antes de ella se conservan en " +
          kept +
          ", y su Quorvin la completará o deshará al iniciarse. Mientras esté pendiente no se "
          "restaura otra, para no mezclar las dos.");
    return refuse(
        "Una recuperación anterior de la configuración quedó a medias y no pudo completarse ni "
        "deshacerse; los ficheros de antes de ella se conservan en " +
        kept +
        ". Mientras esté pendiente no se restaura otra, para no mezclar las dos: cuando ya no "
        "necesite esos ficheros, borre esa carpeta y repita la recuperación.");
  }
  if (placing.outcome == PlaceResult::Outcome::NotPlaced && placing.journalFailed)
    return refuse("El registro de la recuperación no pudo escribirse en la carpeta del sistema" +
                  WriteCause(placing.error) + ".");
  if (placing.outcome == PlaceResult::Outcome::NotPlaced) {
    message = win1252::FromUtf8("El fichero " + named(suiteName(placing.notPlaced)) + " del archivo " +
                                win1252::ToUtf8(shown) + " no pudo ponerse en la carpeta del sistema" +
                                WriteCause(placing.error) + ". No se ha restaurado nada.");
    return false;
  }
  // Nothing the archive held was an ordinary file to put in place.
  if (placing.placed == 0) return refuse(NothingToRestore(shown, masks));
  return true;
}

}  // namespace updates
