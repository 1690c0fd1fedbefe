/*
 * Runs the service file reader and writer, the comment and number functions and the in-memory
 * reader against real files in a temporary data folder. A test usually writes bytes, calls the
 * code, then compares both the returned record and the bytes left on disk. Reading can write: a
 * file that holds a placeholder number may be given a real one, which advances the counter in
 * Contadores.ini, so several tests check that file too. The folder settings in ModOstrevo are
 * shared state that some tests change. Steps that could block or that need another user run in
 * child processes.
 */
#include "suite_data/service_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>
#include <set>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/ini/cls_ini.h"
#include "suite_data/service_fields.h"
#include "suite_data/service_line.h"
#include "suite_data/service_notes.h"
#include "suite_data/tests/suite_test_support.h"
#include "test_support/child_run.h"

using ModOstrevo::ReadServiceFile;
using ModOstrevo::WriteServiceFile;

namespace {

class ServiceFileTest : public SuiteFolderTest {
 protected:
  // These helpers give native paths with "/", used to make and inspect files. The code under test
  // is mostly handed the same places spelled with "\" from root_.
  std::string Pending(const std::string& name) { return Path("Eventos/Nuevos/" + name); }
  std::string InProcess(const std::string& name) { return Path("Eventos/Proceso/" + name); }
  // Goes through the INI engine instead of ReadServiceFile, because the service reader may store a
  // number in the file being checked. The default "(absent)" tells a key that is missing from one
  // that is there but empty.
  std::string Value(const std::string& file, const std::string& section, std::string key) {
    clsINI ini;
    ini.ReadIniFile(file);
    return ini.ReadFrom(section, key, "(absent)");
  }
  // A service file of the given keys, padded to `size` bytes.
  static std::string ServiceText(const std::string& keys, size_t size = 0) {
    std::string s = keys;
    // The filler's fixed text takes 15 bytes: 11 for the section line, 2 for "X=" and 2 for the
    // last line end. Keys of 26 bytes padded to 800 therefore get 759 times "x". A nonzero size
    // has to exceed the keys by at least 15, or the subtraction wraps around.
    if (s.size() < size) s += "[Relleno]\r\nX=" + std::string(size - s.size() - 15, 'x') + "\r\n";
    return s;
  }
};

}  // namespace

TEST_F(ServiceFileTest, MissingFileReadsAsDefaults) {
  std::string folder = root_ + "Eventos\\Nuevos";
  // folder is passed by reference and comes back completed with its closing "\", so callers that
  // reuse the variable see the changed text.
  ServiceRecord r = ReadServiceFile("nada.tti", true, folder);
  EXPECT_EQ(folder, root_ + "Eventos\\Nuevos\\");
  EXPECT_EQ(r.FileName, folder + "nada.tti");
  EXPECT_TRUE(r.FileTime.IsZero());
  EXPECT_EQ(r.Empresa, "");
  EXPECT_EQ(r.Patente, "");
  for (const std::string* p :
       {&r.FinalPrecioMovidaUrbana, &r.FinalKmsAdicionales, &r.FinalPrecioKmAdicional,
        &r.FinalKmsAdicionalesCamino, &r.FinalPrecioKmAdicionalCamino, &r.FinalPrecioPeajes,
        &r.FinalHsAdicionalDemora, &r.FinalPrecioHAdicionalDemora, &r.FinalHsRescate, &r.FinalPrecioHRescate})
    EXPECT_EQ(*p, "00.00");
  EXPECT_EQ(r.FinalPrecioTotal, "");
  EXPECT_EQ(r.FinalRadioCobertura, "");
  // A service without a Localidad key gets "--" for both zones, which differs from a key whose
  // zones are empty; LocalidadAndTimeForms below shows the latter.
  EXPECT_EQ(r.IDOrigen, "--");
  EXPECT_EQ(r.IDDestino, "--");
  EXPECT_TRUE(r.HoraInicio.IsZero());
  EXPECT_TRUE(r.HoraFinal.IsZero());
  // The placeholder is the zero date, 18991230, followed by 998. A record carries it while it has
  // no number of its own.
  EXPECT_EQ(r.Numero, "18991230998");
  EXPECT_EQ(r.Observaciones, ModOstrevo::FormatNotes(r.ServiceNotes));
  // Reading a file that is not there creates neither that file nor the counter.
  EXPECT_FALSE(osfile::Exists(Pending("nada.tti")));
  EXPECT_FALSE(osfile::Exists(Path("Contadores.ini")));
}

TEST_F(ServiceFileTest, ReadsARealServiceFile) {
  Write(Pending("20111225007.tti"), Fixture("service_ini.tti"));
  // The name has no extension, so the reader has to find "20111225007.tti" itself, and FileName
  // reports the path it settled on.
  ServiceRecord r = ReadServiceFile("20111225007", true);
  EXPECT_EQ(r.FileName, root_ + "Eventos\\Nuevos\\20111225007.tti");
  EXPECT_FALSE(r.FileTime.IsZero());
  EXPECT_EQ(r.Empresa, "Aseguradora Norte");
  EXPECT_EQ(r.Denunciante, W("Marta Ibáñez"));
  EXPECT_EQ(r.CodAutorizacion, "AUT-55821");
  EXPECT_EQ(r.Vehiculo, W("Seat León"));
  EXPECT_EQ(r.IDOrigen, "12");
  EXPECT_EQ(r.IDDestino, "34");
  EXPECT_EQ(r.Localidad, "Valdemoro|Norte");
  EXPECT_EQ(r.Destino, "Taller Ruiz|Av. del Puerto 12");
  EXPECT_EQ(r.Numero, "20111225007");
  EXPECT_EQ(r.HoraInicio, At(2011, 12, 25, 10, 30));
  EXPECT_EQ(r.HoraPasadoMovil, At(2011, 12, 25, 10, 40));
  EXPECT_EQ(r.HoraLlegada, At(2011, 12, 25, 10, 50));  // "." between the parts of the time
  EXPECT_EQ(r.HoraActivacionInicial, At(2011, 12, 25, 10, 35));
  EXPECT_EQ(r.HoraFinal, At(2011, 12, 25, 11, 30));
  EXPECT_EQ(r.Historico, W("(P) Llamada 10:32/&&/Móvil asignado 10:40"));
  EXPECT_EQ(r.FinalPrecioMovidaUrbana, "45,5");  // prices are texts, as stored
  EXPECT_EQ(r.FinalPrecioKmAdicionalCamino, "00.00");
  EXPECT_EQ(r.FinalPrecioTotal, "76,9");
  EXPECT_EQ(r.ServiceNotes.Demora, 15);
  EXPECT_EQ(r.Chofer, "CH-07");
  // The text is put together from the parsed notes, one item a line, so it lists items such as the
  // odometer readings in a set order after the free text.
  EXPECT_EQ(r.Observaciones,
            "Cliente espera en la gasolinera\r\nDemora: 15\r\nGasto.Peaje: 3,2\r\nLeido: SI\r\n"
            "Odometro.Inicial: 1000\r\nOdometro.Llegada: 1040\r\nOdometro.Final: 1100\r\nChofer: CH-07\r\n");
  EXPECT_EQ(r.UsuarioCarga, "operador1");
  EXPECT_EQ(r.UsuarioPrecio, "admin");
}

TEST_F(ServiceFileTest, LocalidadAndTimeForms) {
  // Zones are split off when the text has at least two bars: "a|b|c|d" gives "a", "b" and the rest
  // "c|d" with its bar. With one bar or none the whole text stays in Localidad and both zones read
  // "--". "||" does split, into three empty texts.
  struct Case {
    std::string localidad, origen, destino, rest;
  } zones[] = {
      {"a|b|c|d", "a", "b", "c|d"},
      {"a|Centro", "--", "--", "a|Centro"},
      {"Centro", "--", "--", "Centro"},
      {"||", "", "", ""},
  };
  for (const auto& z : zones) {
    Write(Pending("z.tti"), "[Servicio]\r\nLocalidad=" + z.localidad + "\r\n");
    ServiceRecord r = ReadServiceFile("z.tti", true);
    EXPECT_EQ(r.IDOrigen, z.origen) << z.localidad;
    EXPECT_EQ(r.IDDestino, z.destino) << z.localidad;
    EXPECT_EQ(r.Localidad, z.rest) << z.localidad;
  }
  struct TimeCase {
    std::string text;
    DateTime expected;
  } times[] = {
      {"20111225103000", At(2011, 12, 25, 10, 30)},
      {"25/12/2011 10.30.00", At(2011, 12, 25, 10, 30)},
      {"25.12.2011", DateTime()},  // no longer a date once "." is ":"
      {"", DateTime()},
  };
  // A dot is turned into a colon before the text is parsed, so "10.30.00" reads as 10:30:00. Text
  // that gives no date leaves the zero time and is no error.
  for (const auto& t : times) {
    Write(Pending("t.tti"), "[Evento]\r\nHora Llegada=" + t.text + "\r\n");
    EXPECT_EQ(ReadServiceFile("t.tti", true).HoraLlegada, t.expected) << t.text;
  }
}

TEST_F(ServiceFileTest, NameWithoutExtensionTakesTheFirstFullSizedCandidate) {
  // The .bak file is too small to count, and of the two padded files the .tti is taken before the
  // .txt. The different names inside tell which file was opened.
  Write(InProcess("S1.bak"), ServiceText("[Cliente]\r\nNombre=pequeno\r\n"));
  Write(InProcess("S1.tti"), ServiceText("[Cliente]\r\nNombre=grande\r\n", 800));
  Write(InProcess("S1.txt"), ServiceText("[Cliente]\r\nNombre=otro\r\n", 800));
  EXPECT_EQ(ReadServiceFile("S1", false).Empresa, "grande");

  // When no candidate is full-sized, the last one is used, so a short service file can still be
  // found by its bare name.
  Write(InProcess("S2.a"), ServiceText("[Cliente]\r\nNombre=primero\r\n"));
  Write(InProcess("S2.b"), ServiceText("[Cliente]\r\nNombre=ultimo\r\n"));
  EXPECT_EQ(ReadServiceFile("S2", false).Empresa, "ultimo");

  // With no candidate at all the record keeps the bare path, without an added extension, and its
  // defaults.
  ServiceRecord none = ReadServiceFile("S3", false);
  EXPECT_EQ(none.FileName, root_ + "Eventos\\Proceso\\S3");
  EXPECT_EQ(none.Empresa, "");
}

TEST_F(ServiceFileTest, PlaceholderNumberIsReplacedOnRead) {
  // Both a client and a plate are present, so whether a number is given depends on Numero alone in
  // the cases below.
  const std::string keys = "[Cliente]\r\nNombre=Aseguradora Norte\r\n[Vehiculo]\r\nPatente=1234-BCD\r\n";
  struct Case {
    std::string numero;
    bool renumbered;
  } cases[] = {{"", true}, {"7", true}, {"20111225998", true}, {"20111225007", false}};
  for (const auto& c : cases) {
    Write(Pending("n.tti"), keys + "[Servicio]\r\nNumero=" + c.numero + "\r\n");
    ServiceRecord r = ReadServiceFile("n.tti", true);
    if (c.renumbered) {
      // A new number is today's date in eight digits followed by the counter. The next checks make
      // sure it is no placeholder again and that the file holds the same number as the record.
      EXPECT_EQ(r.Numero.substr(0, 8), Today()) << c.numero;
      EXPECT_FALSE(r.Numero.ends_with("998")) << c.numero;
      EXPECT_EQ(Value(Pending("n.tti"), "Servicio", "Numero"), r.Numero) << c.numero;
    } else {
      EXPECT_EQ(r.Numero, c.numero);
    }
  }
  // Three of the four cases take a number and the counter file did not exist before, so it ends at
  // 003. The case with a real number must not advance it.
  EXPECT_NE(Read(Path("Contadores.ini")).find("Ultimo Numero=003"), std::string::npos);

  // Without a plate the file keeps its number and the record the placeholder.
  Write(Pending("p.tti"), "[Cliente]\r\nNombre=Aseguradora Norte\r\n[Servicio]\r\nNumero=\r\n");
  EXPECT_EQ(ReadServiceFile("p.tti", true).Numero, "18991230998");
  EXPECT_EQ(Value(Pending("p.tti"), "Servicio", "Numero"), "");
}

// Two programs read the same file while it holds the placeholder, released
// at the same moment: both end with the one number the file holds, and the
// counter gives one number a round.
TEST_F(ServiceFileTest, TwoProgramsReadingOnePlaceholderGiveItOneNumber) {
  constexpr int kRounds = 15;
  const std::string text =
      "[Cliente]\r\nNombre=Aseguradora Norte\r\n[Vehiculo]\r\nPatente=1234-BCD\r\n[Servicio]\r\nNumero=\r\n";
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // Each round puts the empty number back, so both children meet a placeholder, while
    // Contadores.ini carries over from round to round.
    Write(Pending("n.tti"), text);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    int answer[2][2];
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(::pipe(answer[k]), 0);
      kids[k] = ::fork();
      ASSERT_GE(kids[k], 0);
      if (kids[k] == 0) {
        ::close(go[1]);
        // The read returns at end of file, which comes when no process holds the write end any
        // more. That is why each child closes its copy first, and why the parent's own close after
        // both forks is the starting signal.
        char c;
        (void)!::read(go[0], &c, 1);  // the end of the pipe starts both at once
        // After sending its answer the child leaves through _exit, so it neither continues with
        // the test nor runs the fixture's destructors on the folder the parent still uses.
        const std::string number = ReadServiceFile("n.tti", true).Numero;
        (void)!::write(answer[k][1], number.data(), number.size());
        ::_exit(0);
      }
      ::close(answer[k][1]);
    }
    ::close(go[0]);
    ::close(go[1]);
    std::string numbers[2];
    // Reading to the end of the pipe works because the parent closed its copy of the write end
    // after each fork; otherwise this loop would wait on itself. waitpid then collects the child
    // and shows whether it ended normally.
    for (int k = 0; k < 2; ++k) {
      char buf[64];
      ssize_t n;
      while ((n = ::read(answer[k][0], buf, sizeof buf)) > 0) numbers[k].append(buf, static_cast<size_t>(n));
      ::close(answer[k][0]);
      int status = 0;
      ::waitpid(kids[k], &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string stored = Value(Pending("n.tti"), "Servicio", "Numero");
    EXPECT_FALSE(stored.ends_with("998")) << stored;
    EXPECT_EQ(numbers[0], stored);
    EXPECT_EQ(numbers[1], stored);
  }
  char last[32];
  // With 15 rounds the counter has to read 015. If each reader took its own number it would be
  // 030, even where both happened to report the stored one.
  std::snprintf(last, sizeof last, "Ultimo Numero=%03d\r\n", kRounds);
  EXPECT_NE(Read(Path("Contadores.ini")).find(last), std::string::npos) << Read(Path("Contadores.ini"));
}

TEST_F(ServiceFileTest, NumberingThatFailsKeepsThePlaceholder) {
  // The counter part has three digits, so at 999 the day has no number left to give.
  Write(Path("Contadores.ini"), "[Servicio]\r\nUltimo Prefijo=" + Today() + "\r\nUltimo Numero=999\r\n");
  const std::string text = "[Cliente]\r\nNombre=X\r\n[Vehiculo]\r\nPatente=P\r\n[Servicio]\r\nNumero=\r\n";
  Write(Pending("f.tti"), text);
  // A failed numbering is no failed read: the record comes back with the placeholder each time.
  // The checks below make sure that repeated tries change neither the service file nor the
  // counter.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadServiceFile("f.tti", true).Numero, "18991230998");
  EXPECT_EQ(Read(Pending("f.tti")), text);
  EXPECT_NE(Read(Path("Contadores.ini")).find("Ultimo Numero=999"), std::string::npos);
}

TEST_F(ServiceFileTest, NoNumberIsTakenForAFileThatWouldNotStoreIt) {
  const std::string text = "[Cliente]\r\nNombre=X\r\n[Vehiculo]\r\nPatente=P\r\n[Servicio]\r\nNumero=\r\n";
  // At 990 there are nine numbers left, 991 to 999, so ten reads that each took one would run past
  // the end and show clearly in the counter.
  const std::string counter = "[Servicio]\r\nUltimo Prefijo=" + Today() + "\r\nUltimo Numero=990\r\n";
  const std::string day = root_ + "Eventos\\Historico\\2011-12\\25\\";
  struct Case {
    const char* what;
    std::string file;  // native path of the service file
    std::string name, folder;
    std::string pendingFolder;  // empty: as loaded
    bool readOnlyFolder = false;
  } cases[] = {
      {"a folder that cannot be written", Pending("ro.tti"), "ro.tti", "", "", true},
      // The number procedure takes full paths only in the suite's "\" form.
      {"a pending folder ending in \"/\"", Pending("slash.tti"), "slash.tti", "",
       Path("Eventos/Nuevos") + "/"},
      // The number procedure would add ".tti": another, new file.
      {"a file without extension", Path("Eventos/Historico/2011-12/25/sinext"), "sinext", day, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.file, text);
    Write(Path("Contadores.ini"), counter);
    // This replaces a global setting, which the end of the loop body puts back for the next case.
    if (!c.pendingFolder.empty()) ModOstrevo::PendingFolder = c.pendingFolder;
    // Held in an optional so that the guard can be ended by reset() before the files are compared,
    // instead of at the end of the loop body.
    std::optional<UnwritableFolder> readOnly;
    if (c.readOnlyFolder) {
      readOnly.emplace(std::filesystem::path(c.file).parent_path());
      if (!readOnly->made()) {
        std::cout << "no folder can be made unwritable here; case left out\n";
        // The case that gets here leaves PendingFolder alone, so skipping the rest of the body
        // skips no restore that matters.
        continue;
      }
    }
    // Ten reads with the counter at 990 would use up the day.
    for (int i = 0; i < 10; ++i) {
      // A fresh copy for each read, because the reader may rewrite the folder it is given.
      std::string folder = c.folder;
      EXPECT_EQ(ReadServiceFile(c.name, true, folder).Numero, "18991230998");
    }
    readOnly.reset();
    EXPECT_EQ(Read(Path("Contadores.ini")), counter);
    EXPECT_EQ(Read(c.file), text);
    EXPECT_FALSE(osfile::Exists(c.file + ".tti"));
    ModOstrevo::PendingFolder = root_ + "Eventos\\Nuevos\\";
  }
}

// A placeholder service file of another user, of mode 0666, in a sticky
// day folder (1777): a user who may write the file but not replace it
// there takes no number for it, however often it is read; a file of that
// user's own in the same folder takes one.
TEST_F(ServiceFileTest, NoNumberIsTakenForAnotherUsersFileInAStickyFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make another user's files";
  namespace fs = std::filesystem;
  const std::string text = "[Cliente]\r\nNombre=X\r\n[Vehiculo]\r\nPatente=P\r\n[Servicio]\r\nNumero=\r\n";
  const std::string counter = "[Servicio]\r\nUltimo Prefijo=" + Today() + "\r\nUltimo Numero=040\r\n";
  // Execute permission without read lets the other user pass through the temporary folder to the
  // paths below, but not list or change it.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::string day = Path("Eventos/Historico/2011-12/25");
  fs::create_directories(day);
  // In a sticky folder a file can be renamed over or deleted by its owner, the folder's owner or
  // root, even though everyone may create files there. Write permission on the file itself is not
  // enough to replace it.
  fs::permissions(day, fs::perms::all | fs::perms::sticky_bit);
  fs::create_directories(Path("Base"));
  fs::permissions(Path("Base"), fs::perms::all);
  // The counter moves to a folder that the other user may write, with a counter file of mode 0666.
  // A missing number can then be blamed on the service file and not on the counter.
  ModOstrevo::BaseFolder = root_ + "Base\\";
  Write(Path("Base/Contadores.ini"), counter);
  ASSERT_EQ(::chmod(Path("Base/Contadores.ini").c_str(), 0666), 0);
  Write(day + "/ajeno.tti", text);
  ASSERT_EQ(::chmod((day + "/ajeno.tti").c_str(), 0666), 0);
  Write(day + "/propio.tti", text);
  // Giving this file to the user the child runs as makes it replaceable in the sticky folder, so
  // it serves as the counterexample to ajeno.tti.
  ASSERT_EQ(::chown((day + "/propio.tti").c_str(), testing_support::kOtherUser, testing_support::kOtherGroup),
            0);
  testing_support::ChildRun how;
  how.asOtherUser = true;
  const std::string read = testing_support::RunInChild(
                               [&] {
                                 std::string out;
                                 // Ten reads of the foreign file come first and the user's own
                                 // file last, so a number used up by any of the ten would show in
                                 // the one that propio.tti receives.
                                 for (int i = 0; i < 10; ++i) {
                                   std::string folder = root_ + "Eventos\\Historico\\2011-12\\25\\";
                                   out += ReadServiceFile("ajeno.tti", false, folder).Numero + " ";
                                 }
                                 std::string folder = root_ + "Eventos\\Historico\\2011-12\\25\\";
                                 return out + "| " + ReadServiceFile("propio.tti", false, folder).Numero;
                               },
                               how)
                               .value_or("never ended");
  std::string placeholders;
  for (int i = 0; i < 10; ++i) placeholders += "18991230998 ";
  // The counter started at 040. Getting 041 for propio.tti proves that the ten earlier reads took
  // nothing.
  EXPECT_EQ(read, placeholders + "| " + Today() + "041");
  EXPECT_NE(Read(Path("Base/Contadores.ini")).find("Ultimo Numero=041\r\n"), std::string::npos);
  EXPECT_EQ(Read(day + "/ajeno.tti"), text);
  EXPECT_EQ(Value(day + "/propio.tti", "Servicio", "Numero"), Today() + "041");
}

TEST_F(ServiceFileTest, WriterPaths) {
  ServiceRecord r;
  r.Empresa = "E";
  std::string folder = root_ + "Eventos\\Historico\\2011-12\\25";
  std::filesystem::create_directories(dir_ / "Eventos/Historico/2011-12/25");
  // With a folder given, the name is used as it stands, so "sinext" gets no extension, and the
  // folder again comes back with its closing "\".
  EXPECT_TRUE(WriteServiceFile("sinext", false, folder, r));
  EXPECT_EQ(folder, root_ + "Eventos\\Historico\\2011-12\\25\\");
  EXPECT_TRUE(osfile::Exists(Path("Eventos/Historico/2011-12/25/sinext")));

  // Without a folder the flag picks the pending folder (true) or the in-process one (false).
  // ".tti" is added where it is lacking: "b" becomes "b.tti", while "a.tti" stays as it is.
  EXPECT_TRUE(WriteServiceFile("a.tti", true, r));
  EXPECT_TRUE(osfile::Exists(Pending("a.tti")));
  EXPECT_FALSE(osfile::Exists(Pending("a.tti.tti")));
  EXPECT_TRUE(WriteServiceFile("b", false, r));
  EXPECT_TRUE(osfile::Exists(InProcess("b.tti")));
}

TEST_F(ServiceFileTest, WriteThenReadBack) {
  ServiceRecord r;
  r.Empresa = "Aseguradora Norte";
  r.Historico = "uno\r\ndos";
  r.IDOrigen = "";
  r.Localidad = "Centro";
  r.FinalPrecioTotal = "12,5";
  r.ServiceNotes = ModOstrevo::ParseNotes("Nota\r\nDemora: 5\r\nGasto.Peaje: 2");
  // The writer ignores this text: it builds the notes from ServiceNotes and puts the result into
  // Observaciones.
  r.Observaciones = "lo que el registro traia";
  ASSERT_TRUE(WriteServiceFile("w.tti", true, r));
  // The writer changes the record it is handed. Line breaks become "/&&/" because an INI value has
  // to fit on one line, and the notes come out with all their items, unset ones as "NO", 0 or
  // empty.
  EXPECT_EQ(r.Historico, "uno/&&/dos");
  EXPECT_EQ(r.Observaciones,
            "Nota/&&/Demora: 5/&&/Gasto.Peaje: 2/&&/Leido: NO/&&/Odometro.Inicial: 0/&&/"
            "Odometro.Llegada: 0/&&/Odometro.Final: 0/&&/Chofer: /&&/");
  // Empty zones still get their bars, "||Centro", so that the reader splits them off again and
  // gives back "Centro" alone.
  EXPECT_EQ(Value(Pending("w.tti"), "Servicio", "Localidad"), "||Centro");
  // The writer stores no number, so a new file lacks the key altogether.
  EXPECT_EQ(Value(Pending("w.tti"), "Servicio", "Numero"), "(absent)");

  ServiceRecord back = ReadServiceFile("w.tti", true);
  // Only the notes get their line breaks back on reading; Historico keeps the stored "/&&/" form.
  EXPECT_EQ(back.Historico, "uno/&&/dos");
  EXPECT_EQ(back.Observaciones, AddsCore::Var_Translate(r.Observaciones, "/&&/", "\r\n"));
  EXPECT_EQ(back.ServiceNotes, r.ServiceNotes);
  EXPECT_EQ(back.FinalPrecioTotal, "12,5");
  EXPECT_EQ(back.Localidad, "Centro");
}

TEST_F(ServiceFileTest, ReadAndWriteBackKeepsEveryKey) {
  Write(Pending("k.tti"), Fixture("service_ini.tti"));
  ServiceRecord r = ReadServiceFile("k.tti", true);
  ASSERT_TRUE(WriteServiceFile("k.tti", true, r));
  clsINI before, after;
  before.ReadIniFile(std::string(OSTREVO_FIXTURES) + "/service_ini.tti");
  after.ReadIniFile(Pending("k.tti"));
  // Sections are counted from 1 and their names include the brackets, which the substr removes:
  // "[Evento]" becomes "Evento".
  for (int s = 1; s <= before.SectionCount(); ++s) {
    std::string section = before.SectionName(s).substr(1, before.SectionName(s).size() - 2);
    // SectionStart is the line of the header itself, so the keys run from the line after it
    // through SectionLines further on.
    for (int l = before.SectionStart(s) + 1; l <= before.SectionStart(s) + before.SectionLines(s); ++l) {
      std::string key = before.Line(l).substr(0, before.Line(l).find('='));
      EXPECT_NE(Value(Pending("k.tti"), section, key), "(absent)") << section << "/" << key;
    }
  }
  EXPECT_EQ(Value(Pending("k.tti"), "Facturacion", "Lote"), "2011-12");
  EXPECT_EQ(Value(Pending("k.tti"), "Evento", "Prioridad"), "2");
  // The writer stores no times, so this one keeps the spelling it had in the file instead of the
  // compact form of digits.
  EXPECT_EQ(Value(Pending("k.tti"), "Evento", "Hora de Inicio"), "25/12/2011 10:30:00");
  EXPECT_EQ(Value(Pending("k.tti"), "Servicio", "Localidad"), "12|34|Valdemoro|Norte");
  // A second round changes nothing more.
  std::string once = Read(Pending("k.tti"));
  // The first write may settle the form of some values, so the stable state is compared from then
  // on, byte for byte.
  ServiceRecord again = ReadServiceFile("k.tti", true);
  ASSERT_TRUE(WriteServiceFile("k.tti", true, again));
  EXPECT_EQ(Read(Pending("k.tti")), once);
}

TEST_F(ServiceFileTest, NeverSavesOverAnUnreadableFile) {
  // A folder sits where the service file should be, so the path exists but cannot be read. The
  // writing functions have to tell this from a missing file, which WriteServiceFile would create.
  std::filesystem::create_directories(dir_ / "Eventos/Nuevos/dir.tti");
  ServiceRecord r;
  EXPECT_FALSE(WriteServiceFile("dir.tti", true, r));
  const std::string path = root_ + "Eventos\\Nuevos\\dir.tti";
  // With a text as second argument ServiceComment writes, and answers with the words "True" or
  // "False" instead of a bool.
  EXPECT_EQ(ModOstrevo::ServiceComment(path, std::string("x")), "False");
  EXPECT_FALSE(ModOstrevo::ServiceNumberInFile(path, "20111225001"));
  EXPECT_TRUE(osfile::IsDir(Pending("dir.tti")));
}

namespace {

// The reader, the writer, the comment and the number of a service file,
// each told in a word, for a run in a child process.
std::string ServiceFileSteps(const std::string& name, const std::string& path) {
  // The child's result comes back as one text, so the four outcomes are joined, for example
  // "read=service+Vieja write=no comment=False number=no". The read comes first, so it sees the
  // file before any step has tried to write.
  std::string out;
  // An empty folder together with the flag true means the pending folder.
  std::string folder;
  // Starts as true, so "none" appears only if the reader itself clears it.
  bool isServiceFile = true;
  const ServiceRecord read = ReadServiceFile(name, true, folder, &isServiceFile);
  out += std::string("read=") + (isServiceFile ? "service" : "none") +
         (read.Empresa.empty() ? "" : "+" + read.Empresa);
  ServiceRecord r;
  r.Empresa = "Nueva";
  out += std::string(" write=") + (WriteServiceFile(name, true, r) ? "ok" : "no");
  out += " comment=" + ModOstrevo::ServiceComment(path, std::string("nota"));
  out += std::string(" number=") + (ModOstrevo::ServiceNumberInFile(path, "20111225001") ? "ok" : "no");
  return out;
}

}  // namespace

// A service file that is a FIFO or a device (or a link to one) reads at
// once as the record of defaults, no service file, and is never written
// over; nor is a service file that the program may not write (its own
// file of mode 0444, another user's file of mode 0644 in a folder that
// everyone may write).  Each runs in a child: a read of a FIFO never ended
// before, and root runs the steps as another user.
TEST_F(ServiceFileTest, FifosDevicesAndFilesThatMayNotBeWrittenAreNeverWrittenOver) {
  const bool root = ::geteuid() == 0;
  const std::string keys = "[Cliente]\r\nNombre=Vieja\r\n[Servicio]\r\nNumero=20111225007\r\n";
  ASSERT_EQ(::mkfifo(Pending("tubo.tti").c_str(), 0666), 0);
  // Character device 1, 3 is the null device on Linux. Making a node usually needs root, so a
  // failure here drops the device case instead of failing the test.
  const bool device = ::mknod(Path("nulo").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  if (device) std::filesystem::create_symlink(Path("nulo"), Pending("nulo.tti"));
  // The other user has to be able to pass through the temporary folder and write in the two
  // folders below it. A refusal then comes from the service file and not from its folder.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_exec);
  std::filesystem::permissions(Path("Eventos"), std::filesystem::perms::all);
  std::filesystem::permissions(Path("Eventos/Nuevos"), std::filesystem::perms::all);
  Write(Pending("propio.tti"), keys);
  // Under root the file goes to the user the child will run as; otherwise the owner stays the
  // same. The group argument of -1 leaves the group unchanged.
  ASSERT_EQ(::chown(Pending("propio.tti").c_str(), root ? testing_support::kOtherUser : ::geteuid(),
                    static_cast<gid_t>(-1)),
            0);
  std::filesystem::permissions(Pending("propio.tti"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
  // This file stays with the user running the test. It is a foreign file only when the child runs
  // as somebody else, which is why its case depends on root.
  Write(Pending("ajeno.tti"), keys);
  std::filesystem::permissions(Pending("ajeno.tti"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  struct Case {
    const char* name;
    bool run;
    std::string want;
  };
  const std::string refused = " write=no comment=False number=no";
  for (const Case& c : std::vector<Case>{{"tubo.tti", true, "read=none" + refused},
                                         {"nulo.tti", device, "read=none" + refused},
                                         {"propio.tti", true, "read=service+Vieja" + refused},
                                         {"ajeno.tti", root, "read=service+Vieja" + refused}}) {
    if (!c.run) continue;
    SCOPED_TRACE(c.name);
    const std::string path = root_ + "Eventos\\Nuevos\\" + c.name;
    testing_support::ChildRun how;
    // The limit turns a read that blocks on the FIFO into "never ended" and a failed comparison,
    // so the test run does not hang.
    how.limit = std::chrono::seconds(60);
    how.asOtherUser = root;
    EXPECT_EQ(testing_support::RunInChild([&] { return ServiceFileSteps(c.name, path); }, how)
                  .value_or("never ended"),
              c.want);
  }
  struct stat st {};
  // lstat looks at the entry itself. A write that replaced the FIFO with a new file would leave a
  // regular file under this name.
  EXPECT_TRUE(::lstat(Pending("tubo.tti").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  if (device) {
    // stat follows the link here, so it is the device behind nulo.tti that gets checked.
    EXPECT_TRUE(::stat(Pending("nulo.tti").c_str(), &st) == 0 && S_ISCHR(st.st_mode));
  }
  EXPECT_EQ(Read(Pending("propio.tti")), keys);
  EXPECT_EQ(Read(Pending("ajeno.tti")), keys);
  ASSERT_EQ(::stat(Pending("ajeno.tti").c_str(), &st), 0);
  // The folder is writable by everyone, so the other user could have put a new file with the same
  // bytes in its place. The unchanged owner shows that this did not happen.
  EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(ServiceFileTest, FilesWithoutAnySectionOfAServiceAreNeitherServicesNorWritten) {
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 bytes(16);
  std::string noise(3000, '\0');
  for (char& c : noise) c = static_cast<char>(bytes() % 256);
  struct Case {
    const char* what;
    std::string content;
    bool service;
  } cases[] = {
      {"random bytes", noise, false},
      {"an empty file", "", false},
      {"keys outside any section", "Nombre=X\r\nPatente=P\r\n", false},
      {"a service line", Fixture("line_current.txt"), false},
      {"one section of a service, in any case", "[FINALIZADO]\r\nComentario=x\r\n", true},
      {"a service file", Fixture("service_ini.tti"), true},
  };
  const std::string path = root_ + "Eventos\\Nuevos\\x.tti";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(Pending("x.tti"), c.content);
    // Preset to the opposite of the expected answer, so the check fails if the reader leaves the
    // flag untouched.
    bool isService = !c.service;
    std::string folder = root_ + "Eventos\\Nuevos\\";
    ReadServiceFile("x.tti", true, folder, &isService);
    EXPECT_EQ(isService, c.service);
    ServiceRecord r;
    r.Empresa = "E";
    // An existing file without a service section is refused even when it is empty; a missing file,
    // further down, is created. The writer therefore goes by what the file holds and not just by
    // whether there is something to lose.
    EXPECT_EQ(WriteServiceFile("x.tti", true, r), c.service);
    EXPECT_EQ(ModOstrevo::ServiceComment(path, std::string("nota")), c.service ? "True" : "False");
    if (!c.service) {
      EXPECT_EQ(Read(Pending("x.tti")), c.content);
    }
  }
  // Numbers go into a service line as into any service file; never into noise.
  Write(Pending("x.tti"), noise);
  EXPECT_FALSE(ModOstrevo::ServiceNumberInFile(path, "20111225001"));
  EXPECT_EQ(Read(Pending("x.tti")), noise);
  Write(Pending("x.tti"), Fixture("line_current.txt"));
  // The number function accepts a one-line service although the reader, the writer and the comment
  // function treat it as no service file.
  EXPECT_TRUE(ModOstrevo::ServiceNumberInFile(path, "20111225001"));
  // A missing file is no service file, and the writer creates it.
  bool isService = true;
  std::string folder;
  ReadServiceFile(path + "2", true, folder, &isService);
  EXPECT_FALSE(isService);
  ServiceRecord r;
  EXPECT_TRUE(WriteServiceFile("nuevo.tti", true, r));
}

// Notes read and written back again and again: after the first read, no
// read and write changes them, in the service file and in the line.
TEST_F(ServiceFileTest, UnchangedNotesSurviveEveryReadAndWrite) {
  // 0xB7 is the middle dot in Windows-1252, a single byte, as the files store it.
  const std::string dot = "\xB7";
  const std::string texts[] = {
      "Llamado" + dot + "Chofer: CH-07" + dot + "\r\nNota final" + dot,
      "Nota final" + dot,
      "x" + dot + "Chofer: A" + dot + "\r\ny" + dot + "Chofer: B" + dot + "\r\nz" + dot,
      "Chofer: Ana" + dot,
      "  Hola" + dot,
      "\r\n Demora: 5\r\nDemora: 7",
      " \r\nlibre",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Write(Pending("c.tti"), "[Cliente]\r\nNombre=X\r\n[Finalizado]\r\nComentario=" +
                                tools::FlattenBreaks(text, "/&&/", tools::Breaks::Any) + "\r\n");
    std::string read[4], stored[4];
    // Round 0 may bring the notes into their settled form. From then on both the text read and the
    // value stored have to equal those of round 0, so the very first write already has to store
    // the final form.
    for (int round = 0; round < 4; ++round) {
      ServiceRecord r = ReadServiceFile("c.tti", true);
      read[round] = r.Observaciones;
      ASSERT_TRUE(WriteServiceFile("c.tti", true, r));
      stored[round] = Value(Pending("c.tti"), "Finalizado", "Comentario");
    }
    for (int round = 1; round < 4; ++round) {
      EXPECT_EQ(read[round], read[0]) << round;
      EXPECT_EQ(stored[round], stored[0]) << round;
    }
    // The line carries the notes as the file gave them.
    ServiceRecord r = ReadServiceFile("c.tti", true);
    // The same record goes through the line format three times, each round starting from the
    // previous result, so a small change would add up and show.
    for (int round = 0; round < 3; ++round) {
      std::string line = ModOstrevo::ServiceToLine(r);
      r = ModOstrevo::LineToService(line);
      EXPECT_EQ(r.Observaciones, read[0]) << round;
    }
  }
  // The blanks that begin the notes are kept.
  Write(Pending("c.tti"), "[Cliente]\r\nNombre=X\r\n[Finalizado]\r\nComentario=/&&/  Hola/&&/\r\n");
  ServiceRecord r = ReadServiceFile("c.tti", true);
  ASSERT_TRUE(WriteServiceFile("c.tti", true, r));
  // The break that began the stored value is dropped, while the two blanks before "Hola" stay part
  // of the text.
  EXPECT_EQ(ReadServiceFile("c.tti", true).ServiceNotes.Texto, "  Hola\r\n");
  EXPECT_EQ(ModOstrevo::ServiceComment(root_ + "Eventos\\Nuevos\\c.tti", " Demora: 5\r\nDemora: 7\r\n"),
            "True");
  // The blank in front decides: " Demora: 5" is not taken as an item and remains free text, while
  // "Demora: 7" is taken out of it.
  EXPECT_EQ(ReadServiceFile("c.tti", true).ServiceNotes.Texto, " Demora: 5\r\n");
}

TEST_F(ServiceFileTest, CommentAlone) {
  Write(InProcess("c.tti"), "[Cliente]\r\nNombre=E\r\n");
  // The bare name "c" has no pending file yet, so it reaches c.tti in the in-process folder. Only
  // the comment key is written there: the client's name has to survive.
  EXPECT_EQ(ModOstrevo::ServiceComment("c", std::string("linea uno\r\nlinea dos")), "True");
  EXPECT_EQ(Value(InProcess("c.tti"), "Finalizado", "Comentario"), "linea uno/&&/linea dos");
  EXPECT_EQ(Value(InProcess("c.tti"), "Cliente", "Nombre"), "E");
  EXPECT_EQ(ModOstrevo::ServiceComment("c"), "linea uno\r\nlinea dos");
  EXPECT_EQ(ModOstrevo::ServiceComment(root_ + "Eventos\\Proceso\\c.tti"), "linea uno\r\nlinea dos");
  // A service of the pending folder is preferred.
  Write(Pending("c.tti"), "[Finalizado]\r\nComentario=pendiente\r\n");
  // The same bare name now leads to another file, because the pending folder has gained a c.tti. A
  // caller that means the in-process one has to pass its full path.
  EXPECT_EQ(ModOstrevo::ServiceComment("c"), "pendiente");
  EXPECT_EQ(ModOstrevo::ServiceComment(""), "");
}

TEST_F(ServiceFileTest, NumberInIniAndOneLineFiles) {
  // Thirty TABs inside a value give the file some likeness to a one-line service, whose fields are
  // closed by TABs. It still has to be handled as an INI file, with the number under [Servicio].
  std::string tabs30 =
      "[Servicio]\r\nNumero=20111225001\r\n[Evento]\r\nAntecedentes=" + std::string(30, '\t') + "\r\n";
  Write(Pending("ini.tti"), tabs30);
  EXPECT_EQ(ModOstrevo::ServiceNumberInFile("ini"), "20111225001");
  EXPECT_TRUE(ModOstrevo::ServiceNumberInFile("ini", "20111225002"));
  EXPECT_EQ(Value(Pending("ini.tti"), "Servicio", "Numero"), "20111225002");

  Write(Pending("line.tti"), Fixture("line_current.txt"));
  EXPECT_EQ(ModOstrevo::ServiceNumberInFile(root_ + "Eventos\\Nuevos\\line.tti"), "20111225007");
  EXPECT_TRUE(ModOstrevo::ServiceNumberInFile("line", "20111225042"));
  std::string line = Read(Pending("line.tti"));
  // Index 26 counts from 0, so the number is the 27th field of the line.
  EXPECT_EQ(Fields(line)[26], "20111225042");
  // The rest of the line is the service written anew, its "&&" kept.
  std::string fixture = Fixture("line_current.txt");
  // The expected line is built from the fixture itself with nothing but the number changed, so the
  // comparison covers the other fields as well.
  ServiceRecord was = ModOstrevo::LineToService(fixture, false);
  was.Numero = "20111225042";
  EXPECT_EQ(line, ModOstrevo::ServiceToLine(was));
  EXPECT_EQ(Fields(line)[4], "Taller Ruiz&&Av. del Puerto 12");
  EXPECT_EQ(ModOstrevo::ServiceNumberInFile("none"), "");
}

TEST_F(ServiceFileTest, NamesFromOutsideStayInTheDataFolders) {
  // This file lies in the temporary root, above the data folders, and holds a client and a comment
  // so that a read that reached it would show "fuera".
  Write(Path("secreto.tti"), "[Cliente]\r\nNombre=fuera\r\n[Finalizado]\r\nComentario=fuera\r\n");
  Write(Path("Eventos/Proceso/dentro.tti"), "[Cliente]\r\nNombre=dentro\r\n");
  // The list covers relative climbs with both kinds of slash, a full path outside the data
  // folders, and a full path that starts inside the pending folder and then climbs out with "..".
  const std::string outside[] = {"..\\..\\secreto", "../../secreto", "..\\..\\secreto.tti",
                                 root_ + "secreto.tti", root_ + "Eventos\\Nuevos\\..\\..\\secreto.tti"};
  for (const auto& name : outside) {
    EXPECT_EQ(ReadServiceFile(name, true).Empresa, "") << name;
    EXPECT_EQ(ModOstrevo::ServiceComment(name), "") << name;
    EXPECT_EQ(ModOstrevo::ServiceComment(name, std::string("x")), "False") << name;
    EXPECT_FALSE(ModOstrevo::ServiceNumberInFile(name, "1")) << name;
    ServiceRecord r;
    EXPECT_FALSE(WriteServiceFile(name, true, r)) << name;
  }
  EXPECT_EQ(Read(Path("secreto.tti")), "[Cliente]\r\nNombre=fuera\r\n[Finalizado]\r\nComentario=fuera\r\n");
  // A full path inside a data folder is accepted even when it belongs to the other folder than the
  // flag asks for.
  EXPECT_EQ(ReadServiceFile(root_ + "Eventos\\Proceso\\dentro.tti", true).Empresa, "dentro");
  std::string folder = root_ + "Eventos\\Proceso\\";
  EXPECT_EQ(ReadServiceFile("dentro.tti", true, folder).Empresa, "dentro");

  // Data folders built on a root above the program's folder hold ".." themselves.
  std::filesystem::create_directories(dir_ / "Cias");
  ModOstrevo::InProcessFolder = root_ + "Cias\\..\\Eventos\\Proceso\\";
  // A ".." that belongs to the configured folder is allowed, while one that follows it in the name
  // is refused, as the next check shows.
  EXPECT_EQ(ReadServiceFile(ModOstrevo::InProcessFolder + "dentro.tti", true).Empresa, "dentro");
  EXPECT_EQ(ReadServiceFile(ModOstrevo::InProcessFolder + "..\\..\\secreto.tti", true).Empresa, "");
}

// Two services whose names Windows-1252 spells alike ("????.tti" for
// "Иван.tti" and "Петр.tti") beside a plain one of four letters, and one
// without extension ("?abc" for "Ωabc") beside "Xabc.tti": that spelling,
// with its extension or without, in the folder or as a path, reaches none
// of them.  A read gives the record of defaults, every write
// answers that nothing was saved, and no file changes or is added.
TEST_F(ServiceFileTest, AServiceNameThatLostItsLettersReachesNoOtherService) {
  // These bytes are the UTF-8 form of four Cyrillic letters. Windows-1252 has none of them, so
  // each one turns into "?" in the suite's spelling of the name.
  WriteBytes(Pending("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD.tti"),
             ServiceText("[Cliente]\r\nNombre=ivan\r\n[Servicio]\r\nNumero=20111225001\r\n", 200));
  WriteBytes(Pending("\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80.tti"),
             ServiceText("[Cliente]\r\nNombre=petr\r\n[Servicio]\r\nNumero=20111225002\r\n", 200));
  WriteBytes(Pending("abcd.tti"),
             ServiceText("[Cliente]\r\nNombre=abcd\r\n[Servicio]\r\nNumero=20111225003\r\n", 200));
  // One without extension ("?abc"), beside a name of like shape that its
  // "?" would take as a mask ("?abc.*").
  WriteBytes(Pending("\xCE\xA9"
                     "abc"),
             ServiceText("[Cliente]\r\nNombre=omega\r\n[Servicio]\r\nNumero=20111225004\r\n", 200));
  WriteBytes(Pending("Xabc.tti"),
             ServiceText("[Cliente]\r\nNombre=xabc\r\n[Servicio]\r\nNumero=20111225005\r\n", 200));
  // Takes a snapshot of the pending folder as names with their bytes. The set sorts the names,
  // because a directory is listed in no fixed order and two snapshots have to compare equal.
  const auto held = [&] {
    std::string out;
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path("Eventos/Nuevos")))
      names.insert(e.path().filename().string());
    for (const std::string& n : names) out += n + "=" + ReadBytes(Pending(n)) + "\n";
    return out;
  };
  const std::string before = held();
  const std::string omegaPath = root_ + "Eventos\\Nuevos\\?abc";
  for (const std::string& name : {std::string("????.tti"), std::string("????"),
                                  root_ + "Eventos\\Nuevos\\????.tti", std::string("?abc"), omegaPath}) {
    SCOPED_TRACE(name);
    bool isService = true;
    std::string folder;
    EXPECT_EQ(ReadServiceFile(name, true, folder, &isService).Empresa, "");
    EXPECT_FALSE(isService);
    // The writes and the number give a name without extension ".tti",
    // which is no entry's spelling: they would make a file of that name.
    const bool withoutExtension = name.ends_with("?abc");
    // A bare name that is no pending service's own is one of the
    // in-process folder, which holds none of that spelling: only the path
    // names the pending folder.
    if (name.find('\\') != std::string::npos) {
      EXPECT_EQ(ModOstrevo::ServiceComment(name), "");
      EXPECT_EQ(ModOstrevo::ServiceComment(name, std::string("x")), "False");
      if (!withoutExtension) {
        EXPECT_EQ(ModOstrevo::ServiceNumberInFile(name), "");
        EXPECT_FALSE(ModOstrevo::ServiceNumberInFile(name, "20111225009"));
      }
    }
    ServiceRecord r;
    r.Empresa = "nueva";
    if (!withoutExtension) {
      EXPECT_FALSE(WriteServiceFile(name, true, r));
    }
    // Compared after each name, so a changed or added file is reported with the name that caused
    // it.
    EXPECT_EQ(held(), before);
  }
}

TEST_F(ServiceFileTest, AFileReadAheadGivesTheRecordTheReaderGives) {
  // The same bytes through ServiceFromText and through ReadServiceFile of
  // a folder: every field alike, or ServiceFromText declines.  A scan
  // passes one record for file after file: read into a record that held
  // another service, in every field, the file gives the same record too.
  ServiceRecord used;
  // Filling the record from the table covers a field added later as well. A value such as "antes
  // ..." that survives a read points at a field the reader forgot to reset.
  for (const ModOstrevo::ServiceField& f : ModOstrevo::ServiceFields()) {
    if (f.text) used.*f.text = std::string("antes ") + f.name;
    if (f.time) used.*f.time = DateTime::TryFromParts(2001, 2, 3, 4, 5, 6).value();
  }
  used.ServiceNotes =
      ModOstrevo::ParseNotes("Demora: 9\r\nGasto.Peaje: 3\r\nLeido: SI\r\nChofer: viejo\r\nnota\r\n");
  const std::string folder = root_ + "Eventos\\Historico\\2011-12\\25\\";
  const std::string native = Path("Eventos/Historico/2011-12/25");
  std::filesystem::create_directories(native);
  struct Case {
    const char* name;
    std::string text;
    bool taken;  // false: the reader must read it itself
  } cases[] = {
      {"full.tti",
       "[Cliente]\r\nNombre= Aseguradora Norte \r\nDENUNCIANTE=Ana\tPerez\r\nnombre=segunda\r\n"
       "Codigo de Autorizacion=AB123/01\r\n[Vehiculo]\r\nPatente=1234-BCD\r\nModelo=Leon\r\n[Servicio]\r\n"
       "Numero=20111225007\r\nLocalidad=12|34|Valdemoro\r\nDestino=Taller|Norte\r\nUsuario Fin=op2\r\n"
       "[Evento]\r\nHora de Inicio=20111225103000\r\nHora Llegada=25/12/2011 11.05\r\nAntecedentes=a/&&/b\r\n"
       "[Finalizado]\r\nPrecio Total=48,7\r\nPrecio Peajes=3.2\r\nComentario=Hola/&&/Demora: 15/&&/"
       "Gasto.Peaje: 3,2/&&/Chofer: CH-07/&&/\r\n[cliente]\r\nTelefono=inalcanzable\r\n",
       true},
      {"vacio.tti", "", true},
      {"sinclaves.tti", "solo texto\r\n", true},
      {"sinplaca.tti", "[Cliente]\r\nNombre=X\r\n[Servicio]\r\nNumero=\r\n", true},  // keeps its placeholder
      {"numerar.tti", "[Cliente]\r\nNombre=X\r\n[Vehiculo]\r\nPatente=P\r\n[Servicio]\r\nNumero=7\r\n",
       false},
      {"SINPUNTO", "[Cliente]\r\nNombre=X\r\n", false},  // looked up among "SINPUNTO.*"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(native + "/" + c.name, c.text);
    std::string text;
    osfile::FileStamp stamp;
    // The bytes and the stamp come from one read, the way a scan would supply them.
    ASSERT_EQ(osfile::ReadAll(folder + c.name, text, &stamp), osfile::ReadStatus::Ok);
    ServiceRecord ahead;
    bool aheadIsService = false, readIsService = false;
    const bool taken = ModOstrevo::ServiceFromText(c.name, folder, text, stamp, ahead, &aheadIsService);
    EXPECT_EQ(taken, c.taken);
    // A declined file has no record to compare; the caller has to go through ReadServiceFile.
    // numerar.tti is declined because giving it a number means writing, SINPUNTO because its name
    // calls for a search of the folder.
    if (!taken) continue;
    // A copy, since ReadServiceFile takes the folder by reference and folder itself is const.
    std::string dayFolder = folder;
    ServiceRecord read = ReadServiceFile(c.name, false, dayFolder, &readIsService);
    EXPECT_EQ(aheadIsService, readIsService);
    const bool same = ahead == read;
    EXPECT_TRUE(same) << ModOstrevo::ServiceToLine(ahead) << "\n" << ModOstrevo::ServiceToLine(read);
    EXPECT_EQ(ahead.FileName, folder + c.name);
    // Starting from a filled record has to end in the same result as starting from an empty one.
    ServiceRecord again = used;
    ASSERT_TRUE(ModOstrevo::ServiceFromText(c.name, folder, text, stamp, again));
    EXPECT_TRUE(again == read) << ModOstrevo::ServiceToLine(again) << "\n" << ModOstrevo::ServiceToLine(read);
    // Without the file's time: the same record, its time as a new one's,
    // whatever the record held before.
    ServiceRecord untimed = used;
    bool untimedIsService = !aheadIsService;
    ASSERT_TRUE(ModOstrevo::ServiceFromText(c.name, folder, text, untimed, &untimedIsService));
    EXPECT_EQ(untimedIsService, readIsService);
    EXPECT_TRUE(untimed.FileTime == ServiceRecord().FileTime);
    // The file time is the one expected difference, so it is evened out before the records are
    // compared as a whole.
    untimed.FileTime = read.FileTime;
    EXPECT_TRUE(untimed == read) << ModOstrevo::ServiceToLine(untimed) << "\n"
                                 << ModOstrevo::ServiceToLine(read);
  }
  // Index 4 is numerar.tti; a case inserted before it has to move this index.
  EXPECT_EQ(Read(native + "/numerar.tti"), cases[4].text) << "declining writes nothing";
}

// Every key of a service file reads as the suite's INI engine gives it
// (ReadFrom of its section, without TABs), whatever the file's line ends,
// case, blanks, repeated sections or keys and stray lines; and a file is a
// service file when the engine finds any section of one.
TEST_F(ServiceFileTest, EveryKeyReadsAsTheIniEngineReadsIt) {
  const std::string folder = root_ + "Eventos\\Historico\\2011-12\\25\\";
  const std::string base =
      "[Cliente]\r\nNombre=Aseguradora Norte\r\nDenunciante=Ana Perez\r\nTelefono=961234567\r\n"
      "Codigo de Autorizacion=AB123/01\r\n\r\n[Vehiculo]\r\nTitular=Ana Perez\r\nPatente=1234BCD\r\n"
      "Modelo=Seat Leon\r\nColor=Rojo\r\n\r\n[Servicio]\r\nNumero=20111225007\r\nUbicacion=Calle Mayor 3\r\n"
      "Localidad=12|34|Valdemoro\r\nDesperfecto=No arranca\r\nDestino=Taller Norte\r\n"
      "Tipo de Servicio Inicial=Traslado\r\nUsuario Carga=op1\r\n\r\n[Evento]\r\n"
      "Hora de Inicio=20111225103000\r\nHora Llegada=20111225110500\r\nMovil Asignado=Grua 02\r\n"
      "Antecedentes=Llamada/&&/Asignado\r\n\r\n[Finalizado]\r\nHora Finalizacion=20111225120000\r\n"
      "Tipo de Servicio=Remolque\r\nPrecio Total=48.70\r\nComentario=Hola/&&/Chofer: Juan/&&/\r\n";
  auto replaced = [](std::string s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. Without that, the replacement for "[Evento]"
    // below, which contains "[Evento]" itself, would be found again and again without end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
    return s;
  };
  // Each variant changes one aspect of the same base text, so the label of a failure tells which
  // rule the two readers see differently.
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"crlf", base},
      {"lf", replaced(base, "\r\n", "\n")},
      {"cr", replaced(base, "\r\n", "\r")},
      {"no final line end", base.substr(0, base.size() - 2)},
      {"lone breaks inside lines",
       replaced(replaced(base, "Color=Rojo\r\n", "Color=Rojo\nModelo=otro\r\n"), "Titular=", "Titular=a\rb")},
      {"lower case", win1252::Lower(base)},
      {"upper case", win1252::Upper(base)},
      {"keys before any section, sections and keys twice",
       "Nombre=fuera\r\nPatente=fuera\r\n" +
           replaced(base, "Patente=1234BCD\r\n", "Patente=1234BCD\r\npatente=otra\r\n") +
           "[Vehiculo]\r\nColor=Verde\r\n[CLIENTE]\r\nNombre=segunda\r\nTelefono=segunda\r\n"},
      {"blanks, TABs and odd lines",
       replaced(replaced(replaced(base, "Nombre=", "  Nombre \t=\t Aseg\turadora  "), "[Vehiculo]",
                         " [Vehiculo] "),
                "[Evento]",
                "[Evento]\r\nsin igual\r\n=vacio\r\nMovil Asignado = a=b \r\n[ Evento ]\r\n[Evento")},
      {"a section under another name", replaced(base, "[Evento]", "[ Evento ]")},
      {"no section of a service", "solo texto\r\nNombre=Norte\r\n[Otra]\r\nNumero=1\r\n"},
      {"empty", ""},
  };
  for (const auto& [label, text] : texts) {
    SCOPED_TRACE(label);
    ServiceRecord r;
    bool isService = false;
    // The stamp is empty because the text was never a file; this test is about the keys and not
    // the file time.
    ASSERT_TRUE(ModOstrevo::ServiceFromText("s.tti", folder, text, osfile::FileStamp{}, r, &isService));
    clsINI ini;
    // The engine parses the same text and serves as the reference, so the expected values are not
    // spelled out for each variant.
    ini.ReadIniText(folder + "s.tti", text, osfile::FileStamp{});
    bool anySection = false;
    for (const char* section : ModOstrevo::ServiceFileSections())
      anySection = anySection || ini.FindSection(section) > 0;
    EXPECT_EQ(isService, anySection);
    // Three texts are left out because the record does not hold them as stored: Localidad loses
    // its zones, Numero may turn into the placeholder and Observaciones is rebuilt from the notes.
    for (const ModOstrevo::ServiceField& f : ModOstrevo::ServiceFields()) {
      // The keys the record holds as they are read.
      if (!f.section || !f.text || f.id == ModOstrevo::ServiceFieldId::Localidad ||
          f.id == ModOstrevo::ServiceFieldId::Numero || f.id == ModOstrevo::ServiceFieldId::Observaciones)
        continue;
      std::string key = f.key;
      std::string expected = ini.ReadFrom(f.section, key, f.readDefault);
      // The record drops TABs, which separate fields in a service line: "Aseg\turadora" is
      // expected as "Aseguradora".
      std::erase(expected, '\t');
      EXPECT_EQ(r.*f.text, expected) << f.section << "/" << f.key;
    }
  }
}

// A file's time that no date of the suite holds (after 9999-12-31, before
// the year 100, past what the system's calendar reaches) leaves the record
// without a file time; the service itself reads as it stands.
TEST_F(ServiceFileTest, AFileTimeThatIsNoDateLeavesTheRecordWithoutIt) {
  const std::string folder = root_ + "Eventos\\Historico\\2011-12\\25\\";
  // The cases near the upper limit keep a distance from it, so the local time zone cannot change
  // the answer: 253402387200 is a full day past the start of the year 10000 in UTC.
  const struct {
    std::time_t modified;
    bool known;
  } cases[] = {
      {1324809000, true},             // 2011-12-25: a date
      {253402257600, true},           // 9999-12-31 00:00 UTC: a date in every zone
      {253402387200, false},          // 10000-01-02
      {-62135596800, false},          // 0001-01-01
      {std::time_t{1} << 62, false},  // beyond the calendar
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.modified);
    std::string text = "[Cliente]\r\nNombre=Norte\r\n[Servicio]\r\nNumero=20111225007\r\n";
    ServiceRecord r;
    bool isService = false;
    bool taken = false;
    // A time out of range must not end in an exception, since one odd file would then stop the
    // reading of the others.
    ASSERT_NO_THROW(taken = ModOstrevo::ServiceFromText("s.tti", folder, text,
                                                        osfile::FileStamp{true, c.modified}, r, &isService));
    ASSERT_TRUE(taken);
    EXPECT_TRUE(isService);
    EXPECT_EQ(r.Empresa, "Norte");
    EXPECT_EQ(r.Numero, "20111225007");
    if (c.known) {
      EXPECT_TRUE(r.FileTime.IsValid());
      EXPECT_FALSE(r.FileTime.IsZero());
    } else {
      // The zero time stands for "unknown" here, while the service's own fields were checked above
      // and stay complete.
      EXPECT_TRUE(r.FileTime.IsZero());
    }
  }
}

TEST_F(ServiceFileTest, ANewFileGetsItsSectionsAndKeysInTheWritersOrder) {
  ServiceRecord r;
  r.Empresa = "Aseguradora Norte";
  r.Denunciante = "Ana Gil<<Centralita";
  r.Telefono = "600111222";
  r.CodAutorizacion = "AUT-1";
  r.Titular = "Luis Vidal";
  r.Patente = "1234-BCD";
  r.Vehiculo = "Seat Ibiza";
  r.Color = "Rojo";
  r.Ubicacion = "C/ Mayor 3";
  r.IDOrigen = "12";
  r.IDDestino = "34";
  r.Localidad = "Valdemoro";
  r.Desperfecto = "No arranca";
  // This value and Historico hold line breaks, so the comparison at the end also covers how the
  // writer puts them on one line.
  r.Destino = "Taller\r\nRuiz";
  r.TipoServicioInicial = "Asistencia";
  r.Movil = "M-07";
  r.Historico = "uno\r\ndos";
  r.TipoServicioFinal = "Remolque en Zona";
  r.FinalRadioCobertura = "1";
  std::string* prices[] = {&r.FinalPrecioMovidaUrbana,
                           &r.FinalKmsAdicionales,
                           &r.FinalPrecioKmAdicional,
                           &r.FinalKmsAdicionalesCamino,
                           &r.FinalPrecioKmAdicionalCamino,
                           &r.FinalPrecioPeajes,
                           &r.FinalHsAdicionalDemora,
                           &r.FinalPrecioHAdicionalDemora,
                           &r.FinalHsRescate,
                           &r.FinalPrecioHRescate,
                           &r.FinalPrecioTotal};
  int n = 0;
  // The values run from "1.5" to "11.5" and are all different, so two prices written under each
  // other's keys would not match the fixture.
  for (std::string* p : prices) *p = std::to_string(++n) + ".5";
  r.UsuarioCarga = "operador1";
  r.UsuarioAsigna = "operador2";
  r.UsuarioFin = "operador3";
  r.UsuarioPrecio = "admin";
  r.HoraInicio = At(2011, 12, 25, 10, 30);  // times and the number are not the writer's
  r.Numero = "20111225007";
  r.ServiceNotes = ModOstrevo::ParseNotes("Espera en la puerta\r\nDemora: 15\r\nChofer: CH-07");
  ASSERT_TRUE(WriteServiceFile("n.tti", true, r));
  // Comparing the whole file byte for byte fixes the order of sections and keys, the line ends and
  // the absence of anything extra.
  EXPECT_EQ(Read(Pending("n.tti")), Fixture("service_written.tti"));
}

// The files of one listing made together: each line names its own file,
// as a line made of its entry alone does, however many the folder holds
// (past the places one line's word can tell, the files get listings of
// their own), and the lines outlive the listing's maker.
TEST(FoundFolderFilesTest, EveryLineOfAFolderNamesItsOwnFileHoweverManyItHolds) {
  const std::string folder = "C:\\Ostrevo\\Historico\\2024-01\\31";
  const std::string native = "/srv/h/2024-01/31";
  // 65536 is 2 to the 16th, so three files lie past the first full listing and have to go into
  // another.
  constexpr size_t kFiles = 65536 + 3;
  auto entryOf = [](size_t i) {
    ospath::Entry e;
    e.name = "S" + std::to_string(i) + ".tti";
    // Every seventh name on disk is one the suite's text does not spell.
    e.native = i % 7 == 0 ? "\xCE\xA9" + std::to_string(i) + ".tti" : e.name;
    e.isFile = true;
    return e;
  };
  auto bytesOf = [](size_t i) { return "[Servicio]\r\nNumero=" + std::to_string(i) + "\r\n"; };
  std::vector<ModOstrevo::FoundServiceFile> lines;
  {
    // The inner block destroys the maker before the lines are used. They therefore have to keep
    // alive whatever they share, and a pointer into the maker would dangle here.
    ModOstrevo::FoundFolderFiles made(folder, native);
    for (size_t i = 0; i < kFiles; ++i) made.Add(entryOf(i), bytesOf(i));
    lines = made.Take();
  }
  ASSERT_EQ(lines.size(), kFiles);
  // The indexes gather around the edge: 65535 is the last place of the first listing and 65536 the
  // first of the next. 0, 7 and 65534 are multiples of 7, so their native names differ from the
  // suite's.
  for (const size_t i : {size_t{0}, size_t{1}, size_t{7}, size_t{65534}, size_t{65535}, size_t{65536},
                         size_t{65537}, kFiles - 1}) {
    SCOPED_TRACE(i);
    const ospath::Entry e = entryOf(i);
    const ModOstrevo::FoundServiceFile alone = ModOstrevo::FoundFileOf(folder, native, e, bytesOf(i));
    EXPECT_EQ(lines[i], alone);
    EXPECT_EQ(lines[i].Folder(), folder + "\\");
    EXPECT_EQ(lines[i].Name(), e.name);
    EXPECT_EQ(lines[i].Native(), native + "/" + e.native);
    EXPECT_EQ(lines[i].Size(), bytesOf(i).size());
    // Each line is also compared with a neighbour, which catches an equality that says yes to
    // everything. For 65536 that neighbour sits in the other listing.
    EXPECT_FALSE(lines[i] == lines[i == 0 ? 1 : i - 1]);
    // A copy outlives the others.
    const ModOstrevo::FoundServiceFile kept = lines[i];
    EXPECT_EQ(kept, alone);
  }
  // After the vector is cleared this copy is the remaining user of the listing, and its name has
  // to stay readable.
  const ModOstrevo::FoundServiceFile last = lines.back();
  lines.clear();
  EXPECT_EQ(last.Name(), entryOf(kFiles - 1).name);
}
