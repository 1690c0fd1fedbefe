// The update client against the stand-in server: newer, same and missing
// copies, cut and failed transfers, names that would leave the suite
// folder, the download control and the fingerprint check of what it runs.
#include "apps/network_agent/updates/update_client.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QLabel>

#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "apps/network_agent/updates/tests/update_test_support.h"
#include "core/base/win1252.h"
#include "test_support/gui/message_box_keys.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/process/process.h"

namespace {

namespace fs = std::filesystem;

// The length is given because the text holds a NUL, at which a plain C string would end after
// three bytes. A copy is 20 bytes long, and the tests that send two in a row count on 40.
const std::string kNewCopy = std::string("MZ\x90\0\x03 nueva copia \xF1\r\n", 20);

// Puts a client on the context that the base fixture prepares. Tests fill setup_ with what the
// server will offer, call Serve, run the client and then look at the files, the labels and the
// requests that arrived.
class UpdateClientTest : public UpdateTest {
 protected:
  // The fixed names come back in the request as empresa=Empresa, pcname=PC1 and group=Ostrevo.
  // With force the client no longer sends the version of the local file.
  bool Update(const std::string& name, bool force = false) {
    return client_.UpdateIfIsPossible("Empresa", "PC1", "Ostrevo", name, force);
  }
  UpdateClient client_{ctx_};
};

TEST_F(UpdateClientTest, NewerCopyReplacesTheFileInPlace) {
  WriteBytes(SuiteNative("Travesol.ini"), "old");
  setup_.files["Travesol.ini"] = Offer("t", kNewCopy);
  Serve();
  EXPECT_TRUE(Update("Travesol.ini"));
  EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), kNewCopy);
  // The button must be usable again once the request is over. The failing cases further down check
  // the same.
  EXPECT_TRUE(button_.isEnabled());
  EXPECT_EQ(agentui::Tag(&avance_), "Travesol.ini");
  EXPECT_EQ(agentui::Caption(&avance_), "");  // the request cleared its progress
  ASSERT_EQ(Requests().size(), 1u);
  // A file without a version resource: "0.0." and its length in 64 KB parts.
  EXPECT_EQ(Requests()[0],
            "/ostrevo/updategetfile.cgi?empresa=Empresa&group=Ostrevo&pcname=PC1&filename=Travesol%2Eini"
            "&version=0%2E0%2E0%2E3");
}

TEST_F(UpdateClientTest, MissingFileIsFetchedIntoItsFolderAndForcedAsksForVersionZero) {
  // The server knows the name with a backslash, while on the disk it is a folder and a file in it.
  setup_.files["Cias\\Nuevo.dbs"] = Offer("n", kNewCopy, "upper");
  Serve();
  EXPECT_TRUE(Update("Cias\\Nuevo.dbs"));
  EXPECT_EQ(ReadBytes(SuiteNative("Cias/Nuevo.dbs")), kNewCopy);
  EXPECT_TRUE(Update("Cias\\Nuevo.dbs", true));
  const auto r = Requests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NE(r[0].find("&version=0%2E0%2E0%2E0"), std::string::npos) << r[0];
  // Compares the last ten characters, because "&version=0" is also how the four-part version
  // begins and a plain search would accept both.
  EXPECT_EQ(r[1].substr(r[1].size() - 10), "&version=0");
}

// True means that the request succeeded, not that the file changed.
TEST_F(UpdateClientTest, UpToDateAnswerWritesNothing) {
  WriteBytes(SuiteNative("Quorvin.ini"), "mine");
  setup_.files["Quorvin.ini"] = Offer("q", "", "same");
  Serve();
  EXPECT_TRUE(Update("Quorvin.ini"));
  EXPECT_EQ(ReadBytes(SuiteNative("Quorvin.ini")), "mine");
}

// Each case spoils the answer in another way and must give false, the old file byte for byte and
// an enabled button. The program is written anew each time, so one case cannot hide behind the one
// before.
TEST_F(UpdateClientTest, CutFailedOrUnfitAnswersLeaveTheOldFile) {
  struct Case {
    std::string mode, why;
  } cases[] = {
      {"short", "fewer bytes than announced"},
      {"nolength", "no length announced"},
      {"404", "an error page of the right length"},
      {"statusonly", "closed after the status line"},
      {"headcut", "closed after the length line, before the blank line"},
      {"twolengths", "two different lengths"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    WriteBytes(SuiteNative("Pellamar.exe"), "good program");
    setup_.files["Pellamar.exe"] = Offer("p", kNewCopy + kNewCopy, c.mode);
    Serve();
    EXPECT_FALSE(Update("Pellamar.exe"));
    EXPECT_EQ(ReadBytes(SuiteNative("Pellamar.exe")), "good program");
    EXPECT_TRUE(button_.isEnabled());
  }
  // No server at all is no "up to date".
  server_ = "127.0.0.1:" + std::to_string(DeadPort());
  EXPECT_FALSE(Update("Pellamar.exe"));
  EXPECT_EQ(ReadBytes(SuiteNative("Pellamar.exe")), "good program");
}

// An empty or short body means "up to date" only under a successful status. The file stays the
// same in all cases, so the return value and LastFailure are what tells them apart.
TEST_F(UpdateClientTest, OnlyASuccessfulAnswerCanSayUpToDate) {
  struct Case {
    std::string body, mode;
    bool upToDate;
    std::string failure;  // the start of LastFailure
  } cases[] = {
      {"", "503", false, "HTTP/1.0 503"},
      {"Error", "500", false, "HTTP/1.0 500"},
      {"OK", "404", false, "HTTP/1.0 404"},
      {"", "ok", true, ""},
      {"OK", "ok", true, ""},
      {"12345", "204", true, ""},
      // A 200 announcing 103 bytes that ends after 3, or after none, is a
      // failed request, not a short "up to date".
      {"abc", "short", false, "Error: (104) "},
      {"", "short", false, "Error: (104) "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode + " [" + c.body + "]");
    WriteBytes(SuiteNative("Travesol.ini"), "mine");
    setup_.files["Travesol.ini"] = Offer("t", c.body, c.mode);
    Serve();
    EXPECT_EQ(Update("Travesol.ini"), c.upToDate);
    EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), "mine");
    // Compares only the start, as long as the expected text is. For an empty expectation this
    // always holds, hence the separate check below that a success leaves no failure text.
    EXPECT_EQ(client_.LastFailure().substr(0, c.failure.size()), c.failure) << client_.LastFailure();
    if (c.upToDate) {
      EXPECT_EQ(client_.LastFailure(), "");
    }
  }
  // No server at all.
  server_ = "127.0.0.1:" + std::to_string(DeadPort());
  EXPECT_FALSE(Update("Travesol.ini"));
  // Without a connection there is no status line to quote, so the text is the general one for no
  // answer.
  EXPECT_EQ(client_.LastFailure(), updates::NoAnswerText());
}

TEST_F(UpdateClientTest, AnAnswerStillComingAtTheTimeOutIsAFailedRequest) {
  // The minute of a file and the ten seconds of a list pass quickly here;
  // the server sends one line and the next only 20 s later.
  FastClock fast{20};
  WriteBytes(SuiteNative("Travesol.ini"), "mine");
  // Its first line alone would read as a short "up to date" answer.
  setup_.files["Travesol.ini"] = Offer("t", "OK\r\n[General]\r\nnueva=1\r\n", "trickle");
  // The list has its own mode, apart from that of the file, so both requests meet a slow server in
  // this one test.
  setup_.lists["Ostrevo"] = "a.exe\r\nb.ini\r\n";
  setup_.listModes["Ostrevo"] = "trickle";
  Serve();
  const std::string cut = "Error: (110) " + W("La respuesta no terminó en el tiempo de espera");
  EXPECT_FALSE(Update("Travesol.ini"));
  // Searching backwards from position 0 asks whether the text starts with the cut message. What
  // follows it is left open.
  EXPECT_EQ(client_.LastFailure().rfind(cut, 0), 0u) << client_.LastFailure();
  EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), "mine");
  std::vector<std::string> names;
  std::string failure;
  EXPECT_FALSE(client_.UpdateListFiles("E", "PC1", "Ostrevo", names, failure));
  // The first line may have arrived by then, but a part of the list must not be handed out as the
  // list.
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(failure.rfind(cut, 0), 0u) << failure;
}

// The server does offer the first name, so nothing but the client's own refusal keeps the file
// away. The names leave the folder by a backslash, by a slash and as an absolute path.
TEST_F(UpdateClientTest, NameOutsideTheSuiteFolderIsNeverAskedForNorWritten) {
  setup_.files["..\\x"] = Offer("x", kNewCopy);
  Serve();
  EXPECT_FALSE(Update("..\\x"));
  EXPECT_FALSE(Update("../x"));
  EXPECT_FALSE(Update(Path("abs")));
  // Refused before the network is used, not after an answer has come.
  EXPECT_TRUE(Requests().empty());
  EXPECT_FALSE(fs::exists(Path("x")));
  EXPECT_FALSE(fs::exists(Path("abs")));
}

// Both programs have the same file name, so a client that chose processes by name would end the
// wrong one as well.
TEST_F(UpdateClientTest, ProgramUpdateEndsOnlyWhatRunsFromThatFile) {
  // Two copies of one program, one in the suite folder and one elsewhere.
  fs::create_directories(Path("elsewhere"));
  fs::copy_file("/bin/sleep", SuiteNative("prog.exe"));
  fs::copy_file("/bin/sleep", Path("elsewhere/prog.exe"));
  // Starts a program in a child and returns its pid. If the exec fails, the child leaves at once
  // with 127 and does not run on as a second copy of the test.
  auto start = [](const std::string& exe) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(exe.c_str(), exe.c_str(), "30", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  };
  // The pause after the two starts gives both children time to reach their exec. Until then they
  // still run from the test's own file and not from prog.exe.
  const pid_t mine = start(SuiteNative("prog.exe"));
  const pid_t other = start(Path("elsewhere/prog.exe"));
  ::usleep(200000);
  setup_.files["prog.exe"] = Offer("e", kNewCopy);
  Serve();
  EXPECT_TRUE(Update("prog.exe"));
  int status = 0;
  // Waits until the child is gone. Had the client spared it, sleep would end by itself after 30
  // seconds and the next check would fail, since it asks for an end by signal.
  EXPECT_EQ(::waitpid(mine, &status, 0), mine);
  EXPECT_TRUE(WIFSIGNALED(status));
  // With WNOHANG a result of 0 means that the child exists and has not ended.
  EXPECT_EQ(::waitpid(other, &status, WNOHANG), 0);  // still running
  ::kill(other, SIGKILL);
  ::waitpid(other, &status, 0);
  EXPECT_EQ(ReadBytes(SuiteNative("prog.exe")), kNewCopy);
}

// Three names take three ways: Prog.exe updates the existing Prog, Nuevo.exe has no local program
// and is made runnable, and Datos.ini stays apart from the Datos that lies beside it.
TEST_F(UpdateClientTest, ProgramIsUpdatedWhereItLiesAndANewOneCanRun) {
  // "Prog.exe" of the server is the program "Prog" of this suite folder.
  WriteBytes(SuiteNative("Prog"), "#!/bin/sh\nexit 3\n");
  ::chmod(SuiteNative("Prog").c_str(), 0750);
  WriteBytes(SuiteNative("Datos"), "no es un programa");
  // Exactly 17 bytes, as is the old Prog, and 17 is the last part of the version expected in the
  // request.
  const std::string script = "#!/bin/sh\nexit 7\n";
  setup_.files["Prog.exe"] = Offer("p", script);
  setup_.files["Nuevo.exe"] = Offer("n", script);
  setup_.files["Datos.ini"] = Offer("d", script);
  Serve();
  EXPECT_TRUE(Update("Prog.exe"));
  EXPECT_EQ(ReadBytes(SuiteNative("Prog")), script);
  EXPECT_FALSE(fs::exists(SuiteNative("Prog.exe")));
  struct stat st {};
  ASSERT_EQ(::stat(SuiteNative("Prog").c_str(), &st), 0);
  // The mode is that of the program that was replaced, so an update neither widens nor narrows who
  // may run it.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  // Its local version was asked from the program that is here.
  EXPECT_NE(Requests()[0].find("&version=0%2E0%2E0%2E" + std::to_string(17)), std::string::npos)
      << Requests()[0];

  // A program new to this folder starts as any other.
  EXPECT_TRUE(Update("Nuevo.exe"));
  ASSERT_EQ(::stat(SuiteNative("Nuevo.exe").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);
  // The run bit alone is not enough: the suite's own lookup must find the new program too.
  EXPECT_FALSE(ui::ResolveProgram(SuiteText("Nuevo.exe")).empty());
  // Other files stay plain files.
  EXPECT_TRUE(Update("Datos.ini"));
  ASSERT_EQ(::stat(SuiteNative("Datos.ini").c_str(), &st), 0);
  // No run bit for anyone, although the body is the same script that was made runnable above. The
  // name decides, not the contents.
  EXPECT_EQ(st.st_mode & 0111, 0u);
  EXPECT_EQ(ReadBytes(SuiteNative("Datos")), "no es un programa");
}

// The server may replace the settings but not the list of programs that may run. The client leaves
// out the server's section of fingerprints and keeps the one of this installation.
TEST_F(UpdateClientTest, SettingsFromTheServerNeverBringFingerprints) {
  const std::string mine =
      "[Registracion]\r\nEmpresa=A\r\n[Programas verificados]\r\nVordane.exe=" + std::string(64, '1') +
      "\r\n[PCs]\r\nPC1=servidor\r\n";
  // The section is spelled in another case and the lines end in a bare LF, so neither an exact
  // match of the name nor one of the line ends would catch it.
  const std::string theirs =
      "[PCs]\nPC1=cliente\n[programas VERIFICADOS]\nVordane.exe=" + std::string(64, '2') +
      "\nOtro.exe=" + std::string(64, '3') + "\n[Chat]\nPC1=x\n";
  WriteBytes(SuiteNative("Quorvin.ini"), mine);
  setup_.files["quorvin.INI"] = Offer("q", theirs);
  Serve();
  EXPECT_TRUE(Update("quorvin.INI"));
  // The server's sections come first, with their line ends made CRLF, and the kept section goes to
  // the end. Registracion is gone, because only the fingerprints are carried over from the old
  // file.
  EXPECT_EQ(ReadBytes(SuiteNative("Quorvin.ini")),
            "[PCs]\r\nPC1=cliente\r\n[Chat]\r\nPC1=x\r\n"
            "[Programas verificados]\r\nVordane.exe=" +
                std::string(64, '1') + "\r\n");
  // Where the installation keeps none, the server's are dropped.
  WriteBytes(SuiteNative("Quorvin.ini"), "[PCs]\r\nPC1=servidor\r\n");
  EXPECT_TRUE(Update("quorvin.INI"));
  EXPECT_EQ(ReadBytes(SuiteNative("Quorvin.ini")), "[PCs]\r\nPC1=cliente\r\n[Chat]\r\nPC1=x\r\n");
  std::string refusal;
  // Otro.exe was named only in the server's section, so after two updates it must still be
  // refused.
  EXPECT_FALSE(updates::IsTrustedProgram(ctx_.SuiteFolder, SuiteNative("Quorvin.ini"), "Otro.exe", refusal));
}

// Uses one server log for the whole test: Serve is called again after each change of the setup,
// and the requests add up across those calls.
TEST_F(UpdateClientTest, FileListAndUpload) {
  setup_.lists["Ostrevo"] = "a.exe\r\nb.ini\r\n";
  setup_.upload = "HTML de respuesta R:OK";
  Serve();
  std::vector<std::string> names;
  std::string failure;
  EXPECT_TRUE(client_.UpdateListFiles("E", "PC1", "Ostrevo", names, failure));
  EXPECT_EQ(names, (std::vector<std::string>{"a.exe", "b.ini"}));
  EXPECT_EQ(failure, "");
  // Holds a NUL and the characters that have a meaning in a query, so it arrives intact only if it
  // was escaped. The length of 13 takes in the closing NUL of the literal.
  const std::string archive("PK\x03\x04\0\xFF+%&= z", 13);
  EXPECT_TRUE(client_.UploadConfiguration("E", "PC1", archive));
  EXPECT_EQ(ReadBytes(setup_.uploaded), archive);
  setup_.upload = "r:ok";
  Serve();
  // The acknowledgement is found inside a longer page, as above, but its case counts: "r:ok" is
  // not "R:OK".
  EXPECT_FALSE(client_.UploadConfiguration("E", "PC1", archive));
  // An answer that ends before its announced length says nothing.
  setup_.upload = "R:OK";
  setup_.uploadMode = "short";
  Serve();
  EXPECT_FALSE(client_.UploadConfiguration("E", "PC1", archive));
  // A list whose answer ended in its headers, or that announces two
  // lengths, may be any part of the list.
  for (const std::string mode : {"statusonly", "headcut", "twolengths"}) {
    SCOPED_TRACE(mode);
    setup_.listModes["Ostrevo"] = mode;
    Serve();
    EXPECT_FALSE(client_.UpdateListFiles("E", "PC1", "Ostrevo", names, failure));
    // The vector still held the two names of the first call, so this also shows that a failure
    // empties it.
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(failure.rfind("Error: (", 0), 0u) << failure;
  }
  const auto r = Requests();
  // One list and one upload that succeed, two uploads that fail and three lists that fail: a
  // failed request is not repeated.
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0], "/ostrevo/updatelistfiles.cgi?empresa=E&pcname=PC1&group=Ostrevo");
  EXPECT_EQ(
      r[1].rfind("/ostrevo/uploadconfiguration.cgi?empresa=E&pcname=PC1&filename=Configuracion.zip&content=",
                 0),
      0u);
}

// Follows one file through the choices of DownloadAndRun. As the calls here use them, the first
// flag is overwriting, the second forcing and the third downloading without running. The request
// count tells a reused file from a fetched one.
TEST_F(UpdateClientTest, DownloadGoesToInstalablesAndIsReusedUnlessForced) {
  setup_.statics["/herramientas/tool.bin"] = Offer("tool", kNewCopy);
  Serve();
  EXPECT_TRUE(client_.DownloadAndRun("tool.bin", "", "herramientas", false, false, true, ""));
  EXPECT_EQ(ReadBytes(SuiteNative("Instalables/tool.bin")), kNewCopy);
  EXPECT_TRUE(client_.FileTransfer_Finished);
  EXPECT_TRUE(button_.isEnabled());

  // Present already: nothing is fetched.
  EXPECT_TRUE(client_.DownloadAndRun("tool.bin", "", "herramientas", false, false, true, ""));
  // Still the one request of the first call.
  EXPECT_EQ(Requests().size(), 1u);

  // Forced without overwrite: the user is asked; No keeps it, Yes fetches.
  WriteBytes(SuiteNative("Instalables/tool.bin"), "kept");
  {
    ui::MessageScript boxes({ui::MsgResult::No});
    // Keeping the file on a No is a success: the file asked for is there.
    EXPECT_TRUE(client_.DownloadAndRun("tool.bin", "", "herramientas", false, true, true, ""));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Ya existe el fichero en su equipo, desea volver a descargarlo?");
    EXPECT_EQ(boxes.shown()[0].buttons, ui::MsgButtons::YesNo);
    // No is the default, so an Enter pressed without reading does not replace the file.
    EXPECT_EQ(boxes.shown()[0].defaultButton, ui::MsgResult::No);
  }
  EXPECT_EQ(ReadBytes(SuiteNative("Instalables/tool.bin")), "kept");
  {
    // Enter on the real question keeps it as well.
    const auto boxes = testing_support::KeyOnBoxesOf(
        [&] { EXPECT_TRUE(client_.DownloadAndRun("tool.bin", "", "herramientas", false, true, true, "")); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].pressed, ui::MsgResult::No);
  }
  EXPECT_EQ(ReadBytes(SuiteNative("Instalables/tool.bin")), "kept");
  {
    ui::MessageScript boxes({ui::MsgResult::Yes});
    EXPECT_TRUE(client_.DownloadAndRun("tool.bin", "", "herramientas", false, true, true, ""));
  }
  EXPECT_EQ(ReadBytes(SuiteNative("Instalables/tool.bin")), kNewCopy);
  // Forced with overwrite into a save path: no question.
  ui::MessageScript none;
  // The folder is given with slashes at both ends, and the address requested must still have
  // single ones. With a save path the file goes there and not to Instalables.
  EXPECT_TRUE(
      client_.DownloadAndRun("tool.bin", "", "/herramientas/", true, true, true, SuiteText("otro.bin")));
  EXPECT_EQ(ReadBytes(SuiteNative("otro.bin")), kNewCopy);
  EXPECT_TRUE(none.shown().empty());
  // The first download, the Yes and this one. Neither the two answers of No nor the reuse reached
  // the server.
  EXPECT_EQ(Requests().size(), 3u);
  EXPECT_EQ(Requests().back(), "/herramientas/tool.bin");
}

// Every failure must leave no file in Instalables and must still set the finished flag. The texts
// tell a refusal, a cut and no answer apart.
TEST_F(UpdateClientTest, FailedDownloadsGiveFalseAndWriteNothing) {
  // The body is the single character 1. The answer is whole, yet the client takes it as word that
  // there is no file. The space in the folder also checks the escaping, which is asked for further
  // down.
  setup_.statics["/a b/one.bin"] = Offer("one", "1");
  setup_.statics["/cut.bin"] = Offer("cut", kNewCopy + kNewCopy, "short");
  setup_.statics["/status.bin"] = Offer("status", kNewCopy + kNewCopy, "statusonly");
  setup_.statics["/headcut.bin"] = Offer("headcut", kNewCopy + kNewCopy, "headcut");
  setup_.statics["/two.bin"] = Offer("two", kNewCopy + kNewCopy, "twolengths");
  Serve();
  struct Case {
    std::string file, path;
    std::string failure;
  } cases[] = {{"one.bin", "a b", "el servidor no envió ningún fichero"},
               {"cut.bin", "/", "la descarga se cortó tras 40 bytes"},
               {"missing.bin", "/", "el servidor respondió HTTP 404 Not Found"},
               // An answer ended in its headers is no answer.
               {"status.bin", "/", "sin respuesta (no se pudo llegar al servidor o no está en marcha)"},
               {"headcut.bin", "/", "sin respuesta (no se pudo llegar al servidor o no está en marcha)"},
               {"two.bin", "/", "la respuesta no anuncia una sola longitud válida del fichero"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_FALSE(client_.DownloadAndRun(c.file, "", c.path, true, true, true, ""));
    // Set on failure as well, since the wait for a transfer ends on it.
    EXPECT_TRUE(client_.FileTransfer_Finished);
    EXPECT_FALSE(Exists("Instalables/" + c.file));
    EXPECT_EQ(client_.LastFailure(), W(c.failure.c_str()));
  }
  EXPECT_EQ(Requests()[0], "/a%20b/one.bin");
  // Nothing listens.
  server_ = "127.0.0.1:" + std::to_string(DeadPort());
  EXPECT_FALSE(client_.DownloadAndRun("x.bin", "", "/", true, true, true, ""));
  EXPECT_EQ(client_.LastFailure(), updates::NoAnswerText());
  // A download that cannot start does not wait.
  server_ = "";
  // Cleared by hand, because the calls before left it true. That it stays false shows that no
  // transfer was begun.
  client_.FileTransfer_Finished = false;
  EXPECT_FALSE(client_.DownloadAndRun("x.bin", "", "/", true, true, true, ""));
  EXPECT_FALSE(client_.FileTransfer_Finished);
  // A name of ours that would leave the download folder.
  server_ = "127.0.0.1:" + std::to_string(peer_->port());
  // The server is reachable again, so the refusal is due to the name. From Instalables it would
  // lead to x.bin in the suite folder, the place checked next.
  EXPECT_FALSE(client_.DownloadAndRun("../x.bin", "", "/", true, true, true, ""));
  EXPECT_FALSE(fs::exists(SuiteNative("x.bin")));
}

TEST_F(UpdateClientTest, DownloadThatStopsComingEndsTheWaitAsAFailure) {
  setup_.statics["/lento.bin"] = Offer("slow", kNewCopy + kNewCopy, "stall");
  Serve();
  // Shortened so that a silent server is given up quickly. The limit must be set before the
  // download starts, and the bound of four seconds below shows that it was obeyed.
  client_.FileTransfer().SetStallTimeout(300);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client_.DownloadAndRun("lento.bin", "", "/", true, true, true, ""));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_FALSE(Exists("Instalables/lento.bin"));
  // Without a length as well: the part that came is not the file.
  setup_.statics["/sin-largo.bin"] = Offer("nolength", kNewCopy + kNewCopy, "trickle");
  Serve();
  EXPECT_FALSE(client_.DownloadAndRun("sin-largo.bin", "", "/", true, true, true, ""));
  EXPECT_FALSE(Exists("Instalables/sin-largo.bin"));
}

// Calls the two handlers directly, without a transfer. Progress is written to the status label
// alone; it is the emptying of the status label that clears the actions label.
TEST_F(UpdateClientTest, ProgressShowsInTheStatusLineAndItsClearingClearsTheActionsLabel) {
  agentui::SetCaption(&avance_, "Chequeando x");
  // 512 bytes of 2048 have come, shown as the pair and not as a percentage.
  client_.FileTransfer_FileReadProgress("k", 1, AsyncProperty{"", 512, 2048, ""}, "");
  EXPECT_EQ(agentui::Caption(&status_), "512/2048");
  EXPECT_EQ(agentui::Caption(&avance_), "Chequeando x");
  agentui::SetCaption(&status_, "");
  client_.LabelStatus_Change();
  EXPECT_EQ(agentui::Caption(&avance_), "");
}

// A caption that fits is shown as it is, without a tooltip. One that does not is cut to fit the
// label and ends in three dots, and the whole text moves to the tooltip.
TEST(AgentLabels, ACaptionTooLongForItsLinesIsCutAfterAWordWithTheWholeInItsTooltip) {
  QLabel label;
  label.setWordWrap(true);
  // The height is taken from the font in use, so the label holds three lines on a machine with
  // other fonts too.
  label.resize(213, 3 * label.fontMetrics().lineSpacing());
  const std::string word(300, 'x');
  struct Case {
    std::string why, text;
    bool whole;
  } cases[] = {
      {"a short text", "Backup correcto!.", true},
      {"a long one",
       W("Actualización fallida: servidor de actualizaciones 127.0.0.1:65535: Error: (110) La "
         "respuesta no terminó en el tiempo de espera (llegaron 33 bytes)") +
           " " + std::string(200, 'y'),
       false},
      {"one word longer than the lines", word, false},
      {"nothing", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    agentui::SetCaption(&label, c.text);
    const QString shown = label.text();
    // Asks the label itself how high the text would be at its width, so the check follows Qt's own
    // wrapping.
    EXPECT_LE(label.heightForWidth(label.contentsRect().width()), label.contentsRect().height());
    if (c.whole) {
      EXPECT_EQ(ui::S(shown), c.text);
      EXPECT_TRUE(label.toolTip().isEmpty());
      continue;
    }
    EXPECT_EQ(label.toolTip(), ui::Q(c.text));
    ASSERT_TRUE(shown.endsWith("...")) << shown.toStdString();
    // Without the dots, what is left must be an untouched beginning of the full text.
    const QString start = shown.chopped(3);
    EXPECT_TRUE(ui::Q(c.text).startsWith(start)) << shown.toStdString();
    // Cut after a word where there is one, and as late as the lines allow.
    if (c.text != word) {
      // The character right after the cut is a space, so the last word shown is complete.
      EXPECT_EQ(ui::Q(c.text).at(start.size()), ' ') << shown.toStdString();
    } else {
      // The word of 300 letters offers no place to break, so it stays on one line and its width is
      // the limit.
      EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    }
    // A lower bound, since a label that showed nothing but the dots would pass all the checks
    // above.
    EXPECT_GT(start.size(), c.text == word ? 10 : 40);  // a word does not wrap: one line
  }
}

// Offers a small script whose output file is the proof that it ran. Its arguments are written
// there, so they can be checked too.
class DownloadedProgramTest : public UpdateClientTest {
 protected:
  void SetUp() override {
    // Must come first, because the offer and the start of the server build on what the base
    // prepares.
    UpdateClientTest::SetUp();
    script_ = "#!/bin/sh\necho \"$@\" > '" + Path("ran") + "'\n";
    setup_.statics["/inst.sh"] = Offer("inst", script_);
    Serve();
  }
  // Writes the whole settings file anew, so at any time there is one fingerprint for inst.sh at
  // most.
  void Keep(const std::string& hash) {
    WriteBytes(SuiteNative("Quorvin.ini"), "[Programas verificados]\r\ninst.sh=" + hash + "\r\n");
  }
  std::string script_;
};

// Goes through no fingerprint, a wrong one, the right one, and the right one on a file without run
// permission. Each refusal shows one message and runs nothing, but the call still returns true,
// because the download itself succeeded.
TEST_F(DownloadedProgramTest, RunsOnlyWhenItsFingerprintIsTheOneKept) {
  {
    ui::MessageScript boxes;
    EXPECT_TRUE(client_.DownloadAndRun("inst.sh", "-x dos", "/", true, true, false, ""));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("SHA-256"), std::string::npos);
    EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Critical);
    EXPECT_FALSE(fs::exists(Path("ran")));
  }
  Keep(std::string(64, '0'));
  {
    ui::MessageScript boxes;
    EXPECT_TRUE(client_.DownloadAndRun("inst.sh", "-x dos", "/", true, true, false, ""));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(fs::exists(Path("ran")));
  }
  const std::string hash = updates::Sha256OfFile(SuiteNative("Instalables/inst.sh"));
  // Sha256OfFile gives an empty text for a file it cannot read. Stopping here keeps an empty
  // fingerprint from being written to the settings.
  ASSERT_EQ(hash.size(), 64u);
  Keep(win1252::Upper(hash));  // the digits in either case
  {
    ui::MessageScript boxes;
    EXPECT_TRUE(client_.DownloadAndRun("inst.sh", "-x dos", "/", true, true, false, ""));
    EXPECT_TRUE(boxes.shown().empty());
    // Read straight after the call, so the program must have ended before DownloadAndRun returns.
    EXPECT_EQ(ReadBytes(Path("ran")), "-x dos\n");
  }
  // Downloaded to be run, it was placed runnable; once there, it keeps the
  // mode its owner sets, and one left without run bits is not run.
  const std::string inst = SuiteNative("Instalables/inst.sh");
  struct stat st {};
  ASSERT_EQ(::stat(inst.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);
  ASSERT_EQ(::chmod(inst.c_str(), 0644), 0);
  // The output of the successful run must go, or the last check for it would fail without a new
  // run.
  fs::remove(Path("ran"));
  ui::MessageScript boxes;
  // Not forced this time, so the file on the disk is used with the mode just set. A new download
  // would place it runnable again.
  EXPECT_TRUE(client_.DownloadAndRun("inst.sh", "-x dos", "/", true, false, false, ""));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(
      boxes.shown()[0].text,
      win1252::FromUtf8("No se ejecutará inst.sh: el fichero no tiene permiso de ejecución; se deja como "
                        "está."));
  EXPECT_FALSE(fs::exists(Path("ran")));
  ASSERT_EQ(::stat(inst.c_str(), &st), 0);
  // The refusal does not repair the mode: what the owner took away stays away.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(AgentFiles, Sha256OfAKnownText) {
  // An array and not a pointer to a literal, because mkstemp writes the name it chose over the X
  // characters.
  char tmpl[] = "/tmp/ostrevo-sha-XXXXXX";
  const int fd = ::mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "abc", 3), 3);
  ::close(fd);
  // The published SHA-256 of "abc", so the function is held to the standard and not merely to its
  // own output.
  EXPECT_EQ(updates::Sha256OfFile(tmpl), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  ::unlink(tmpl);
  // The file is gone by now, and a file that cannot be read gives an empty text, which no 64-digit
  // fingerprint can equal.
  EXPECT_EQ(updates::Sha256OfFile(tmpl), "");
}

}  // namespace
