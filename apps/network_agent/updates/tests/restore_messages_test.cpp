// What a restore says when the system refuses it something: the message
// names what failed (writing the fingerprints into the restored copy, the
// suite folder, opening the archive, reading this installation's
// Quorvin.ini), on a disk that fills up, under a file size limit (its
// signal ignored, as the programs leave it), in a folder or with an
// archive the user may not use, and where a file of the archive would
// leave this installation's Quorvin.ini without a way to its file or its
// settings cannot be read (a loop of links, a FIFO, a folder on their way
// closed to the user); the folder stays as it was and nothing is left
// aside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "apps/network_agent/updates/tests/restore_kill.h"
#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/shown_path.h"
#include "test_support/child_run.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using restore_kill::AsideFolders;
using restore_kill::Contents;

// This installation's Quorvin.ini with many fingerprints, far larger than
// the archive's copy, which brings none: the restored copy grows when they
// are written into it.
std::string ManyFingerprints() {
  std::string ini = "[PCs]\r\nPC1=cliente\r\n[Programas verificados]\r\n";
  char line[32];
  for (int i = 0; i < 1500; ++i) {
    std::snprintf(line, sizeof line, "P%04d.exe=", i);
    ini += line + std::string(64, 'a') + "\r\n";
  }
  return ini;
}

// The suite folder and an archive of its settings, in `work`.
std::string MakeSuite(const std::string& suite, const std::string& work, const std::string& extra = "",
                      const std::string& extraName = "Grande.ini") {
  fs::create_directories(suite);
  WriteBytes(suite + "/Quorvin.ini", ManyFingerprints());
  WriteBytes(suite + "/Travesol.ini", "[T]\r\nv=1\r\n");
  const std::string fresh = work + "/nuevos";
  fs::create_directories(fresh);
  WriteBytes(fresh + "/Quorvin.ini", "[PCs]\r\nPC1=servidor\r\n");
  WriteBytes(fresh + "/Travesol.ini", "[T]\r\nv=2\r\n");
  if (!extra.empty()) WriteBytes(fresh + "/" + extraName, extra);
  const std::string archive = work + "/respaldo.zip";
  updates::ZipTool::Add(ospath::SuiteForm(archive), ospath::SuiteForm(fresh), {"*.ini", "*.dbs"});
  ::chmod(archive.c_str(), 0644);
  return archive;
}

// The restore's message (UTF-8), and what it left that it must not have.
std::string Attempt(const std::string& archive, const std::string& suite) {
  const auto before = Contents(suite);
  std::string message;
  std::vector<std::string> refused;
  const bool restored = updates::ZipTool::Extract(ospath::SuiteForm(archive), ospath::SuiteForm(suite),
                                                  {"*.ini", "*.dbs"}, message, refused);
  std::string out = restored ? "restored" : win1252::ToUtf8(message);
  if (Contents(suite) != before) out += " [the folder changed]";
  if (!AsideFolders(suite).empty()) out += " [left aside]";
  return out;
}

// A disk of `size` bytes of its own, seen by the child alone, at `dir`.
bool SmallDisk(const std::string& dir, const std::string& size) {
  fs::create_directories(dir);
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("ostrevo-test", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

// Fills the disk of `dir` but for `room` bytes.
void FillBut(const std::string& dir, off_t room) {
  const posix_io::UniqueFd fd(::open((dir + "/relleno").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  const std::string block(4096, 'r');
  off_t size = 0;
  while (::write(fd.get(), block.data(), block.size()) == static_cast<ssize_t>(block.size())) size += 4096;
  (void)!::ftruncate(fd.get(), size > room ? size - room : 0);
}

class RestoreMessagesTest : public TempDirTest {};

TEST_F(RestoreMessagesTest, TheMessageNamesWhatFailed) {
  const bool root = ::geteuid() == 0;
  const std::string nothing = " No se ha restaurado nada.";
  const std::string fingerprints =
      "Las huellas de los programas verificados de esta instalación no pudieron escribirse en el fichero "
      "Quorvin.ini restaurado, en la carpeta del sistema";
  const std::string unreadableSettings =
      "El fichero Quorvin.ini de la carpeta del sistema no pudo leerse, y sin él no se conservarían las "
      "huellas de los programas verificados de esta instalación." +
      nothing;
  // Each case runs in a child of its own: "skip: " and why, or what the
  // restore said.
  const struct {
    std::string why;
    std::function<std::string(const std::string& suite, const std::string& work)> run;
    bool otherUser;  // as another user, where the test runs as root
    std::string said;
    // For another user's case: what the test's user makes of the suite
    // folder and the work folder, once they are the other user's.
    std::function<void(const std::string& suite, const std::string& work)> setUp = {};
  } cases[] = {
      {"the disk fills up while the fingerprints are written",
       [](const std::string& suite, const std::string& work) -> std::string {
         if (::geteuid() != 0) return "skip: needs root, to mount a small disk";
         const std::string archive = MakeSuite(suite + ".lejos", work);
         if (!SmallDisk(fs::path(suite).parent_path() / "disco", "512k"))
           return "skip: no mount namespace or tmpfs here";
         const std::string inDisk = (fs::path(suite).parent_path() / "disco" / "suite").string();
         fs::create_directories(inDisk);
         fs::copy(suite + ".lejos", inDisk, fs::copy_options::recursive);
         FillBut(inDisk, 32 << 10);
         return Attempt(archive, inDisk);
       },
       false, fingerprints + ": no queda espacio en el disco." + nothing},
      {"a file size limit while the fingerprints are written",
       [](const std::string& suite, const std::string& work) {
         const std::string archive = MakeSuite(suite, work);
         ::signal(SIGXFSZ, SIG_IGN);
         const struct rlimit limit = {16 << 10, 16 << 10};
         ::setrlimit(RLIMIT_FSIZE, &limit);
         return Attempt(archive, suite);
       },
       false, fingerprints + ": el fichero supera el tamaño que puede escribirse." + nothing},
      {"the disk fills up while a file is unpacked",
       [](const std::string& suite, const std::string& work) -> std::string {
         if (::geteuid() != 0) return "skip: needs root, to mount a small disk";
         const std::string archive = MakeSuite(suite + ".lejos", work, std::string(1 << 20, 'g'));
         if (!SmallDisk(fs::path(suite).parent_path() / "disco", "512k"))
           return "skip: no mount namespace or tmpfs here";
         const std::string inDisk = (fs::path(suite).parent_path() / "disco" / "suite").string();
         fs::create_directories(inDisk);
         fs::copy(suite + ".lejos", inDisk, fs::copy_options::recursive);
         return Attempt(archive, inDisk);
       },
       false,
       "El fichero Grande.ini del archivo respaldo.zip no pudo ponerse en la carpeta del sistema: no queda "
       "espacio en el disco." +
           nothing},
      {"a file size limit while a file is unpacked",
       [](const std::string& suite, const std::string& work) {
         const std::string archive = MakeSuite(suite, work, std::string(1 << 20, 'g'));
         ::signal(SIGXFSZ, SIG_IGN);
         const struct rlimit limit = {64 << 10, 64 << 10};
         ::setrlimit(RLIMIT_FSIZE, &limit);
         return Attempt(archive, suite);
       },
       false,
       "El fichero Grande.ini del archivo respaldo.zip no pudo ponerse en la carpeta del sistema: el fichero "
       "supera el tamaño que puede escribirse." +
           nothing},
      {"a suite folder the user may not read (0300)",
       [](const std::string& suite, const std::string&) {
         // Not listed here, where the user may not; the test looks at it.
         std::string message;
         std::vector<std::string> refused;
         const std::string archive = (fs::path(suite).parent_path() / "respaldo.zip").string();
         return updates::ZipTool::Extract(ospath::SuiteForm(archive), ospath::SuiteForm(suite),
                                          {"*.ini", "*.dbs"}, message, refused)
                    ? std::string("restored")
                    : win1252::ToUtf8(message);
       },
       true, "No pudo leerse la carpeta del sistema "},
      {"a suite folder the user may not write (0555)",
       [](const std::string& suite, const std::string&) {
         return Attempt((fs::path(suite).parent_path() / "respaldo.zip").string(), suite);
       },
       true, "No pudo escribirse en la carpeta del sistema "},
      {"an archive the user may not read",
       [](const std::string& suite, const std::string&) {
         return Attempt((fs::path(suite).parent_path() / "respaldo.zip").string(), suite);
       },
       true, "No pudo abrirse el archivo respaldo.zip: no tiene permiso para leerlo." + nothing},
      {"this installation's Quorvin.ini cannot be read (a FIFO)",
       [](const std::string& suite, const std::string& work) {
         const std::string archive = MakeSuite(suite, work);
         fs::remove(suite + "/Quorvin.ini");
         ::mkfifo((suite + "/Quorvin.ini").c_str(), 0644);
         return Attempt(archive, suite);
       },
       false, unreadableSettings},
      {"a link to a folder on the way to this installation's Quorvin.ini",
       [](const std::string& suite, const std::string& work) {
         const std::string archive = MakeSuite(suite, work, "[A]\r\n", "Ajustes.ini");
         fs::create_directories(work + "/ajustes");
         fs::rename(suite + "/Quorvin.ini", work + "/ajustes/Quorvin.ini");
         fs::create_directory_symlink(work + "/ajustes", suite + "/Ajustes.ini");
         fs::create_symlink("Ajustes.ini/Quorvin.ini", suite + "/Quorvin.ini");
         return Attempt(archive, suite);
       },
       false,
       "El fichero Ajustes.ini del archivo respaldo.zip no puede restaurarse: en la carpeta del sistema, "
       "Ajustes.ini es una carpeta, o un enlace a una, por la que se llega al Quorvin.ini de esta "
       "instalación, y un fichero en su lugar dejaría a Quorvin sin sus ajustes." +
           nothing},
      {"this installation's Quorvin.ini a loop of links",
       [](const std::string& suite, const std::string& work) {
         const std::string archive = MakeSuite(suite, work);
         fs::remove(suite + "/Quorvin.ini");
         fs::create_symlink("A.ini", suite + "/Quorvin.ini");
         fs::create_symlink("B.ini", suite + "/A.ini");
         fs::create_symlink("A.ini", suite + "/B.ini");
         return Attempt(archive, suite);
       },
       false, unreadableSettings},
      {"a FIFO at the end of a chain of two links, the archive bringing the middle one",
       [](const std::string& suite, const std::string& work) {
         const std::string archive = MakeSuite(suite, work, "[L]\r\n", "L.ini");
         fs::remove(suite + "/Quorvin.ini");
         fs::create_symlink("L.ini", suite + "/Quorvin.ini");
         fs::create_symlink("tubo", suite + "/L.ini");
         ::mkfifo((suite + "/tubo").c_str(), 0644);
         return Attempt(archive, suite);
       },
       false, unreadableSettings},
      {"a folder on the way to this installation's Quorvin.ini that may not be looked into",
       [](const std::string& suite, const std::string&) {
         return Attempt((fs::path(suite).parent_path() / "respaldo.zip").string(), suite);
       },
       true, unreadableSettings,
       [](const std::string& suite, const std::string& work) {
         fs::create_directories(work + "/cerrada");
         fs::rename(suite + "/Quorvin.ini", work + "/cerrada/Quorvin.ini");
         fs::create_symlink("../trabajo/cerrada/Quorvin.ini", suite + "/Quorvin.ini");
         // Root's own where the restore runs as another user; closed to
         // its own user otherwise.
         ::chmod((work + "/cerrada").c_str(), ::geteuid() == 0 ? 0700 : 0);
       }},
      {"this installation's settings at the end of a chain of links, another user's file it may not read",
       [](const std::string& suite, const std::string&) {
         return Attempt((fs::path(suite).parent_path() / "respaldo.zip").string(), suite);
       },
       true, unreadableSettings,
       [](const std::string& suite, const std::string&) {
         fs::rename(suite + "/Quorvin.ini", suite + "/Real.ini");
         fs::create_symlink("L.ini", suite + "/Quorvin.ini");
         fs::create_symlink("Real.ini", suite + "/L.ini");
         // Root's own where the restore runs as another user.
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown((suite + "/Real.ini").c_str(), 0, 0), 0);
           ::chmod((suite + "/Real.ini").c_str(), 0600);
         } else {
           ::chmod((suite + "/Real.ini").c_str(), 0);
         }
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string base = Path("caso" + std::to_string(++n));
    const std::string suite = base + "/suite", work = base + "/trabajo";
    fs::create_directories(work);
    std::string said = c.said;
    const bool asOther = c.otherUser && root;
    if (c.otherUser) {
      // Made here by the user who runs the test, and handed to the one the
      // child runs as (another one, where this one is root).
      const std::string archive = base + "/respaldo.zip";
      fs::copy_file(MakeSuite(suite, work), archive);
      if (asOther) {
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
        fs::permissions(base, fs::perms::owner_all | fs::perms::others_exec);
        for (const auto& e : fs::directory_iterator(suite))
          ASSERT_EQ(::chown(e.path().c_str(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
        ASSERT_EQ(::chown(suite.c_str(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
      }
      if (c.setUp) {
        c.setUp(suite, work);
      } else if (c.said.rfind("No pudo abrirse", 0) == 0) {
        // Root's own, or with no rights at all.
        ::chmod(archive.c_str(), asOther ? 0600 : 0);
      } else if (c.said.rfind("No pudo leerse", 0) == 0) {
        ::chmod(suite.c_str(), 0300);
        said += win1252::ToUtf8(ospath::ShownNativePath(suite)) + ": no tiene permiso para leerla." + nothing;
      } else {
        ::chmod(suite.c_str(), 0555);
        said += win1252::ToUtf8(ospath::ShownNativePath(suite)) +
                ": no tiene permiso para escribir en ella." + nothing;
      }
    }
    // A folder made before the child (the other user's) is looked at here.
    const bool madeHere = fs::exists(suite);
    const auto before = madeHere ? Contents(suite) : std::map<std::string, std::string>{};
    const std::optional<std::string> out = testing_support::RunInChild(
        [&] {
          pump::SetEventPump({});
          return c.run(suite, work);
        },
        {.asOtherUser = asOther});
    ASSERT_TRUE(out.has_value());
    if (out->rfind("skip: ", 0) == 0) {
      std::cout << c.why << ": " << *out << "\n";
      continue;
    }
    EXPECT_EQ(*out, said);
    if (madeHere) {
      EXPECT_TRUE(Contents(suite) == before);
      EXPECT_TRUE(AsideFolders(suite).empty());
    }
  }
}

}  // namespace
