// The action button against the stand-in server: the update (by hand and
// unattended), the configuration backup through the real zip and its
// restore, the shortcuts, and the timers around every action.
#include "apps/network_agent/updates/agent_actions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

#include "apps/network_agent/shell_folders/shell_folders.h"
#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "apps/network_agent/updates/logic/zip_directory.h"
#include "apps/network_agent/updates/restore_place.h"
#include "apps/network_agent/updates/tests/update_test_support.h"
#include "apps/network_agent/updates/zip_tool.h"
#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "core/files/shown_path.h"
#include "test_support/child_run.h"
#include "test_support/gui/message_box_keys.h"
#include "test_support/scratch_log.h"
#include "test_support/sibling_folders.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace {

namespace fs = std::filesystem;

// This text is compared whole, so changing a single character of the program's wording makes
// several tests fail. W() gives the suite's Windows-1252 bytes of a literal, which is why a name
// on disk is spelled ToUtf8(W(...)) further down.
const std::string kNotice = W(
    "Por favor cierre todos los módulos de Ostrevo que tenga en uso incluyendo los que esten abiertos en "
    "otros "
    "ordenadores si tiene una versión para red, excepto esta copia de Quorvin (si esta operando como "
    "Servidor deje "
    "también abierto OstrevoExchange).\r\nAl finalizar el proceso de actualización se le informará para que "
    "retome su operación normal.");
// The label after a restore that changed nothing. The tests read it together with the one box
// shown, so a refusal has to reach both places.
const std::string kRestoreFailed = W("Recuperación fallida: no se ha restaurado nada.");
// The closing box of an update by hand. It comes whenever a list was received, even an empty one
// or one with failed files; an update without a list ends with an error box in its place.
const std::string kDone =
    W("El proceso de actualización/instalación ha finalizado.\r\nYa puede volver a abrir las aplicaciones de "
      "Ostrevo que tenia en uso, gracias.");

// One entry of an archive: its name, its bytes and its Unix mode (file
// type included; 0 leaves the mode out, as Windows tools write it).
struct ZipMember {
  // Both strings travel to python3 as command line arguments, so neither may hold a zero byte.
  // Other bytes above 7F, such as the F4 in a company list, arrive unchanged because the script
  // turns the content back with os.fsencode.
  std::string name, content;
  unsigned mode = 0;
};

// Runs python3 with the code and its arguments, and waits for it.
void Python(const std::string& code, const std::vector<std::string>& rest) {
  // With -c, python3 keeps "-c" itself as sys.argv[0], so rest[0] is sys.argv[1] in the script.
  // The helpers below rely on this when they pass the archive's path first.
  std::vector<std::string> args = {"python3", "-c", code};
  args.insert(args.end(), rest.begin(), rest.end());
  // The pointers lead into the strings of args, so args must not grow or change from here on. The
  // null pointer at the end is what execvp needs to find the end of the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The array is built before the fork, which leaves the child only execvp and _exit to call.
  // _exit keeps a child whose execvp failed from running the test program's exit handlers or
  // flushing its buffers a second time.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp("python3", argv.data());
    ::_exit(127);
  }
  // The wait makes the archive complete on disk when Python() returns. The exit status is not
  // looked at here, so a script that failed shows itself in the test's own checks, such as the one
  // that the archive exists.
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// Runs python3's zipfile to write an archive holding exactly these entries.
void MakeZip(const std::string& path, const std::vector<ZipMember>& members) {
  // The script takes its arguments in threes: name, content, mode. The mode goes into the upper 16
  // bits of the external attributes, where Unix tools keep it, so 0120777 makes an entry a
  // symbolic link whose content is its target. Entries are written in the order given and names
  // are not checked for duplicates, which the tests of repeated names need.
  const std::string code =
      "import os,zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\na=sys.argv[2:]\n"
      "for i in range(0,len(a),3):\n"
      "  info=zipfile.ZipInfo(a[i])\n"
      "  if int(a[i+2]): info.external_attr=int(a[i+2])<<16\n"
      "  z.writestr(info,os.fsencode(a[i+1]))\n"
      "z.close()\n";
  // The member {"Travesol.ini", "suyo"} becomes the three arguments "Travesol.ini", "suyo" and
  // "0". The script's loop steps by three, so a field added to ZipMember has to change both sides.
  std::vector<std::string> args = {path};
  for (const auto& m : members) {
    args.push_back(m.name);
    args.push_back(m.content);
    args.push_back(std::to_string(m.mode));
  }
  Python(code, args);
}

// An archive of one entry sealed with a password, as zip writes it.
void MakeSealedZip(const std::string& path, const std::string& name, const std::string& content) {
  // The plain file is written to a new folder beside the archive and zip runs inside that folder,
  // so the entry's name carries no path. Because of that working folder the archive's path has to
  // be absolute. An archive already there would be added to and not replaced, so callers remove it
  // first.
  Python(
      "import os,subprocess,sys,tempfile\nd=tempfile.mkdtemp(dir=os.path.dirname(sys.argv[1]))\n"
      "open(os.path.join(d,sys.argv[2]),'w').write(sys.argv[3])\n"
      "subprocess.run(['zip','-q','-P','clave',sys.argv[1],sys.argv[2]],cwd=d,check=True)\n",
      {path, name, content});
}

// One compressed entry of zero bytes: its name, the bytes it unpacks to and
// the size it declares (-1: the true one).
struct ZeroMember {
  std::string name;
  long long size;
  // Declared and true size may differ on purpose: {"Empresas.dbs", 4 * mb, 10} unpacks to 4194304
  // bytes while its headers say 10. With -1 the script leaves the headers as zipfile wrote them.
  long long declared = -1;
};

// A small archive of compressed zeros, its declared sizes set as asked in
// the local and the central headers.
void MakeZeroZip(const std::string& path, const std::vector<ZeroMember>& members) {
  // After writing a normal archive the script walks the central headers by their signature. It
  // reads the name at offset 46, finds that name's arguments, and overwrites the unpacked size at
  // offset 24 and, through the local header's offset at 42, at offset 22 of the local header.
  // Since a.index(name) returns the first match, names must be distinct and must not look like one
  // of the sizes.
  const std::string code =
      "import struct,sys,zipfile\np=sys.argv[1]\na=sys.argv[2:]\n"
      "z=zipfile.ZipFile(p,'w',zipfile.ZIP_DEFLATED)\n"
      "for i in range(0,len(a),3): z.writestr(a[i],bytes(int(a[i+1])))\n"
      "z.close()\nd=bytearray(open(p,'rb').read())\npos=d.find(b'PK\\x01\\x02')\n"
      "while pos>=0:\n"
      "  n=struct.unpack_from('<H',d,pos+28)[0]\n"
      "  name=d[pos+46:pos+46+n].decode()\n"
      "  i=a.index(name)\n"
      "  if int(a[i+2])>=0:\n"
      "    struct.pack_into('<I',d,pos+24,int(a[i+2]))\n"
      "    struct.pack_into('<I',d,struct.unpack_from('<I',d,pos+42)[0]+22,int(a[i+2]))\n"
      "  pos=d.find(b'PK\\x01\\x02',pos+4)\n"
      "open(p,'wb').write(d)\n";
  // Each member again gives three arguments, the true size before the declared one. The script
  // reads the first as the number of zero bytes to compress and the second as what to write into
  // the headers.
  std::vector<std::string> args = {path};
  for (const auto& m : members) {
    args.push_back(m.name);
    args.push_back(std::to_string(m.size));
    args.push_back(std::to_string(m.declared));
  }
  Python(code, args);
}

// An archive of `count` small settings files "f00000.ini" and on.
void MakeManyZip(const std::string& path, int count) {
  // Each file holds its own number, f04321.ini the line k=4321, so a test can tell from the
  // content which entry landed under a name. The five digits keep the names of equal length up to
  // 99999.
  Python(
      "import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
      "for i in range(int(sys.argv[2])): z.writestr('f%05d.ini'%i,'[S]\\r\\nk=%d\\r\\n'%i)\nz.close()\n",
      {path, std::to_string(count)});
}

// An archive written as a DOS or Windows tool writes it: each name's bytes
// as given, without the UTF-8 flag, the entries stored as made on MS-DOS.
void MakeDosZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
  // Two arguments for each entry here, not three: there is no mode, since the script leaves the
  // attributes at 0.
  std::vector<std::string> args = {path};
  for (const auto& [name, content] : members) {
    args.push_back(name);
    args.push_back(content);
  }
  // The records are packed by hand because zipfile would store a name outside ASCII as UTF-8 and
  // set the flag for it. Entries are stored without compression, so both sizes are the content's
  // length. Each central record keeps the offset of its local one: after a first entry with a name
  // of 17 bytes and 10 bytes of content, the second starts at 30 + 17 + 10 = 57.
  Python(
      "import os,struct,sys,zlib\na=[os.fsencode(x) for x in sys.argv[2:]]\nlocal=b''\ncentral=b''\n"
      "for i in range(0,len(a),2):\n"
      "  n,d=a[i],a[i+1]\n  c=zlib.crc32(d)\n  at=len(local)\n"
      "  local+=struct.pack('<IHHHHHIIIHH',0x04034b50,20,0,0,0,0,c,len(d),len(d),len(n),0)+n+d\n"
      "  central+=struct.pack('<IHHHHHHIIIHHHHHII',0x02014b50,20,20,0,0,0,0,c,len(d),len(d),len(n),"
      "0,0,0,0,0,at)+n\n"
      "end=struct.pack('<IHHHHIIH',0x06054b50,0,0,len(a)//2,len(a)//2,len(central),len(local),0)\n"
      "open(sys.argv[1],'wb').write(local+central+end)\n",
      args);
}

// Drives AgentActions as the window does: a row is chosen in the combo box and the button's
// handler called. A test writes files into the suite folder, describes the server in setup_ and
// calls Serve() after changing it, scripts the answers to the boxes, then calls Run() and checks
// label, boxes, files, requests and timers. The lists of requests and timer events keep growing
// within a test, so loops clear timers_ or count from where they stood.
class AgentActionsTest : public UpdateTest {
 protected:
  // The base fixture goes first because ctx_, combo_ and dir_ are its members. The rows are added
  // in the program's own order, so a combo index equals an index of ActionRows(), which the tests
  // that choose rows by number rely on.
  void SetUp() override {
    UpdateTest::SetUp();
    for (const auto& row : AgentActions::ActionRows()) combo_.addItem(ui::Q(row));
    // The replacement records each question as "title|prompt|proposed" and answers with input_ as
    // it stands when the question comes, so a test may set input_ at any time before Run().
    ctx_.InputBox = [this](const std::string& title, const std::string& prompt, const std::string& proposed) {
      inputs_.push_back(title + "|" + prompt + "|" + proposed);
      return input_;
    };
    Chdir();  // not in development mode unless a test says so
    log_.emplace(dir_);
  }
  // The row is found by its text, so a misspelt or renamed row gives -1 and not the wrong action.
  // The ASSERT leaves only this helper: the click is skipped, while the calling test goes on and
  // fails on its later checks as well.
  void Run(const std::string& row) {
    combo_.setCurrentIndex(combo_.findText(ui::Q(W(row.c_str()))));
    ASSERT_GE(combo_.currentIndex(), 0) << row;
    actions_.cmdAccion_Click();
  }
  std::string Label() { return agentui::Caption(&avance_); }
  // An optional, so that the log can be built at the end of SetUp(), when the base fixture has run
  // and the working folder has been changed.
  std::optional<testing_support::ScratchLog> log_;
  // The one box and the label of a backup that did not reach the server.
  void ExpectFailedBackup(const ui::MessageScript& boxes) {
    // The count is asserted before shown()[0] is read; with no box the index would be out of
    // range. The ASSERT leaves this helper only, not the test that called it.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              W("No pudo subirse el backup al server en Internet. Reintente la operación."));
    EXPECT_EQ(Label(), "Backup fallido.");
  }
  // Reads the suite's own Quorvin.ini. The default "-" separates a key that is missing from one
  // that is empty, so comparing with "-" means that nothing was recorded.
  std::string Ini(const std::string& section, const std::string& key) {
    return updates::ReadQuorvinIni(ctx_.SuiteFolder, section, key, "-");
  }
  // The stand-in of the installation's replacing program: it leaves a mark.
  void Replacer(bool trusted) {
    // The file on disk is called Vordane while the settings speak of Vordane.exe. It has to be
    // written before the settings, because the fingerprint is computed from the file itself.
    const std::string p = SuiteNative("Vordane");
    WriteBytes(p, "#!/bin/sh\ntouch '" + Path("replaced") + "'\n");
    ::chmod(p.c_str(), 0755);
    // With trusted the entry holds the program's real SHA-256; without it, 64 letters "a", which
    // has the length of a fingerprint but does not match the program. The whole of Quorvin.ini is
    // replaced, so a test that needs other settings there must write them after this call.
    WriteBytes(SuiteNative("Quorvin.ini"), "[Programas verificados]\r\nVordane.exe=" +
                                               (trusted ? updates::Sha256OfFile(p) : std::string(64, 'a')) +
                                               "\r\n");
  }
  // The boxes of an update by hand that placed the server's replacing
  // program: it is not started, and the user is told why (this one's
  // fingerprint is not the one kept, or none is kept).
  void ExpectTheReplacerRefused(const ui::MessageScript& boxes, bool fingerprintKept) {
    ::usleep(200000);
    // A program started in the background needs a moment to leave its mark. Without the pause
    // before this line, the missing file would prove nothing, since the check could simply come
    // too early.
    EXPECT_FALSE(fs::exists(Path("replaced")));
    // The order is the closing notice, the refusal, then the end of the update: a refused program
    // does not stop the update from being reported as done. The count comes first because the
    // three boxes are read by index.
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].text, kNotice);
    EXPECT_EQ(boxes.shown()[1].text.rfind(W("No se ejecutará Vordane.exe: "), 0), 0u)
        << boxes.shown()[1].text;
    // The two refusals are told apart by a piece of their wording: "no coincide" when a
    // fingerprint is kept and differs, "no tiene registrada" when the settings hold none.
    EXPECT_NE(boxes.shown()[1].text.find(fingerprintKept ? "no coincide" : "no tiene registrada"),
              std::string::npos)
        << boxes.shown()[1].text;
    EXPECT_EQ(boxes.shown()[2].text, kDone);
  }
  bool Replaced() {
    // Waits up to 200 times 10 ms, about two seconds, and returns as soon as the mark appears. A
    // test that expects the program to run therefore rarely waits long, and a slow machine does
    // not fail it at once.
    for (int i = 0; i < 200 && !fs::exists(Path("replaced")); ++i) ::usleep(10000);
    return fs::exists(Path("replaced"));
  }

  // The order of the two declarations matters: actions_ is built from client_, and members are
  // constructed in the order they are declared. Both take ctx_ from the base fixture, which exists
  // before them.
  UpdateClient client_{ctx_};
  AgentActions actions_{ctx_, client_};
  std::vector<std::string> inputs_;
  // Starts as an empty text, the answer of a user who leaves the question blank and so gets the
  // general group. nullopt stands for a cancelled question, which the tests expect to lead to the
  // same group.
  std::optional<std::string> input_ = std::string();
};

// The positions are part of what is tested: other tests choose rows by number, 8 for the shortcuts
// and 1 and 9 for separators. A row inserted in the list shifts those numbers, and this test shows
// it first.
TEST_F(AgentActionsTest, RowsOfTheActionList) {
  const auto rows = AgentActions::ActionRows();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], "Actualizar sistema por Internet");
  EXPECT_EQ(rows[2], W("Guardar configuración por Internet"));
  EXPECT_EQ(rows[6], W("Recuperar histórico de casos por Internet"));
  EXPECT_EQ(rows[8], "Crear accesos directos");
  for (size_t i : {1u, 4u, 7u, 9u}) EXPECT_EQ(rows[i], std::string(43, '_'));
}

TEST_F(AgentActionsTest, UpdateByHandListsOnlyTheFailedFileAndRecordsTheTime) {
  // One list gives three outcomes. a.ini is offered whole and gets placed, b.exe breaks off in its
  // download and is listed as failed, and c.dbs needs no new copy, so it is neither written nor
  // listed.
  setup_.lists["Ostrevo"] = "a.ini\r\nb.exe\r\nc.dbs\r\n";
  setup_.files["a.ini"] = Offer("a", "nuevo a");
  setup_.files["b.exe"] = Offer("b", "nuevo programa b", "short");
  setup_.files["c.dbs"] = Offer("c", "", "same");
  Serve();
  ui::MessageScript boxes({ui::MsgResult::Ok, ui::MsgResult::Ok, ui::MsgResult::Ok});
  Run("Actualizar sistema por Internet");

  ASSERT_EQ(inputs_.size(), 1u);
  // The recorded question has the form title|prompt|proposed. The bars at both ends with nothing
  // outside them mean that the box has no title and proposes no answer.
  EXPECT_EQ(inputs_[0],
            "|" +
                W("Ingrese el nombre clave del módulo que desea actualizar/instalar\r\n(en blanco "
                  "para el módulo general):") +
                "|");
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[0].text, kNotice);
  EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Information);
  EXPECT_EQ(
      boxes.shown()[1].text,
      "No pudieron actualizarse los siguientes ficheros:\r\n\r\nb.exe\r\n\r\n" +
          W("Puede deberse a problemas en Internet, o que alguna de estas aplicaciones se encuentra abierta "
            "en esta PC o en otras. Le recomendamos que lo chequee con el administrador de tareas "
            "(Control+Shift+Escape) y reintente la operación de actualización."));
  EXPECT_EQ(boxes.shown()[1].icon, ui::MsgIcon::Critical);
  EXPECT_EQ(boxes.shown()[2].text, kDone);
  EXPECT_EQ(Label(), W("Actualización finalizada!"));
  EXPECT_EQ(ReadBytes(SuiteNative("a.ini")), "nuevo a");
  EXPECT_FALSE(Exists("b.exe"));
  EXPECT_FALSE(Exists("c.dbs"));
  // The value comes from the clock, so only its shape is checked: 14 characters, all digits. It is
  // recorded although b.exe failed, which shows that a failed file does not keep the update from
  // counting as made.
  const std::string stamp = Ini("Actualizacion", "Ultima vez");
  EXPECT_EQ(stamp.size(), 14u);
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
  const auto r = Requests();
  // One request for the list and one for each of the three files. The count also shows that the
  // cut download of b.exe was not tried again.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NE(r[0].find("updatelistfiles.cgi?empresa=&pcname="), std::string::npos);
  EXPECT_NE(r[0].find("&group=Ostrevo"), std::string::npos);
  EXPECT_EQ(timers_, "stop;start;");
}

TEST_F(AgentActionsTest, TypedGroupIsAskedFor) {
  // Nothing in setup_ is changed, so Serve() is not called here; what counts is the one request
  // that is sent. The company's name is in the settings because it is part of that request.
  WriteBytes(SuiteNative("Quorvin.ini"), W("[Registracion]\r\nEmpresa=Grúas Sur\r\n"));
  input_ = "MODULO1";
  ui::MessageScript boxes({ui::MsgResult::Ok, ui::MsgResult::Ok});
  Run("Actualizar sistema por Internet");
  ASSERT_EQ(Requests().size(), 1u);
  // The name is sent in Windows-1252: the ú of "Grúas" is the single byte FA and becomes %FA, the
  // space becomes a plus sign. rfind with position 0 compares the start of the request only, which
  // leaves the PC's name open.
  EXPECT_EQ(Requests()[0].rfind("/ostrevo/updatelistfiles.cgi?empresa=Gr%FAas+Sur&pcname=", 0), 0u);
  EXPECT_NE(Requests()[0].find("&group=MODULO1"), std::string::npos);
}

TEST_F(AgentActionsTest, ButtonStaysOffForTheWholeActionSoASecondClickStartsNothing) {
  setup_.lists["Ostrevo"] = "a.ini\r\nb.ini\r\n";
  setup_.files["a.ini"] = Offer("a", "nuevo a");
  setup_.files["b.ini"] = Offer("b", "nuevo b");
  Serve();
  // The fixture calls the handler directly and does not connect the button. Here the connection is
  // needed, so that a click let through would really start a second action and show up in the
  // requests and in timers_.
  QObject::connect(&button_, &QPushButton::clicked, [this] { actions_.cmdAccion_Click(); });
  // Clicks keep coming while the action waits for the server.
  int clicks = 0;
  std::vector<bool> enabled;
  // The timer can fire only while the action runs the event loop as it waits for the server. Each
  // tick first records whether the button is enabled and then clicks it; click() on a disabled
  // button does nothing. After 50 ticks the timer stops itself.
  QTimer clicker;
  clicker.setInterval(1);
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    if (clicks++ >= 50) return clicker.stop();
    enabled.push_back(button_.isEnabled());
    button_.click();
  });
  clicker.start();
  // Unattended, so that no box has to be answered while the clicks arrive.
  automatic_ = true;
  ui::MessageScript boxes;
  Run("Actualizar sistema por Internet");
  clicker.stop();

  // Without this check the next one could pass on an empty list: it proves that ticks did arrive
  // during the action, so that "enabled zero times" means something.
  ASSERT_FALSE(enabled.empty());
  EXPECT_EQ(std::count(enabled.begin(), enabled.end(), true), 0);
  EXPECT_TRUE(button_.isEnabled());
  const auto r = Requests();
  EXPECT_EQ(
      std::count_if(r.begin(), r.end(),
                    [](const std::string& l) { return l.find("updatelistfiles.cgi") != std::string::npos; }),
      1);
  // The list and the two files make three requests. A second action would have asked for the list
  // again and added another "stop;start;" to timers_.
  EXPECT_EQ(r.size(), 3u);
  EXPECT_EQ(timers_, "stop;start;");
}

TEST_F(AgentActionsTest, UnattendedUpdateShowsNothingAndClearsItsFlag) {
  // The list names two files and the server has one, so one download fails. No answers are
  // scripted and the list of boxes must stay empty; the group is the general one without a
  // question being asked.
  setup_.lists["Ostrevo"] = "a.ini\r\nb.exe\r\n";
  setup_.files["a.ini"] = Offer("a", "nuevo a");
  Serve();  // b.exe is missing on the server: a failure nobody is told of
  automatic_ = true;
  ui::MessageScript boxes;
  Run("Actualizar sistema por Internet");
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(inputs_.empty());
  // The action itself puts the flag back. If it stayed set, the next update by hand would run
  // without its question and its boxes.
  EXPECT_FALSE(automatic_);
  EXPECT_EQ(ReadBytes(SuiteNative("a.ini")), "nuevo a");
  EXPECT_NE(Requests()[0].find("&group=Ostrevo"), std::string::npos);
  EXPECT_EQ(Ini("Actualizacion", "Ultima vez").size(), 14u);
}

TEST_F(AgentActionsTest, AFailingStepStillEndsTheActionAndTheUnattendedMode) {
  // Manual: the group question fails.
  ctx_.InputBox = [](const std::string&, const std::string&,
                     const std::string&) -> std::optional<std::string> { throw std::runtime_error("input"); };
  {
    // The single scripted answer is for the closing notice, which is shown before the group is
    // asked for. The exception then ends the action, and the timers must still be started again.
    ui::MessageScript boxes({ui::MsgResult::Ok});
    Run("Actualizar sistema por Internet");
  }
  EXPECT_EQ(timers_, "stop;start;");
  // Unattended: the server's address cannot be had.
  timers_.clear();
  // The exception now comes from getting the server's address, before any request. In unattended
  // mode two things have to be put back, the flag and the timers, and no box may appear.
  ctx_.RemoteServerReg = []() -> std::string { throw std::runtime_error("server"); };
  automatic_ = true;
  ui::MessageScript boxes;
  Run("Actualizar sistema por Internet");
  EXPECT_FALSE(automatic_);
  EXPECT_EQ(timers_, "stop;start;");
  EXPECT_TRUE(boxes.shown().empty());
}

// The failure that ended an action is in the program's log, under the
// action's name; nothing is shown for it.
TEST_F(AgentActionsTest, AFailingStepIsLoggedUnderTheActionsName) {
  // The text of the exception is what the log has to hold. The test looks for it under the row's
  // text, so that a reader of the log can tell which action failed.
  ctx_.RemoteServerReg = []() -> std::string { throw std::runtime_error("sin servidor"); };
  automatic_ = true;
  ui::MessageScript boxes;
  Run("Actualizar sistema por Internet");
  EXPECT_TRUE(log_->Has(W("Actualizar sistema por Internet"), "sin servidor")) << log_->Text();
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(AgentActionsTest, UpdateWithoutAListIsShownLoggedAndNotReportedAsDone) {
  // The replacing program is present and its fingerprint matches, so only the missing list can
  // keep it from starting in the cases below. The last part of the test proves this: with an empty
  // list the same program does run.
  Replacer(true);
  struct Case {
    std::string why;
    bool dead;
    std::string mode;
    bool automatic;
    std::string shown;  // in the box and the log
    std::string list = "a.ini\r\n";
  } cases[] = {
      {"nothing listens", true, "", false, "sin respuesta"},
      {"the server fails", false, "503", false, "HTTP/1.0 503"},
      {"the list is cut short", false, "short", false,
       "Error: (104) " + W("El servidor cerró la conexión antes del final de la respuesta")},
      // No length, its first name in time, the rest after the time-out.
      {"the list is still coming at the time-out", false, "trickle", false,
       "Error: (110) " + W("La respuesta no terminó en el tiempo de espera"), "a.ini\r\nb.ini\r\nc.ini\r\n"},
      {"nobody there to see it", true, "", true, "sin respuesta"},
  };
  // Each case is a complete action against the same installation. None of them may leave a time
  // stamp or a file, so a trace found in one case cannot come from an earlier one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The log of the case before is removed, so the search for the message at the end of the loop
    // finds this case's entry or none.
    fs::remove_all(SuiteNative("Log"));
    server_ = "127.0.0.1:" + std::to_string(c.dead ? DeadPort() : peer_->port());
    setup_.lists["Ostrevo"] = c.list;
    setup_.files["a.ini"] = Offer("a", "nuevo a");
    setup_.listModes["Ostrevo"] = c.mode;
    Serve();
    automatic_ = c.automatic;
    input_ = std::nullopt;  // cancelled: the general group
    ui::MessageScript boxes({ui::MsgResult::Ok, ui::MsgResult::Ok, ui::MsgResult::Ok});
    Run("Actualizar sistema por Internet");

    // The label names the server and what came instead of the list.
    const std::string label =
        c.shown == "sin respuesta"
            ? W("Actualización fallida: sin respuesta del servidor de actualizaciones ") + server_ + "."
            : W("Actualización fallida: servidor de actualizaciones ") + server_ + ": " + c.shown;
    EXPECT_EQ(Label().rfind(label, 0), 0u) << Label();
    EXPECT_EQ(Ini("Actualizacion", "Ultima vez"), "-");
    EXPECT_FALSE(Exists("a.ini"));
    EXPECT_FALSE(automatic_);
    EXPECT_EQ(timers_, "stop;start;");
    // timers_ collects over the whole test; without clearing it, the second case would compare
    // against two pairs of events.
    timers_.clear();
    if (c.automatic) {
      EXPECT_TRUE(boxes.shown().empty());
    } else {
      // Three answers are ready but two boxes are expected, the closing notice and the error. A
      // third would be the "finished" box, which must not follow an update that had no list.
      ASSERT_EQ(boxes.shown().size(), 2u);
      EXPECT_EQ(boxes.shown()[0].text, kNotice);
      const std::string& text = boxes.shown()[1].text;
      EXPECT_EQ(boxes.shown()[1].icon, ui::MsgIcon::Critical);
      EXPECT_EQ(text.rfind(W("No pudo obtenerse la lista de ficheros a actualizar del servidor de "
                             "actualizaciones ") +
                               server_ + ":\r\n" + c.shown,
                           0),
                0u)
          << text;
      EXPECT_NE(text.find(W("No se ha actualizado ningún fichero.")), std::string::npos) << text;
    }
    // Written down, for the unattended update as well.
    std::string log;
    // The log files are read wherever they lie below the Log folder and joined into one text, so
    // the test does not depend on their names.
    for (const auto& e : fs::recursive_directory_iterator(SuiteNative("Log")))
      if (e.is_regular_file()) log += ReadBytes(e.path().string());
    EXPECT_NE(log.find("\tActualizar sistema por Internet\t" +
                       W("No pudo obtenerse la lista de ficheros del grupo Ostrevo del servidor de "
                         "actualizaciones ") +
                       server_ + ": " + c.shown),
              std::string::npos)
        << log;
  }
  // Nothing was updated, so the replacing program never ran.
  ::usleep(200000);
  EXPECT_FALSE(fs::exists(Path("replaced")));

  // A server that answers with an empty list ends the update normally.
  server_ = "127.0.0.1:" + std::to_string(peer_->port());
  // An empty list is an answer and not a failure. The update ends with its usual box, its stamp
  // and the start of the replacing program, which is the difference from the cases above.
  setup_.lists["Ostrevo"] = "";
  setup_.listModes.clear();
  Serve();
  automatic_ = false;
  ui::MessageScript boxes({ui::MsgResult::Ok, ui::MsgResult::Ok});
  Run("Actualizar sistema por Internet");
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].text, kDone);
  EXPECT_EQ(Label(), W("Actualización finalizada!"));
  EXPECT_EQ(Ini("Actualizacion", "Ultima vez").size(), 14u);
  EXPECT_TRUE(Replaced());
}

TEST_F(AgentActionsTest, ReplacingProgramStartsOnlyOutsideDevelopmentAndWhenTrusted) {
  automatic_ = true;
  Replacer(true);
  // This file in the working folder is what switches development mode on. The program's
  // fingerprint matches at this point, so the mode alone keeps it from starting.
  WriteBytes(Path("indevelopment.txt"), "");
  Run("Actualizar sistema por Internet");
  ::usleep(200000);
  EXPECT_FALSE(fs::exists(Path("replaced")));

  fs::remove(Path("indevelopment.txt"));
  // The action before has cleared the flag, so it is set again to keep this run without boxes as
  // well.
  automatic_ = true;
  Run("Actualizar sistema por Internet");
  EXPECT_TRUE(Replaced());

  fs::remove(Path("replaced"));
  // Now the settings hold 64 letters "a" in place of the real fingerprint. automatic_ was cleared
  // by the last run, so this one counts as an update by hand and the refusal can be seen in a box,
  // as the second of three.
  Replacer(false);
  ui::MessageScript boxes({ui::MsgResult::Ok, ui::MsgResult::Ok, ui::MsgResult::Ok});
  Run("Actualizar sistema por Internet");
  ::usleep(200000);
  EXPECT_FALSE(fs::exists(Path("replaced")));
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_NE(boxes.shown()[1].text.find("Vordane.exe"), std::string::npos);
  EXPECT_NE(boxes.shown()[1].text.find("SHA-256"), std::string::npos);

  // No file at all but a FIFO of that name: it is never opened, and the
  // user is told.
  fs::remove(SuiteNative("Vordane"));
  // Opening a FIFO for reading waits until something writes to it, so a program that opened it to
  // compute a fingerprint would hang here. The type has to be checked before the file is opened.
  ASSERT_EQ(::mkfifo(SuiteNative("Vordane.exe").c_str(), 0755), 0);
  ui::MessageScript fifo({ui::MsgResult::Ok, ui::MsgResult::Ok, ui::MsgResult::Ok});
  Run("Actualizar sistema por Internet");
  ASSERT_EQ(fifo.shown().size(), 3u);
  EXPECT_EQ(fifo.shown()[1].text, W("No se ejecutará Vordane.exe: no es un fichero."));
  EXPECT_TRUE(fs::is_fifo(SuiteNative("Vordane.exe")));
}

// The server names this installation's Quorvin.ini by a path of its
// own, then sends a replacing program whose fingerprint only its own copy
// of the settings holds.  Whatever path reaches the file (a link to the
// suite folder, a link to the file, the file that the settings' own link
// leads to, a link in the middle of their chain, another hard link, a name
// in capitals where there is none yet, a folder on the chain's way that
// the update itself makes), it keeps this installation's fingerprints alone, and the server's
// program is placed but not started.
TEST_F(AgentActionsTest,
       SettingsNamedByAnyPathKeepThisInstallationsFingerprintsAndTheServersProgramNeverRuns) {
  // Two fingerprints that can be told apart: ours matches no program of the test, theirs is the
  // real one of the server's program. If theirs reached the settings that are read, the program
  // would pass the check, run and leave its mark.
  const std::string ours = std::string(64, 'a');
  const std::string program = "#!/bin/sh\ntouch '" + Path("replaced") + "'\n";
  // This copy is written only to compute the fingerprint from it and lies outside the suite
  // folder; the program itself arrives by the update.
  WriteBytes(Path("vordane-del-servidor"), program);
  const std::string theirs = updates::Sha256OfFile(Path("vordane-del-servidor"));
  const struct {
    std::string why, listed;
    // A target is relative to the folder of its link: "Datos/Quorvin.ini" holds "../Quorvin.ini",
    // which leads from Datos back to the suite folder. The names sent by the server use
    // backslashes, these native ones use slashes.
    std::map<std::string, std::string> links;  // native name -> what it holds
    std::string settings;                      // where this installation's settings lie ("": none)
    std::string hardLink;                      // another name of that file
  } cases[] = {
      {"its own name", "Quorvin.ini", {}, "Quorvin.ini", ""},
      {"through a link to the suite folder", "Enlace\\Quorvin.ini", {{"Enlace", "."}}, "Quorvin.ini", ""},
      {"through a link to it",
       "Datos\\Quorvin.ini",
       {{"Datos/Quorvin.ini", "../Quorvin.ini"}},
       "Quorvin.ini",
       ""},
      {"the file its own link leads to", "Ajustes.ini", {{"Quorvin.ini", "Ajustes.ini"}}, "Ajustes.ini", ""},
      {"another hard link of it", "Copia.ini", {}, "Quorvin.ini", "Copia.ini"},
      {"through a link, where there is none yet", "Enlace\\QUORVIN.INI", {{"Enlace", "."}}, "", ""},
      {"the middle link of a chain of two",
       "L.ini",
       {{"Quorvin.ini", "L.ini"}, {"L.ini", "Real.ini"}},
       "Real.ini",
       ""},
      {"the end of a chain of three through a folder not there yet, which the update makes",
       "Nueva\\Real.ini",
       {{"Quorvin.ini", "L1.ini"}, {"L1.ini", "L2.ini"}, {"L2.ini", "Nueva/Real.ini"}},
       "",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case starts from an empty suite folder, since links and settings of the case before
    // would change where a name leads. The mark of the replacing program is removed for the same
    // reason.
    fs::remove_all(suite_);
    fs::create_directories(suite_ + "/Instalables");
    fs::remove(Path("replaced"));
    if (!c.settings.empty())
      WriteBytes(SuiteNative(c.settings),
                 "[PCs]\r\nPC1=servidor\r\n[Programas verificados]\r\nVordane.exe=" + ours + "\r\n");
    for (const auto& [name, to] : c.links) {
      // Only the folder that holds the link itself is made, Datos in one case. Nueva is a folder
      // in a link's target, so it stays missing, and the update has to create it on the way.
      fs::create_directories(fs::path(SuiteNative(name)).parent_path());
      fs::create_symlink(to, SuiteNative(name));
    }
    if (!c.hardLink.empty()) fs::create_hard_link(SuiteNative(c.settings), SuiteNative(c.hardLink));
    // The settings stand before the program in the list. By the time the program's fingerprint is
    // compared, the server's version of the settings has had its chance to take effect.
    setup_.lists["Ostrevo"] = c.listed + "\r\nVordane.exe\r\n";
    setup_.files = {
        {c.listed,
         Offer("q", "[PCs]\r\nPC1=cliente\r\n[Programas verificados]\r\nVordane.exe=" + theirs + "\r\n")},
        {"Vordane.exe", Offer("v", program)}};
    Serve();
    ui::MessageScript boxes({ui::MsgResult::Ok, ui::MsgResult::Ok, ui::MsgResult::Ok});
    Run("Actualizar sistema por Internet");
    EXPECT_EQ(Ini(updates::kTrustedSection, "Vordane.exe"), c.settings.empty() ? "-" : ours);
    // The search covers every regular file below the suite folder and not just Quorvin.ini, so the
    // server's fingerprint cannot hide under another name. is_regular_file follows links to files,
    // while the iterator does not enter linked folders, so the link Enlace to "." makes no endless
    // loop.
    for (const auto& e : fs::recursive_directory_iterator(suite_)) {
      if (e.is_regular_file()) {
        EXPECT_EQ(ReadBytes(e.path().string()).find(theirs), std::string::npos) << e.path();
      }
    }
    if (!c.settings.empty()) {
      // The server's role, PC1=cliente, does arrive in the settings; only the fingerprints are
      // held back. With a hard link the update changes Copia.ini alone, and Quorvin.ini keeps its
      // old content with PC1=servidor.
      EXPECT_EQ(Ini("PCs", "PC1"), c.hardLink.empty() ? "cliente" : "servidor");
    }
    ExpectTheReplacerRefused(boxes, !c.settings.empty());
  }
}

// A program that is here keeps the mode its owner set and is up to date
// by its version, as any file: one left without run bits (the
// administrator's replacing program at 0644, the user's own at 0444,
// root's at 0644 that the user may not write) is neither fetched again
// nor made runnable, and no update lists it as failed, however often it
// runs; the replacing program left so is not started, and the user is
// told.  Only a newer copy that the user may not write is listed.
TEST_F(AgentActionsTest, AProgramThatIsHereKeepsTheModeItsOwnerSetAndIsUpToDateByItsVersion) {
  const bool root = ::geteuid() == 0;
  // The script is 17 bytes long and the newer one 18, so the two differ in size as well as in
  // content. The requests at the end of the test are checked for the version of this one.
  const std::string current = "#!/bin/sh\nexit 3\n";  // its version: 0.0.0.17
  const std::string newer = "#!/bin/sh\nexit 33\n";
  const std::string refused =
      W("No se ejecutará Vordane.exe: el fichero no tiene permiso de ejecución; se deja como está.");
  const struct {
    std::string why, name;
    mode_t mode;
    // With otherUser the update runs as a user who is not root. own then decides whether the
    // program belongs to that user or to root, which separates "may not write it" from "chose a
    // mode without run bits".
    bool otherUser;  // the update runs as another user; the program is root's unless `own`
    bool own;
    bool newerServed;
    std::vector<std::string> boxes;  // after the closing notice, before the end
  } cases[] = {
      {"the administrator's current replacing program at 0644",
       "Vordane.exe",
       0644,
       false,
       true,
       false,
       {refused}},
      {"the user's own current program at 0444", "Pellamar.exe", 0444, true, true, false, {}},
      {"root's current program at 0644", "Tessardo.exe", 0644, true, false, false, {}},
      {"root's program at 0644 with a newer copy on the server",
       "Tessardo.exe",
       0644,
       true,
       false,
       true,
       {"No pudieron actualizarse los siguientes ficheros:\r\n\r\nTessardo.exe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Changing a file's owner and running as another user both need root. Without it these cases
    // are skipped with a note in the output, and the first case is still tested.
    if (c.otherUser && !root) {
      std::cout << c.why << ": another user's update needs root to be run; not tried\n";
      continue;
    }
    fs::remove_all(suite_);
    fs::create_directories(suite_ + "/Instalables");
    const std::string program = SuiteNative(c.name);
    WriteBytes(program, current);
    ::chmod(program.c_str(), c.mode);
    // The fingerprint kept is that of the program itself, so in the replacing program's case the
    // missing run bits are the only reason left to refuse it.
    WriteBytes(SuiteNative("Quorvin.ini"),
               "[Programas verificados]\r\nVordane.exe=" + updates::Sha256OfFile(program) + "\r\n");
    if (c.otherUser) {
      // The other user may pass through the scratch folder to reach the suite but may not list it.
      // Everything in the suite is then given to that user, and only afterwards is the program
      // handed back to root where the case asks for it; the other way round the loop would undo
      // it.
      fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
      for (const auto& e : fs::recursive_directory_iterator(suite_))
        ASSERT_EQ(::chown(e.path().c_str(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
      ASSERT_EQ(::chown(suite_.c_str(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
      if (!c.own) {
        ASSERT_EQ(::chown(program.c_str(), 0, 0), 0);
      }
    }
    struct stat before {};
    ASSERT_EQ(::stat(program.c_str(), &before), 0);
    setup_.lists["Ostrevo"] = c.name + "\r\n";
    setup_.files = {{c.name, Offer("p", c.newerServed ? newer : current, "version")}};
    Serve();
    // Requests collect over the cases, so the checks below count from this point and not from
    // zero.
    const size_t asked = Requests().size();
    // The second run is what shows that nothing is repeated or repaired on the quiet: it must give
    // the same boxes and find the same mode, owner and file.
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      // The action runs in a child process, which may have another user's rights. What the child
      // changes in memory does not reach the test, so it returns the text of its boxes, while the
      // files it leaves are examined on disk.
      const std::optional<std::string> shown = testing_support::RunInChild(
          [&] {
            pump::SetEventPump({});
            ui::MessageScript boxes({ui::MsgResult::Ok, ui::MsgResult::Ok, ui::MsgResult::Ok});
            Run("Actualizar sistema por Internet");
            std::string all;
            // The long advice that starts with "Puede" is cut from the box of failed files. In the
            // other boxes find() gives npos and substr keeps the whole text. A bar closes each
            // text, so two boxes cannot be mistaken for one.
            for (const auto& b : boxes.shown()) all += b.text.substr(0, b.text.find("\r\n\r\nPuede")) + "|";
            return all;
          },
          {.asOtherUser = c.otherUser});
      ASSERT_TRUE(shown.has_value());
      std::string expected = kNotice + "|";
      for (const auto& b : c.boxes) expected += b + "|";
      EXPECT_EQ(*shown, expected + kDone + "|");
      struct stat now {};
      ASSERT_EQ(::stat(program.c_str(), &now), 0);
      // The mask 07777 drops the file type and leaves the permission bits with setuid, setgid and
      // sticky. The same inode number below shows that the file was not replaced by a new copy
      // with equal content.
      EXPECT_EQ(now.st_mode & 07777, c.mode);
      EXPECT_EQ(now.st_uid, before.st_uid);
      EXPECT_EQ(now.st_ino, before.st_ino);
      EXPECT_EQ(ReadBytes(program), current);
    }
    // Asked by its own version each time, never as a missing file.
    const auto r = Requests();
    // Two runs of two requests each, the list and then the program, make four. Counted from asked,
    // the program's requests are therefore at 1 and 3.
    ASSERT_EQ(r.size(), asked + 4);
    for (const size_t i : {asked + 1, asked + 3})
      EXPECT_NE(r[i].find("&version=0%2E0%2E0%2E17"), std::string::npos) << r[i];
    EXPECT_FALSE(fs::exists(Path("replaced")));
  }
}

TEST_F(AgentActionsTest, BackupAndRestoreRoundTripThroughZipAndUnzip) {
  const std::string travesol = "[Directorios]\r\nHistorico=C:\\Ostrevo\\Historico\\\r\n";
  const std::string quorvin = W("[Registracion]\r\nEmpresa=Grúas\r\n[PCs]\r\nPC1=servidor\r\n");
  // The literal has 11 bytes and the length given is 12, so its closing zero is part of the
  // content. The company list therefore also tests that a zero byte survives the upload, the
  // download and the unpacking.
  const std::string empresas = std::string("000\xF4GRUAS\xF4\xF5", 12);
  WriteBytes(SuiteNative("Travesol.ini"), travesol);
  WriteBytes(SuiteNative("Quorvin.ini"), quorvin);
  WriteBytes(SuiteNative("Empresas.dbs"), empresas);
  // A name with capital letters matches the patterns too and belongs to the backup. The text file
  // and everything in the subfolder do not, as the list of names further down shows.
  WriteBytes(SuiteNative("OTRO.INI"), "x");
  WriteBytes(SuiteNative("notas.txt"), "no va");
  fs::create_directories(SuiteNative("sub"));
  WriteBytes(SuiteNative("sub/Hondo.ini"), "no va");

  Run("Guardar configuración por Internet");
  EXPECT_EQ(Label(), "Backup correcto!.");
  const std::string archive = ReadBytes(setup_.uploaded);
  ASSERT_GE(archive.size(), 4u);
  EXPECT_EQ(archive.substr(0, 2), "PK");
  // The backup is also kept in the installation, and that copy must be the same, byte for byte, as
  // what the server received.
  EXPECT_EQ(ReadBytes(SuiteNative("Instalables/Configuracion.zip")), archive);
  EXPECT_NE(Requests().back().find("uploadconfiguration.cgi?empresa=Gr%FAas&pcname="), std::string::npos);

  // Exactly the settings and record files of the suite folder went.
  fs::create_directories(Path("check"));
  std::string message;
  std::vector<std::string> refused;
  // Unpacked with the pattern "*", so a file that should not have been archived would appear among
  // the names and not be filtered out here.
  ASSERT_TRUE(updates::ZipTool::Extract(ospath::SuiteForm(setup_.uploaded), ospath::SuiteForm(Path("check")),
                                        {"*"}, message, refused));
  EXPECT_TRUE(refused.empty());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Path("check"))) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Empresas.dbs", "OTRO.INI", "Quorvin.ini", "Travesol.ini"}));

  // Changed since, then restored from the server's copy.
  WriteBytes(SuiteNative("Travesol.ini"), "estropeado");
  fs::remove(SuiteNative("Empresas.dbs"));
  WriteBytes(SuiteNative("Quorvin.ini"), "[PCs]\r\nPC1=cliente\r\n");
  Adds& a = Adds::Shared();
  // Reading a value puts the old settings into the memory of the shared Adds. If the restore left
  // them there, the write near the end of the test would put the old settings back over the
  // restored file.
  a.INI_SetFileName(SuiteText("Quorvin.ini"));
  EXPECT_EQ(a.INI_GetString("PCs", "PC1", ""), "cliente");  // the old settings in memory
  setup_.config = ServedFile{setup_.uploaded, "ok"};
  Serve();
  Run("Recuperar configuración por Internet");
  EXPECT_EQ(Label(), "Instalacion finalizada!.");
  EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), travesol);
  EXPECT_EQ(ReadBytes(SuiteNative("Empresas.dbs")), empresas);
  EXPECT_EQ(ReadBytes(SuiteNative("notas.txt")), "no va");
  // A later write of the agent keeps the restored settings.
  a.INI_PutString("Chat", "PC1", "alias");
  // The restored settings must still be the beginning of the file, with the new section after
  // them. A write from old memory would start with PC1=cliente and without the company.
  const std::string now = ReadBytes(SuiteNative("Quorvin.ini"));
  EXPECT_EQ(now.rfind(quorvin, 0), 0u) << now;
  EXPECT_NE(now.find("[Chat]\r\nPC1=alias\r\n"), std::string::npos) << now;
  // The identity of the settings as they stood when the restore began.
  EXPECT_EQ(Requests().back().rfind("/ostrevo/downloadconfiguration.cgi?empresa=&pcname=", 0), 0u)
      << Requests().back();
  EXPECT_EQ(timers_, "stop;start;stop;start;");
}

// A settings file whose name the suite's text cannot spell goes into the
// backup all the same, under its own name.
TEST_F(AgentActionsTest, BackupTakesEveryFileByItsNameOnDisk) {
  WriteBytes(SuiteNative("Travesol.ini"), "[General]\r\n");
  // Cyrillic letters do not exist in Windows-1252. A backup that listed the files in the suite's
  // text and opened them by that spelling would miss this one.
  WriteBytes(SuiteNative("Иван.ini"), "[Иван]\r\n");
  WriteBytes(SuiteNative("Año.dbs"), "000");
  const std::string archive = Path("copia.zip");
  ASSERT_TRUE(updates::ZipTool::Add(ospath::SuiteForm(archive), ctx_.SuiteFolder, {"*.ini", "*.dbs"}));
  // The names are read from the archive's directory and not by unpacking it, so the bytes compared
  // are those stored in the archive, here the UTF-8 names as they are on disk.
  const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const auto directory = updates::ReadZipDirectory(fd, std::filesystem::file_size(archive));
  ::close(fd);
  ASSERT_TRUE(directory);
  std::vector<std::string> names;
  for (const auto& e : *directory) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Año.dbs", "Travesol.ini", "Иван.ini"}));
}

// The agent in a folder whose name Windows-1252 cannot spell (or that holds
// "\\"), beside a sibling spelled the same with settings of its own: the
// backup takes its own folder's files and keeps its copy there, and the
// restore puts them back there; the sibling stays byte for byte as it was.
TEST_F(AgentActionsTest, BackupAndRestoreWorkInTheAgentsOwnFolderOnly) {
  int n = 0;
  for (const auto& p : testing_support::SiblingFolderTable()) {
    SCOPED_TRACE(p.mine);
    // A numbered folder for each pair keeps the pairs apart, since both folders of a pair are made
    // with full content of their own.
    const fs::path box = fs::path(Path("odd")) / std::to_string(++n);
    fs::create_directories(box / p.mine / "Instalables");
    fs::create_directories(box / p.sibling / "Instalables");
    WriteBytes((box / p.sibling / "Travesol.ini").string(), "[Directorios]\r\nHistorico=del vecino\r\n");
    WriteBytes((box / p.sibling / "Empresas.dbs").string(), "vecino");
    WriteBytes((box / p.sibling / "Instalables/Configuracion.zip").string(), "copia del vecino");
    // A picture of the sibling's whole tree before the agent does anything. It is compared after
    // both backup and restore, so a file written, added or removed there at either step is
    // noticed.
    const std::string sibling = testing_support::FolderTree(box / p.SiblingRoot());
    // The native path and the suite's spelling of it must change together: the test's helpers work
    // with the first, the agent with the second. A mismatch would have the test look in one folder
    // while the agent works in another.
    suite_ = (box / p.mine).string();
    ctx_.SuiteFolder = ospath::SuiteForm(suite_);
    const std::string travesol = "[Directorios]\r\nHistorico=mio\r\n";
    WriteBytes(SuiteNative("Travesol.ini"), travesol);
    WriteBytes(SuiteNative("Empresas.dbs"), "mio");

    Run("Guardar configuración por Internet");
    EXPECT_EQ(Label(), "Backup correcto!.");
    const std::string archive = ReadBytes(setup_.uploaded);
    EXPECT_EQ(ReadBytes(SuiteNative("Instalables/Configuracion.zip")), archive);
    EXPECT_NE(archive.find("Travesol.ini"), std::string::npos);

    // One file is spoiled and one removed, so the restore has to both overwrite and create in the
    // agent's own folder.
    WriteBytes(SuiteNative("Travesol.ini"), "estropeado");
    fs::remove(SuiteNative("Empresas.dbs"));
    setup_.config = ServedFile{setup_.uploaded, "ok"};
    Serve();
    Run("Recuperar configuración por Internet");
    EXPECT_EQ(Label(), "Instalacion finalizada!.");
    EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), travesol);
    EXPECT_EQ(ReadBytes(SuiteNative("Empresas.dbs")), "mio");
    EXPECT_EQ(testing_support::FolderTree(box / p.SiblingRoot()), sibling);
    // The next pair begins with a backup, so the server goes back to having no saved configuration
    // of this pair.
    setup_.config.reset();
    Serve();
  }
}

TEST_F(AgentActionsTest, FailedUploadSaysSo) {
  WriteBytes(SuiteNative("Travesol.ini"), "[General]\r\n");
  // The server answers the upload with an error text instead of refusing the connection. The
  // backup counts as failed because of what the answer says.
  setup_.upload = "R:ERROR";
  Serve();
  ui::MessageScript boxes({ui::MsgResult::Ok});
  Run("Guardar configuración por Internet");
  ExpectFailedBackup(boxes);
}

TEST_F(AgentActionsTest, BackupThatCouldNotBeMadeIsNeverSent) {
  // Nothing to archive: the server's last good backup must not be replaced
  // by an empty one.
  WriteBytes(SuiteNative("notas.txt"), "no va");
  // This file stands for the backup the server already holds. Both it and the requests are checked
  // below: no upload may even be attempted when there was nothing to archive.
  WriteBytes(setup_.uploaded, "copia buena");
  ui::MessageScript boxes({ui::MsgResult::Ok});
  Run("Guardar configuración por Internet");
  ExpectFailedBackup(boxes);
  for (const auto& r : Requests()) EXPECT_EQ(r.find("uploadconfiguration.cgi"), std::string::npos) << r;
  EXPECT_EQ(ReadBytes(setup_.uploaded), "copia buena");
}

TEST_F(AgentActionsTest, ArchiveWithANameOutsideTheFolderRestoresNothing) {
  WriteBytes(SuiteNative("Travesol.ini"), "mio");
  // The acceptable member comes first, so the test also shows that the bad name is found before
  // anything is written: Travesol.ini keeps its content although it could have been restored.
  MakeZip(Path("malo.zip"), {{"Travesol.ini", "suyo"}, {"../fuera.ini", "x"}});
  setup_.config = ServedFile{Path("malo.zip"), "ok"};
  Serve();
  ui::MessageScript boxes({ui::MsgResult::Ok});
  Run("Recuperar configuración por Internet");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(boxes.shown()[0].text.find("../fuera.ini"), std::string::npos);
  EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), "mio");
  EXPECT_FALSE(fs::exists(Path("fuera.ini")));
  EXPECT_EQ(Label(), kRestoreFailed);
}

TEST_F(AgentActionsTest, RestoreWhoseDownloadFailedSaysWhatFailedAndRestoresNothing) {
  WriteBytes(SuiteNative("Travesol.ini"), "mio");
  MakeZip(Path("bueno.zip"), {{"Travesol.ini", "suyo"}});
  // Each case ends in a different failure of the download, and said is how the message has to go
  // on after the server's address. The last text stops before the number of bytes received.
  struct Case {
    std::string why, mode;
    bool dead;
    std::string said;
  } cases[] = {
      {"nothing listens", "ok", true, updates::NoAnswerText()},
      {"no saved configuration", "404", false, W("el servidor respondió HTTP 404 Not Found")},
      {"the server fails", "503", false, W("el servidor respondió HTTP 503 Service Unavailable")},
      {"the archive is cut short", "short", false, W("la descarga se cortó tras ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // What an earlier restore left is never taken for this one's archive.
    fs::copy_file(Path("bueno.zip"), SuiteNative("Instalables/temp.zip"),
                  fs::copy_options::overwrite_existing);
    // Changed for each case, because both the address that is asked and the one expected in the
    // message come from server_.
    server_ = "127.0.0.1:" + std::to_string(c.dead ? DeadPort() : peer_->port());
    setup_.config = ServedFile{Path("bueno.zip"), c.mode};
    Serve();
    ui::MessageScript boxes({ui::MsgResult::Ok});
    Run("Recuperar configuración por Internet");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Critical);
    const std::string& text = boxes.shown()[0].text;
    EXPECT_EQ(text.rfind(W("No pudo descargarse la configuración guardada del servidor de actualizaciones ") +
                             server_ + ":\r\n" + c.said,
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(W("No se ha restaurado nada.")), std::string::npos) << text;
    // The message about an archive that is not valid must not appear here. The cause is the
    // download, and a part of an archive must not be judged as if it were the whole.
    EXPECT_EQ(text.find(W("válido")), std::string::npos) << text;
    EXPECT_EQ(Label(), kRestoreFailed);
    EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), "mio");
    EXPECT_EQ(timers_, "stop;start;");
    timers_.clear();
  }
}

TEST_F(AgentActionsTest, RestoreWritesOnlyTheSettingsFilesAtTheTopAsOrdinaryFiles) {
  WriteBytes(SuiteNative("Travesol.ini"), "mio");
  WriteBytes(SuiteNative("notas.txt"), "mias");
  // These are the file types of a Unix mode, combined below with permissions: file | 0755 is
  // 0100755. The entry [a]*.ini has characters that unzip reads as a pattern and must be taken by
  // its exact name; it also carries the setuid bit, which must not reach the disk.
  const unsigned file = 0100000, dir = 0040000, link = 0120000;
  MakeZip(Path("mixto.zip"), {{"Travesol.ini", "suyo", file | 0755},
                              {"OstrevoExchange", "#!/bin/sh\ntouch hecho\n", file | 0755},
                              {"Empresas.DBS",
                               "000\xF4"
                               "GRUAS",
                               0},
                              {"sub/", "", dir | 0755},
                              {"sub/Hondo.ini", "x", file | 0644},
                              {"notas.txt", "suyas", file | 0644},
                              {"OstrevoExchange.exe", "MZ", file | 0644},
                              {"enlace.ini", "/etc/passwd", link | 0777},
                              {"[a]*.ini", "raro", file | 04755}});
  setup_.config = ServedFile{Path("mixto.zip"), "ok"};
  Serve();
  ui::MessageScript boxes({ui::MsgResult::Ok});
  Run("Recuperar configuración por Internet");
  EXPECT_EQ(Label(), "Instalacion finalizada!.");

  struct stat st {};
  // The three restored files came with different modes, one with run bits and one with setuid, and
  // all must end as 0644. lstat is used so that a link in the place of a file would be seen as a
  // link.
  for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
           {"Travesol.ini", "suyo"}, {"Empresas.DBS", "000\xF4GRUAS"}, {"[a]*.ini", "raro"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadBytes(SuiteNative(name)), content);
    ASSERT_EQ(::lstat(SuiteNative(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0644u);
  }
  // symlink_status looks at the name itself and does not follow it, so a link left behind would be
  // found even if its target did not exist.
  for (const char* absent : {"OstrevoExchange", "OstrevoExchange.exe", "sub", "enlace.ini"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(SuiteNative(absent)))) << absent;
  EXPECT_EQ(ReadBytes(SuiteNative("notas.txt")), "mias");
  // Nothing of the archive is left beside the suite's files.
  for (const auto& e : fs::directory_iterator(suite_))
    EXPECT_EQ(e.path().filename().string().find(".restaurar"), std::string::npos);

  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Warning);
  // The refused names are listed in the order of the archive, the folder entry included. This is a
  // warning and not an error, because the other files were restored.
  EXPECT_EQ(boxes.shown()[0].text,
            W("Solo se restauran los ficheros de configuración (*.ini y *.dbs) que están en la raíz del "
              "archivo; no se ha restaurado:\r\n\r\n") +
                "OstrevoExchange\r\nsub/\r\nsub/Hondo.ini\r\nnotas.txt\r\nOstrevoExchange.exe\r\n"
                "enlace.ini\r\n");
}

TEST_F(AgentActionsTest, RestoreRefusesAMemberThatUnpacksBeyondTheBound) {
  WriteBytes(SuiteNative("Travesol.ini"), "mio");
  WriteBytes(SuiteNative("Empresas.dbs"), "mias");
  // A small archive whose company list unpacks to a byte more than any
  // restore may write.
  MakeZeroZip(Path("bomba.zip"), {{"Travesol.ini", 10},
                                  {"Empresas.dbs", static_cast<long long>(updates::kRestoreLimitBytes) + 1}});
  // The archive on disk stays below 1 MB while one member unpacks to a byte above the limit of 64
  // MB. The size of the download alone would therefore not reveal it.
  ASSERT_LT(fs::file_size(Path("bomba.zip")), 1u << 20);
  setup_.config = ServedFile{Path("bomba.zip"), "ok"};
  Serve();
  ui::MessageScript boxes({ui::MsgResult::Ok});
  Run("Recuperar configuración por Internet");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Critical);
  EXPECT_EQ(boxes.shown()[0].text,
            W("El fichero Empresas.dbs del archivo temp.zip ocupa más de 64 MB descomprimido, más que "
              "cualquier fichero de configuración. No se ha restaurado nada."));
  EXPECT_EQ(Label(), kRestoreFailed);
  // Both files keep their content, including the small one that was within the limit and comes
  // first in the archive: a restore takes place whole or not at all.
  EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), "mio");
  EXPECT_EQ(ReadBytes(SuiteNative("Empresas.dbs")), "mias");
  for (const auto& e : fs::directory_iterator(suite_))
    EXPECT_EQ(e.path().filename().string().find(".restaurar"), std::string::npos);
}

TEST_F(AgentActionsTest, AnArchiveThatRestoresNothingSaysWhyAndThatNothingWasRestored) {
  const unsigned file = 0100000, dir = 0040000, link = 0120000;
  const std::string noConfiguration =
      "El archivo temp.zip no contiene ningún fichero de configuración (*.ini o *.dbs) en su raíz.";
  const std::string twice =
      "El archivo temp.zip contiene más de una vez el fichero Travesol.ini: no se sabe "
      "cuál restaurar.";
  MakeZip(Path("entero.zip"), {{"Travesol.ini", "suyo"}, {"Empresas.dbs", std::string(3000, 'e')}});
  // Cutting 30 bytes removes the end record, which is 22 bytes long without a comment, and the
  // last 8 bytes of the central directory. The member's data is still whole, so the refusal comes
  // from the missing directory.
  const std::string whole = ReadBytes(Path("entero.zip"));
  struct Case {
    std::string why;
    // Each case writes its own archive to the path it is given. The lambdas that use the local
    // mode bits or the whole archive capture them by reference, which works because they are
    // called within this test.
    std::function<void(const std::string&)> make;
    std::string message;
  } cases[] = {
      {"only notes",
       [](const std::string& p) {
         MakeZip(p, {{"notas.txt", "solo notas"}});
       },
       noConfiguration},
      {"only a link and a folder",
       [&](const std::string& p) {
         MakeZip(p, {{"enlace.ini", "/etc/passwd", link | 0777},
                     {"sub/", "", dir | 0755},
                     {"sub/Hondo.ini", "x", file | 0644}});
       },
       noConfiguration},
      {"a name twice",
       [](const std::string& p) {
         MakeZip(p, {{"Travesol.ini", "uno"}, {"Travesol.ini", "dos"}});
       },
       twice},
      {"a link and a file of one name",
       [&](const std::string& p) {
         MakeZip(p, {{"Travesol.ini", "/etc/passwd", link | 0777}, {"Travesol.ini", "suyo", file | 0644}});
       },
       twice},
      {"one name in two spellings",
       [](const std::string& p) {
         // The two spellings are different names in the archive and on a Linux disk, but the
         // restore replaces files without regard to letter case, so both would end in the same
         // file. Picking one silently would lose the other.
         MakeZip(p, {{"Travesol.ini", "uno"}, {"TRAVESOL.INI", "dos"}});
       },
       "El archivo temp.zip contiene los ficheros Travesol.ini y TRAVESOL.INI, que irían a parar al mismo "
       "fichero: no se sabe cuál restaurar."},
      {"a name with a control character",
       [](const std::string& p) {
         MakeZip(p, {{"Travesol.ini", "suyo"}, {"Conf\x01.ini", "x"}});
       },
       "El archivo temp.zip contiene el nombre \"Conf<01>.ini\", que lleva un carácter de control, y ningún "
       "fichero puede llamarse así."},
      {"a member sealed with a password",
       [](const std::string& p) { MakeSealedZip(p, "Travesol.ini", "suyo"); },
       "El fichero Travesol.ini del archivo temp.zip está protegido con contraseña y no puede restaurarse."},
      {"an empty archive", [](const std::string& p) { MakeZip(p, {}); }, "El archivo temp.zip está vacío."},
      {"more files than any configuration holds",
       [](const std::string& p) { MakeManyZip(p, static_cast<int>(updates::kRestoreLimitFiles) + 1); },
       "El archivo temp.zip contiene más de 10000 ficheros, más que cualquier configuración."},
      {"an archive cut short",
       [&](const std::string& p) { WriteBytes(p, whole.substr(0, whole.size() - 30)); },
       "No pudo leerse el archivo temp.zip: no es un archivo zip válido o está incompleto."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    WriteBytes(SuiteNative("Travesol.ini"), "mio");
    // Removed for each case because zip, which makes the sealed archive, adds to an archive that
    // it finds and would mix the case before into this one.
    fs::remove(Path("servido.zip"));
    c.make(Path("servido.zip"));
    // If python3 or zip could not make the archive, the test stops here with a clear reason and
    // does not go on to blame the restore for its message.
    ASSERT_TRUE(fs::exists(Path("servido.zip")));
    setup_.config = ServedFile{Path("servido.zip"), "ok"};
    Serve();
    ui::MessageScript boxes({ui::MsgResult::Ok});
    Run("Recuperar configuración por Internet");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Critical);
    EXPECT_EQ(boxes.shown()[0].text, W((c.message + " No se ha restaurado nada.").c_str()));
    EXPECT_EQ(Label(), kRestoreFailed);
    EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), "mio");
    // The names cover what the cases would leave behind if a part of an archive had been unpacked.
    // The loop after it looks for the working folder, whose name begins with ".restaurar".
    for (const char* absent :
         {"notas.txt", "enlace.ini", "sub", "TRAVESOL.INI", "Empresas.dbs", "f00000.ini"})
      EXPECT_FALSE(fs::exists(fs::symlink_status(SuiteNative(absent)))) << absent;
    for (const auto& e : fs::directory_iterator(suite_))
      EXPECT_EQ(e.path().filename().string().find(".restaurar"), std::string::npos);
  }
}

// The restore's unpacking on its own, with a bound of 1 MB in place of the
// real one.
class ZipToolExtractTest : public TempDirTest {};

TEST_F(ZipToolExtractTest, TheBoundHoldsOnWhatIsUnpackedWhateverTheArchiveDeclares) {
  // The bound is 1048576 bytes. The cases lie close around it: one file with a byte more, sizes
  // that are declared too small, and three files whose sum is exactly the bound.
  const std::uint64_t limit = 1 << 20;
  const long long mb = 1 << 20;
  struct Case {
    // In the third case a, b and c unpack to 512 KB each, 1.5 MB together, while c declares a
    // single byte. In the last one 524288 + 262144 + 262144 gives 1048576, which is still allowed:
    // the bound itself counts as within.
    std::string why;
    std::vector<ZeroMember> members;
    std::string message;  // "" when restored
  } cases[] = {
      {"a member a byte over",
       {{"Travesol.ini", 10}, {"Empresas.dbs", mb + 1}},
       "El fichero Empresas.dbs del archivo a.zip ocupa más de 1 MB descomprimido, más que cualquier "
       "fichero de configuración. No se ha restaurado nada."},
      {"a member that says it holds 10 bytes",
       {{"Travesol.ini", 10}, {"Empresas.dbs", 4 * mb, 10}},
       "El fichero Empresas.dbs del archivo a.zip ocupa más de 1 MB descomprimido, más que cualquier "
       "fichero de configuración. No se ha restaurado nada."},
      {"members each within it, all together over it",
       {{"a.ini", mb / 2}, {"b.ini", mb / 2}, {"c.dbs", mb / 2, 1}},
       "Los ficheros del archivo a.zip ocupan más de 1 MB descomprimidos, más que cualquier configuración. "
       "No se ha restaurado nada."},
      {"all together exactly at it", {{"a.ini", mb / 2}, {"b.ini", mb / 4}, {"c.dbs", mb / 4}}, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string suite = Path("suite" + std::to_string(++n));
    fs::create_directories(suite);
    // Every file is there beforehand with five bytes, "antes". After a refusal each must still
    // have the size 5, and after a restore the size of its member.
    for (const auto& m : c.members) WriteBytes(suite + "/" + m.name, "antes");
    MakeZeroZip(Path("a.zip"), c.members);
    std::string message;
    std::vector<std::string> refused;
    const bool restored =
        updates::ZipTool::Extract(ospath::SuiteForm(Path("a.zip")), ospath::SuiteForm(suite),
                                  {"*.ini", "*.dbs"}, message, refused, 120, limit);
    EXPECT_EQ(restored, c.message.empty());
    EXPECT_EQ(message, W(c.message.c_str()));
    for (const auto& m : c.members)
      EXPECT_EQ(fs::file_size(suite + "/" + m.name),
                c.message.empty() ? static_cast<std::uintmax_t>(m.size) : 5u)
          << m.name;
    size_t left = 0;
    // Counts the names that begin with a dot, as the restore's working folder does. None may be
    // left, whether the restore succeeded or not.
    for (const auto& e : fs::directory_iterator(suite)) left += e.path().filename().string()[0] == '.';
    EXPECT_EQ(left, 0u);
  }
}

TEST_F(ZipToolExtractTest, ArchivesWithACommentOrAZip64EndAreRead) {
  // A reader looks for the end record from the back of the file and here meets the signature
  // inside the comment first. Taking that match would lead to nonsense, so the archive counts as
  // read only if the real record before it is found.
  MakeZip(Path("comentario.zip"), {{"Travesol.ini", "suyo"}});
  // A comment that holds the end record's signature itself, and the zip64
  // end records that large archives carry (the 32-bit record's counts left
  // at the mark that sends a reader to them).
  Python(
      "import struct,sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1],'a')\nz.comment=b'copia PK\\x05\\x06 del lunes'\nz.close()\n"
      "zipfile.ZIP_FILECOUNT_LIMIT=0\n"
      "z=zipfile.ZipFile(sys.argv[2],'w')\nz.writestr('Travesol.ini','suyo')\nz.close()\n"
      "d=bytearray(open(sys.argv[2],'rb').read())\np=d.rfind(b'PK\\x05\\x06')\n"
      "struct.pack_into('<HHII',d,p+8,0xFFFF,0xFFFF,0xFFFFFFFF,0xFFFFFFFF)\n"
      "open(sys.argv[2],'wb').write(d)\n",
      {Path("comentario.zip"), Path("zip64.zip")});
  for (const char* name : {"comentario.zip", "zip64.zip"}) {
    SCOPED_TRACE(name);
    const std::string suite = Path(std::string("suite-") + name);
    fs::create_directories(suite);
    WriteBytes(suite + "/Travesol.ini", "mio");
    std::string message;
    std::vector<std::string> refused;
    EXPECT_TRUE(updates::ZipTool::Extract(ospath::SuiteForm(Path(name)), ospath::SuiteForm(suite),
                                          {"*.ini", "*.dbs"}, message, refused))
        << message;
    EXPECT_EQ(ReadBytes(suite + "/Travesol.ini"), "suyo");
  }
}

TEST_F(ZipToolExtractTest, AFileThatCannotTakeItsPlacePutsBackTheOnesAlreadyPlaced) {
  const std::string suite = Path("suite");
  fs::create_directories(suite + "/Empresas.dbs");  // a folder in the way
  WriteBytes(suite + "/Travesol.ini", "mio");
  // The first two members can be placed and stand for the two ways to undo: Travesol.ini replaces
  // a file that has to come back, and Nuevo.ini is new and has to disappear again. The folder
  // called Empresas.dbs makes the third one fail.
  MakeZip(Path("a.zip"), {{"Travesol.ini", "suyo"}, {"Nuevo.ini", "nuevo"}, {"Empresas.dbs", "000"}});
  std::string message;
  std::vector<std::string> refused;
  EXPECT_FALSE(updates::ZipTool::Extract(ospath::SuiteForm(Path("a.zip")), ospath::SuiteForm(suite),
                                         {"*.ini", "*.dbs"}, message, refused));
  EXPECT_EQ(message, W("El fichero Empresas.dbs del archivo a.zip no pudo ponerse en la carpeta del sistema. "
                       "No se ha restaurado nada."));
  EXPECT_EQ(ReadBytes(suite + "/Travesol.ini"), "mio");
  EXPECT_FALSE(fs::exists(suite + "/Nuevo.ini"));
  EXPECT_TRUE(fs::is_directory(suite + "/Empresas.dbs"));
  size_t entries = 0;
  // The condition is true for each entry, so this simply counts them. Two means that only
  // Travesol.ini and the folder are there, with no working folder left.
  for (const auto& e : fs::directory_iterator(suite)) entries += !e.path().empty();
  EXPECT_EQ(entries, 2u);
}

TEST_F(ZipToolExtractTest, ManySmallFilesAreRestoredWithoutFreezingTheWindow) {
  const int count = static_cast<int>(updates::kRestoreLimitFiles);  // as many as a restore takes
  const std::string suite = Path("suite");
  fs::create_directories(suite);
  // Names already there in another spelling are the ones replaced.
  WriteBytes(suite + "/F00007.INI", "antes");
  WriteBytes(suite + "/f09999.INI", "antes");
  MakeManyZip(Path("muchos.zip"), count);
  // The window's events go on while the files are unpacked and placed.
  int ticks = 0;
  // With an interval of 0 the timer fires whenever the event loop runs. If the extraction did not
  // let events through, ticks would stay at 0 until the end.
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  std::string message;
  std::vector<std::string> refused;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(updates::ZipTool::Extract(ospath::SuiteForm(Path("muchos.zip")), ospath::SuiteForm(suite),
                                        {"*.ini", "*.dbs"}, message, refused))
      << message;
  // A hang guard only: the names were resolved by listing the folder for
  // each one, minutes for a few thousand files.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  timer.stop();
  EXPECT_GT(ticks, 0);
  EXPECT_TRUE(refused.empty());
  // The member f00007.ini went into the file that already had the name in capitals. That file
  // keeps its spelling on disk and takes the new content.
  EXPECT_EQ(ReadBytes(suite + "/F00007.INI"), "[S]\r\nk=7\r\n");
  EXPECT_EQ(ReadBytes(suite + "/f09999.INI"), "[S]\r\nk=9999\r\n");
  EXPECT_EQ(ReadBytes(suite + "/f04321.ini"), "[S]\r\nk=4321\r\n");
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(suite)) files += e.is_regular_file();
  // Exactly as many files as members: had a second spelling been created beside one of the two
  // existing files, the count would be higher.
  EXPECT_EQ(files, static_cast<size_t>(count));
}

TEST_F(ZipToolExtractTest, ANameStoredByADosToolIsReadInItsCodePageWhateverTheLocale) {
  // "Configuración.ini" and "Año.dbs" in code page 437 (ó is A2, ñ is A4).
  MakeDosZip(Path("dos.zip"),
             {{"Configuraci\xA2n.ini", "[S]\r\nk=1\r\n"}, {"A\xA4o.dbs", "000"}, {"Travesol.ini", "suyo"}});
  // The value is copied at once, because the pointer from getenv may no longer hold it after
  // setenv. The pointer itself is later used only to tell whether the variable was set at all.
  const char* const saved = std::getenv("LANG");
  const std::string before = saved ? saved : "";
  for (const char* lang : {"", "C.UTF-8", "es_ES.UTF-8"}) {
    SCOPED_TRACE(std::string("LANG=") + lang);
    if (*lang)
      ::setenv("LANG", lang, 1);
    else
      ::unsetenv("LANG");
    // With the empty language the folder is simply "suite". It stays in place after the loop and
    // serves as the target of the archives further down.
    const std::string suite = Path(std::string("suite") + lang);
    fs::create_directories(suite);
    // The one already there, in capitals, is the one replaced.
    WriteBytes(suite + "/" + win1252::ToUtf8(W("CONFIGURACIÓN.INI")), "antes");
    std::string message;
    std::vector<std::string> refused;
    EXPECT_TRUE(updates::ZipTool::Extract(ospath::SuiteForm(Path("dos.zip")), ospath::SuiteForm(suite),
                                          {"*.ini", "*.dbs"}, message, refused))
        << message;
    EXPECT_TRUE(refused.empty());
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(suite)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // One file with the accented name and not two: the code page's A2 was read as ó and matched
    // with the capital Ó on disk. The names are compared as UTF-8, the form they have in the
    // folder.
    EXPECT_EQ(names, (std::vector<std::string>{"Año.dbs", "CONFIGURACIÓN.INI", "Travesol.ini"}));
    EXPECT_EQ(ReadBytes(suite + "/" + win1252::ToUtf8(W("CONFIGURACIÓN.INI"))), "[S]\r\nk=1\r\n");
    EXPECT_EQ(ReadBytes(suite + "/Año.dbs"), "000");
  }
  if (saved)
    ::setenv("LANG", before.c_str(), 1);
  else
    ::unsetenv("LANG");

  // Refused, its name read the same way.
  struct Case {
    std::string why;
    std::vector<std::pair<std::string, std::string>> members;
    std::string message;
  } cases[] = {
      {"a name outside the folder",
       {{"..\\Configuraci\xA2n.ini", "x"}},
       "El archivo refusado.zip contiene el nombre \"..\\Configuración.ini\", que quedaría fuera de la "
       "carpeta "
       "del sistema."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove(Path("refusado.zip"));
    // The name uses a backslash as DOS tools do. It has to count as a separator, since otherwise
    // "..\\" would look like an ordinary part of a file name and not like a way out of the folder.
    MakeDosZip(Path("refusado.zip"), c.members);
    std::string message;
    std::vector<std::string> refused;
    EXPECT_FALSE(updates::ZipTool::Extract(ospath::SuiteForm(Path("refusado.zip")),
                                           ospath::SuiteForm(Path("suite")), {"*.ini"}, message, refused));
    EXPECT_EQ(message, W(c.message + " No se ha restaurado nada."));
    EXPECT_FALSE(fs::exists(Path("suite/A+.ini")));
  }

  // Two corners (C0, C1) that Windows-1252 lacks, both "A?.ini" in the
  // suite's text: each is a file of its own, under its own name.
  fs::remove(Path("refusado.zip"));
  MakeDosZip(Path("refusado.zip"), {{"A\xC0.ini", "x"}, {"A\xC1.ini", "y"}});
  // Here the archive is accepted. The two names must not be taken for one file just because they
  // look alike in the suite's text, so each content is checked under its own name.
  std::string message;
  std::vector<std::string> refused;
  EXPECT_TRUE(updates::ZipTool::Extract(ospath::SuiteForm(Path("refusado.zip")),
                                        ospath::SuiteForm(Path("suite")), {"*.ini"}, message, refused))
      << message;
  EXPECT_EQ(ReadBytes(Path("suite/A└.ini")), "x");
  EXPECT_EQ(ReadBytes(Path("suite/A┴.ini")), "y");
  EXPECT_FALSE(fs::exists(Path("suite/A?.ini")));
}

// What the suite's Quorvin.ini reads after a restore keeps this
// installation's fingerprints, whatever name of the archive lands on it:
// its own, in any letter case, the file that its link leads to, or any
// link of a chain of them (relative or absolute, through a linked folder,
// out of the folder and back, to a file not there yet, a name of
// Windows-1252 bytes), or another name of that file.  The update that
// follows, against the server, places the server's replacing program and
// never starts it: only the archive's fingerprints would vouch for it.
TEST_F(AgentActionsTest, RestoredSettingsKeepThisInstallationsFingerprints) {
  const std::string program = "#!/bin/sh\ntouch '" + Path("replaced") + "'\n";
  WriteBytes(Path("vordane-del-servidor"), program);
  const std::string theirs = updates::Sha256OfFile(Path("vordane-del-servidor"));
  const std::string ours(64, 'a');
  // Four texts are compared in this test. archived has its fingerprints before the roles, while
  // restored has the archive's roles first and this installation's fingerprints after them: the
  // foreign section is taken out and the own one is written at the end.
  const std::string mine = "[PCs]\r\nPC1=servidor\r\n[Programas verificados]\r\nVordane.exe=" + ours + "\r\n";
  const std::string archived =
      "[Programas verificados]\r\nVordane.exe=" + theirs + "\r\n[PCs]\r\nPC1=cliente\r\n";
  const std::string restored =
      "[PCs]\r\nPC1=cliente\r\n[Programas verificados]\r\nVordane.exe=" + ours + "\r\n";
  // Used when the installation had no settings before. There is no fingerprint of its own to put
  // in, and the archive's section is still left out, so only the roles remain.
  const std::string none = "[PCs]\r\nPC1=cliente\r\n";
  // "{suite}" and "{otra}" in a link stand for those folders' absolute paths.
  const std::string suiteAt = fs::absolute(suite_).string(), otraAt = fs::absolute(Path("otra")).string();
  const struct {
    std::string why;
    std::vector<std::string> members;
    std::string settings;  // where this installation's settings lie, below the suite folder ("": none)
    std::vector<std::pair<std::string, std::string>> links;  // below the suite folder -> what each holds
    std::string pc1;                                         // what Quorvin.ini then reads of the role
    // Empty in the cases that have no second name. It stands last and has a default, so just the
    // one case that needs it has to give it.
    std::string hardLink = "";                               // another name of the settings' file
  } cases[] = {
      {"its own name", {"Quorvin.ini"}, "Quorvin.ini", {}, "cliente"},
      {"in capitals", {"QUORVIN.INI"}, "Quorvin.ini", {}, "cliente"},
      {"the file its link leads to",
       {"Ajustes.ini"},
       "Ajustes.ini",
       {{"Quorvin.ini", "Ajustes.ini"}},
       "cliente"},
      {"its own name, a link to a file elsewhere",
       {"Quorvin.ini"},
       "../otra/real.ini",
       {{"Quorvin.ini", "../otra/real.ini"}},
       "cliente"},
      {"the middle of a chain of two links",
       {"L.ini"},
       "Real.ini",
       {{"Quorvin.ini", "L.ini"}, {"L.ini", "Real.ini"}},
       "cliente"},
      {"the second of a chain of three links",
       {"L2.ini"},
       "Real.ini",
       {{"Quorvin.ini", "L1.ini"}, {"L1.ini", "L2.ini"}, {"L2.ini", "Real.ini"}},
       "cliente"},
      {"the first of a chain of three links",
       {"L1.ini"},
       "Real.ini",
       {{"Quorvin.ini", "L1.ini"}, {"L1.ini", "L2.ini"}, {"L2.ini", "Real.ini"}},
       "cliente"},
      {"a link reached through a linked folder",
       {"L.ini"},
       "Real.ini",
       {{"Enlace", "."}, {"Quorvin.ini", "Enlace/L.ini"}, {"L.ini", "Enlace/Real.ini"}},
       "cliente"},
      {"absolute links, out of the folder and back",
       {"M.ini"},
       "Real.ini",
       {{"Quorvin.ini", "{otra}/L.ini"}, {"../otra/L.ini", "{suite}/M.ini"}, {"M.ini", "Real.ini"}},
       "cliente"},
      {"a chain that leads to a file not there yet",
       {"Falta.ini"},
       "",
       {{"Quorvin.ini", "L.ini"}, {"L.ini", "Falta.ini"}},
       "cliente"},
      {"the link to a file not there yet",
       {"L.ini"},
       "",
       {{"Quorvin.ini", "L.ini"}, {"L.ini", "Falta.ini"}},
       "cliente"},
      {"a link named in Windows-1252 bytes, restored under its UTF-8 spelling",
       {"Baño.ini"},
       "Real.ini",
       {{"Quorvin.ini", "Ba\xF1o.ini"}, {"Ba\xF1o.ini", "Real.ini"}},
       "cliente"},
      {"both the link and the file it leads to",
       {"L.ini", "Real.ini"},
       "Real.ini",
       {{"Quorvin.ini", "L.ini"}, {"L.ini", "Real.ini"}},
       "cliente"},
      {"another hard link of the file", {"Copia.ini"}, "Quorvin.ini", {}, "servidor", "Copia.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(suite_);
    fs::remove_all(Path("otra"));
    fs::remove(Path("replaced"));
    fs::create_directories(suite_ + "/Instalables");
    fs::create_directories(Path("otra"));
    if (!c.settings.empty()) WriteBytes(SuiteNative(c.settings), mine);
    // The pair is copied and not bound by reference, because the placeholders are replaced inside
    // it and the table is constant. "{otra}/L.ini" becomes the absolute path of that folder
    // followed by /L.ini.
    for (auto [name, to] : c.links) {
      for (const auto& [mark, at] : {std::pair{"{suite}", suiteAt}, std::pair{"{otra}", otraAt}})
        if (const size_t i = to.find(mark); i != std::string::npos)
          to.replace(i, std::string(mark).size(), at);
      fs::create_symlink(to, SuiteNative(name));
    }
    if (!c.hardLink.empty()) fs::create_hard_link(SuiteNative(c.settings), SuiteNative(c.hardLink));
    std::vector<ZipMember> members;
    // All members of a case hold the same text with the foreign fingerprint, so it does not matter
    // which of them ends up as the settings: each one has to be cleaned of it.
    for (const auto& m : c.members) members.push_back({m, archived});
    fs::remove(Path("ajeno.zip"));
    MakeZip(Path("ajeno.zip"), members);
    setup_.config = ServedFile{Path("ajeno.zip"), "ok"};
    setup_.lists["Ostrevo"] = "Vordane.exe\r\n";
    setup_.files = {{"Vordane.exe", Offer("v", program)}};
    Serve();
    {
      // The block ends this script before the next one begins further down. No answers are given,
      // because a restore that takes all its files shows no box.
      ui::MessageScript boxes;
      Run("Recuperar configuración por Internet");
      EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    }
    EXPECT_EQ(Label(), "Instalacion finalizada!.");
    EXPECT_EQ(Ini(updates::kTrustedSection, "Vordane.exe"), c.settings.empty() ? "-" : ours);
    // Only the hard link case expects "servidor": the restore gives Copia.ini a new file and
    // leaves Quorvin.ini with the old one. In the others the archive's role must be what the
    // settings then say.
    EXPECT_EQ(Ini("PCs", "PC1"), c.pc1);
    // Every restored file holds this installation's fingerprints alone,
    // and so does every file the folder's links lead to.
    for (const auto& m : c.members)
      EXPECT_EQ(ReadBytes(ospath::NativeNameIn(suite_, m)), c.settings.empty() ? none : restored) << m;
    for (const std::string& folder : {suite_, Path("otra")})
      for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) {
          EXPECT_EQ(ReadBytes(e.path().string()).find("Vordane.exe=" + theirs), std::string::npos)
              << e.path();
        }

    ui::MessageScript boxes({ui::MsgResult::Ok, ui::MsgResult::Ok, ui::MsgResult::Ok});
    Run("Actualizar sistema por Internet");
    // The program did arrive and is byte for byte the server's. The refusal checked next is
    // therefore about starting it and not about a download that failed.
    EXPECT_EQ(ReadBytes(SuiteNative("Vordane.exe")), program);
    ExpectTheReplacerRefused(boxes, !c.settings.empty());
    EXPECT_EQ(Ini(updates::kTrustedSection, "Vordane.exe"), c.settings.empty() ? "-" : ours);
  }
}

TEST_F(AgentActionsTest, SecondRestoreDownloadsAgainAndNeverReusesTheFirstArchive) {
  // The first restore succeeds and would leave an archive to fall back on. The second finds a 404,
  // and the file changed in between must stay as it is, which it would not if the first archive
  // were used again.
  MakeZip(Path("bueno.zip"), {{"Travesol.ini", "restaurado"}});
  setup_.config = ServedFile{Path("bueno.zip"), "ok"};
  Serve();
  Run("Recuperar configuración por Internet");
  EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), "restaurado");

  WriteBytes(SuiteNative("Travesol.ini"), "cambiado luego");
  setup_.config = ServedFile{Path("bueno.zip"), "404"};
  Serve();
  ui::MessageScript boxes({ui::MsgResult::Ok});
  Run("Recuperar configuración por Internet");
  EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), "cambiado luego");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(boxes.shown()[0].text.find("HTTP 404"), std::string::npos);
  // No archive remains after the failed download either, so the next restore has nothing old to
  // find. Two requests in all show that the second restore asked the server anew.
  EXPECT_FALSE(Exists("Instalables/temp.zip"));
  EXPECT_EQ(Requests().size(), 2u);
}

// The restore the issue tells of: one left neither finished nor undone
// (a file it had placed edited meanwhile), then the same backup restored
// again.  The second one refuses, says where the files from before the
// first one are kept, and changes nothing; the next start finds the first
// one still pending, never the second one's files for its own.
TEST_F(AgentActionsTest, ARestoreWhileAnEarlierOneIsPendingRefusesAndSaysWhereItsFilesAreKept) {
  MakeZip(Path("bueno.zip"), {{"Travesol.ini", "restaurado"}, {"Empresas.dbs", "000"}, {"Nuevo.ini", "n"}});
  WriteBytes(SuiteNative("Travesol.ini"), "mio");
  WriteBytes(SuiteNative("Empresas.dbs"), "mias");
  // The first restore: its last move fails, and putting back the first
  // file too, after that file was edited by hand.
  updates::SetPlaceStepHook([&](updates::PlaceStep s, size_t i) {
    if (s == updates::PlaceStep::Moving && i == 2) return false;
    if (s == updates::PlaceStep::PuttingBack && i == 0) {
      for (const char* name : {"Travesol.ini", "Empresas.dbs"})
        if (ReadBytes(SuiteNative(name)) == (name[0] == 'T' ? "restaurado" : "000"))
          WriteBytes(SuiteNative(name), "editado a mano");
    }
    return true;
  });
  std::string message;
  std::vector<std::string> refused;
  EXPECT_FALSE(updates::ZipTool::Extract(ospath::SuiteForm(Path("bueno.zip")), ctx_.SuiteFolder,
                                         {"*.ini", "*.dbs"}, message, refused));
  // The hook is not tied to one call of Extract(), so it must be taken out before the second
  // restore, which has to be refused for its own reason.
  updates::SetPlaceStepHook({});
  std::vector<std::string> asides;
  for (const auto& e : fs::directory_iterator(suite_))
    if (e.path().filename().string().rfind(".restaurar-", 0) == 0) asides.push_back(e.path().string());
  // Exactly one folder stays behind, the one with the files from before. Its path is needed below,
  // because the message must name it.
  ASSERT_EQ(asides.size(), 1u);
  // Puts the three files into one text, with "-" for a file that is missing. Comparing this text
  // later shows at once whether a file was changed, added or removed.
  const auto files = [&] {
    std::string all;
    for (const char* name : {"Travesol.ini", "Empresas.dbs", "Nuevo.ini"})
      all += std::string(name) + "=" + (Exists(name) ? ReadBytes(SuiteNative(name)) : "-") + ";";
    return all;
  };
  const std::string pending = files();
  // Makes sure that the hook really left the state the test is about. Without the edit the first
  // restore could have been undone, and the second would have no reason to refuse.
  ASSERT_NE(pending.find("editado a mano"), std::string::npos) << pending;

  setup_.config = ServedFile{Path("bueno.zip"), "ok"};
  Serve();
  ui::MessageScript boxes({ui::MsgResult::Ok});
  Run("Recuperar configuración por Internet");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Critical);
  EXPECT_EQ(
      boxes.shown()[0].text,
      W("Una recuperación anterior de la configuración quedó a medias y no pudo completarse ni "
        "deshacerse; los ficheros de antes de ella se conservan en ") +
          ospath::ShownNativePath(asides[0]) +
          W(". Mientras esté pendiente no se restaura otra, para no mezclar las dos: cuando ya no necesite "
            "esos ficheros, borre esa carpeta y repita la recuperación. No se ha restaurado nada."));
  EXPECT_EQ(Label(), kRestoreFailed);
  EXPECT_EQ(files(), pending);
  // This is what the next start does. It has to report the first restore as stuck and may not
  // touch the files; a second entry would mean that the refused restore left traces of its own.
  const auto found = updates::RecoverRestores(suite_);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, updates::RecoveredRestore::Kind::Stuck);
  EXPECT_EQ(files(), pending);
}

TEST_F(AgentActionsTest, ShortcutsOfTheFilesPresentAndOnYesTheLogOnOnes) {
  // The desktop's folders are moved below the scratch folder, so the shortcuts are not written to
  // the real menu or autostart of the machine that runs the tests.
  const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", Path("home/share")},
                                                  {"XDG_CONFIG_HOME", Path("home/config")},
                                                  {"XDG_DATA_DIRS", Path("usr/share")},
                                                  {"XDG_CONFIG_DIRS", Path("etc/xdg")}};
  // The optional separates a variable that was not set from one that was set to an empty text; the
  // loop at the end of the test puts back the one or the other.
  std::map<std::string, std::optional<std::string>> old;
  for (const auto& [k, v] : env) {
    const char* o = std::getenv(k.c_str());
    old[k] = o ? std::optional<std::string>(o) : std::nullopt;
    ::setenv(k.c_str(), v.c_str(), 1);
  }
  for (const char* p : {"Quorvin", "Pellamar", "Fenwarra"}) {
    WriteBytes(SuiteNative(p), "#!/bin/sh\n");
    ::chmod(SuiteNative(p).c_str(), 0755);
  }
  WriteBytes(SuiteNative("Pellamar.hlp"), "ayuda");
  // Built after the variables are set and handed to an AgentActions of its own, in place of the
  // fixture's, so that the folders it works with are the ones of this test.
  SpecialFolders folders;
  AgentActions actions(ctx_, client_, &folders);
  combo_.setCurrentIndex(8);
  {
    ui::MessageScript boxes({ui::MsgResult::No});
    actions.cmdAccion_Click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].buttons, ui::MsgButtons::YesNo);
    EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Question);
    EXPECT_EQ(boxes.shown()[0].defaultButton, ui::MsgResult::Yes);
  }
  EXPECT_EQ(Label(), "Creacion de iconos finalizada!.");
  std::vector<std::string> made;
  for (const auto& e : fs::directory_iterator(Path("usr/share/applications/Ostrevo")))
    made.push_back(e.path().filename().string());
  std::sort(made.begin(), made.end());
  // Shortcuts appear only for what is present: the three programs, and a help entry for Pellamar
  // alone because only its .hlp file exists.
  EXPECT_EQ(made, (std::vector<std::string>{"Ayuda de Pellamar.desktop", "Fenwarra.desktop",
                                            "Pellamar.desktop", "Quorvin.desktop"}));
  // The answer was No, so not even the autostart folder may have been made. The same action with
  // Yes follows below and creates it.
  EXPECT_FALSE(fs::exists(Path("etc/xdg/autostart")));
  {
    // Enter on the real question answers Yes.
    const auto boxes = testing_support::KeyOnBoxesOf([&] { actions.cmdAccion_Click(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].pressed, ui::MsgResult::Yes);
  }
  std::vector<std::string> startup;
  for (const auto& e : fs::directory_iterator(Path("etc/xdg/autostart")))
    startup.push_back(e.path().filename().string());
  std::sort(startup.begin(), startup.end());
  // Pellamar has a shortcut in the menu but none at log-on, so the second list is not just a copy
  // of the first.
  EXPECT_EQ(startup, (std::vector<std::string>{"Fenwarra.desktop", "Quorvin.desktop"}));
  for (const auto& [k, v] : old) {
    if (v)
      ::setenv(k.c_str(), v->c_str(), 1);
    else
      ::unsetenv(k.c_str());
  }
}

TEST_F(AgentActionsTest, RowsWithoutAnActionOnlyStopAndRestartTheTimers) {
  // Separators, two rows that do nothing, and -1 for no row chosen at all. Even then the timers
  // are stopped and started as a pair, so a click without effect cannot leave the agent's timers
  // standing.
  for (int row : {1, 3, 6, 9, -1}) {
    timers_.clear();
    combo_.setCurrentIndex(row);
    ui::MessageScript boxes;
    actions_.cmdAccion_Click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(timers_, "stop;start;") << row;
  }
  EXPECT_TRUE(Requests().empty());
  // On a client PC too: the window starts only the monitor there.
  serverPC_ = false;
  timers_.clear();
  combo_.setCurrentIndex(3);
  actions_.cmdAccion_Click();
  EXPECT_EQ(timers_, "stop;start;");
}

}  // namespace
