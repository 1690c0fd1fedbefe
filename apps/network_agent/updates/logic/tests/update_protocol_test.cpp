/*
 * Pins the text rules of the update protocol: how answers and file lists are read, how request
 * addresses are built, and which server addresses and file names are accepted. The cases are
 * mostly tables of input and expected result, with the input printed on failure. One test instead
 * compares the list reader with a second, simpler reader over random texts. The functions are
 * called directly on strings, so no server is needed.
 */
#include "apps/network_agent/updates/logic/update_protocol.h"

#include <gtest/gtest.h>

#include <random>

#include "core/base/win1252.h"
#include "core/text/adds_var.h"

namespace {

using namespace updates;

// The body keeps its own blank line, since the first one alone divides the answer.
TEST(UpdateProtocol, AnswerIsCutAtTheFirstBlankLine) {
  const ServerAnswer a =
      ReadAnswer("HTTP/1.0 200 OK\r\ncontent-LENGTH: 6\r\nX: a: b\r\n\r\nbody\r\n\r\nmore");
  EXPECT_EQ(a.headers, "HTTP/1.0 200 OK\r\ncontent-LENGTH: 6\r\nX: a: b");
  EXPECT_EQ(a.body, "body\r\n\r\nmore");
  // The answer spells it "content-LENGTH", so finding it shows that case does not count in header
  // names.
  EXPECT_EQ(a.Header("Content-Length"), "6");
  EXPECT_EQ(a.HeaderNumber("content-length"), 6);
  // The line is divided at its first ": ", and the second stays in the value.
  EXPECT_EQ(a.Header("x"), "a: b");
  EXPECT_EQ(a.Header("Missing"), "");
  // A missing header and a header of 0 give the same number.
  EXPECT_EQ(a.HeaderNumber("Missing"), 0);

  // The client's error text has no blank line: all of it is the body.
  const ServerAnswer e = ReadAnswer("Error: (111) Connection refused");
  // The text holds a ": ", yet it must not be taken for a header line.
  EXPECT_EQ(e.headers, "");
  EXPECT_EQ(e.body, "Error: (111) Connection refused");
  EXPECT_EQ(e.HeaderNumber("content-length"), 0);
}

TEST(UpdateProtocol, FileListEndsAtAnEmptyLineOrAnUnendedLast) {
  // In "a\nb" the name b has no line end and may have been cut off, so it is left out. An error
  // text has no line end either, so a failed request yields no names.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a.exe\r\nsub\\b.ini\r\n\r\nc.dbs\r\n", {"a.exe", "sub\\b.ini"}},
      {"a\nb", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"\r\na\r\n", {}},
      {"", {}},
      {"Error: (5) x", {}},
  };
  for (const auto& [body, names] : cases) EXPECT_EQ(ReadFileList(body), names) << body;
}

// Guards the one-pass reader against the plain way of doing it: the lambda shortens the rest name
// by name, and both must agree on each text.
TEST(UpdateProtocol, FileListReadInOnePassGivesTheNamesOfCuttingFromTheFront) {
  // The names as they were first read: each cut off the front of the rest.
  auto cutFromTheFront = [](const std::string& body) {
    std::string rest = AddsVar::Var_Translate(body, "\r", "");
    std::vector<std::string> names;
    for (std::string n; !(n = AddsVar::Var_GetPart(rest, "\n", true)).empty();) names.push_back(n);
    return names;
  };
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 draw(9);
  // Two of the six characters are line ends, so texts of 0 to 29 characters often hold blank
  // lines, stray "\r" and an unended last name.
  const std::string alphabet = "ab\r\n\\.";
  for (int i = 0; i < 3000; ++i) {
    std::string body(draw() % 30, ' ');
    for (char& c : body) c = alphabet[draw() % alphabet.size()];
    EXPECT_EQ(ReadFileList(body), cutFromTheFront(body)) << body;
  }
}

// Values go out as Windows-1252 bytes, so "ú" is the single byte %FA and not the two of UTF-8. A
// blank becomes "+", and even "-", "." and "\" are escaped.
TEST(UpdateProtocol, RequestAddressesEncodeEachValue) {
  const std::string e = W("Grúas Sur"), p = "PC-1", g = "Ostrevo";
  EXPECT_EQ(FileListUrl("h:9740", e, p, g),
            "http://h:9740/ostrevo/updatelistfiles.cgi?empresa=Gr%FAas+Sur&pcname=PC%2D1&group=Ostrevo");
  EXPECT_EQ(GetFileUrl("h:9740", e, g, p, "sub\\a.exe", "1.2.0.3"),
            "http://h:9740/ostrevo/updategetfile.cgi?empresa=Gr%FAas+Sur&group=Ostrevo&pcname=PC%2D1"
            "&filename=sub%5Ca%2Eexe&version=1%2E2%2E0%2E3");
  // The length 6 counts P, K, the two control bytes, the blank and z; the archive is encoded byte
  // by byte like any other value.
  EXPECT_EQ(UploadConfigurationUrl("h:9740", e, p, std::string("PK\x03\x04 z", 6)),
            "http://h:9740/ostrevo/uploadconfiguration.cgi?empresa=Gr%FAas+Sur&pcname=PC%2D1"
            "&filename=Configuracion.zip&content=PK%03%04+z");
  EXPECT_EQ(DownloadConfigurationQuery(e, p), "downloadconfiguration.cgi?empresa=Gr%FAas+Sur&pcname=PC%2D1");
}

// An empty path gives one slash, not two: the slash put in front also serves as the last one.
TEST(UpdateProtocol, ServerPathGetsBothSlashesAndBlanksAsPercent20) {
  const std::pair<std::string, std::string> cases[] = {
      {"x", "/x/"}, {"", "/"}, {"/", "/"}, {"/ostrevo/", "/ostrevo/"}, {"a b/c", "/a%20b/c/"}};
  for (const auto& [given, want] : cases) EXPECT_EQ(ServerPath(given), want) << given;
}

// At most two leading folders are cut, so of a\b\c\prog.exe the folder c remains. A name without
// ".exe" gives an empty text.
TEST(UpdateProtocol, ProgramEndedBeforeAnUpdate) {
  const std::pair<std::string, std::string> cases[] = {
      {"Quorvin.exe", "Quorvin.exe"}, {"sub\\prog.EXE", "prog.EXE"}, {"a\\b\\c\\prog.exe", "c\\prog.exe"},
      {"Travesol.ini", ""},           {"x.exe.bak", "x.exe.bak"},
  };
  for (const auto& [name, program] : cases) EXPECT_EQ(ProgramToEnd(name), program) << name;
}

// The accepted cases include the edges: ports 1 and 65535, a port with a leading zero, a name with
// an underscore.
TEST(UpdateProtocol, ServerAddressIsAHostOrAddressWithAnOptionalPort) {
  for (const char* ok : {"10.0.0.5:9740", "10.0.0.5", "127.0.0.1:1", "actualizaciones.ostrevo.example:65535",
                         "PC_1", "servidor-central:09740", "a.b-c.d", "0.0.0.0:80"})
    EXPECT_TRUE(IsServerAddress(ok)) << ok;
  // One character over the 63 that a label may have.
  const std::string longLabel(64, 'a');
  std::string longHost;
  // 50 times 5 characters and the last 2 make 252, just within the limit of 253. With "x.y" added
  // it is 255, and as its labels stay short, only the total length can refuse it.
  for (int i = 0; i < 50; ++i) longHost += "abcd.";
  longHost += "ef";  // 252 characters
  EXPECT_TRUE(IsServerAddress(longHost));
  // Text of digits and dots alone must be a full IPv4 address, so "1.2.3" is refused and not taken
  // for a host name. The twenty-digit port must be refused without an overflow.
  for (const std::string& bad : std::vector<std::string>{"",
                                                         "h:0",
                                                         "h:65536",
                                                         "h:99999999999999999999",
                                                         "h:",
                                                         ":9740",
                                                         "h:97a",
                                                         "h:+80",
                                                         "h:9740/x",
                                                         "evil/path",
                                                         "h?x=1",
                                                         "h#x",
                                                         "user@h",
                                                         "h:1:2",
                                                         "a..b",
                                                         ".a",
                                                         "a.",
                                                         "-a.b",
                                                         "a-.b",
                                                         "300.1.1.1",
                                                         "1.2.3",
                                                         "1.2.3.4.5",
                                                         "1.2.3.0400",
                                                         "h 9740",
                                                         " h",
                                                         "[::1]:9740",
                                                         "h%2Fx",
                                                         "h\\x",
                                                         "h\r\nX: y",
                                                         longLabel + ".b",
                                                         longHost + "x.y"})
    EXPECT_FALSE(IsServerAddress(bad)) << bad;
}

// Dots with other characters beside them, as in "..x", are ordinary names. Parts of dots and
// blanks with two dots or more are refused, in the middle or at the end, as are drive letters,
// leading slashes and control characters.
TEST(UpdateProtocol, NamesThatWouldLeaveTheSuiteFolderAreRefused) {
  for (const char* ok : {"Quorvin.exe", "sub\\prog.exe", "a/b/c.ini", "..x", "x..", "Cias\\Mirlento.exe"})
    EXPECT_TRUE(IsSafeRelativeName(ok)) << ok;
  for (const char* bad : {"", "../x", "..\\x", "sub\\..\\..\\x", "..", "\\x", "/etc/passwd", "C:\\x", "C:x",
                          "\\\\PC\\share\\x", "a\\...\\b", "a\\. .\\b", "x\ny", "a\\..."})
    EXPECT_FALSE(IsSafeRelativeName(bad)) << bad;
}

}  // namespace
