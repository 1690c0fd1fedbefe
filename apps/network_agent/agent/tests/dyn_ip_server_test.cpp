// The entries of section "DynIP" and the lines of sources.cfg.
#include "apps/network_agent/agent/dyn_ip_server.h"

#include <gtest/gtest.h>

namespace {

// Checks the text side of the server list without a window or a network. ParseDynIPServer turns
// one slash-separated entry into a DynIPServer or gives nothing, and ParseSourcesCfg cuts a CRLF
// text into key and value pairs. DynIPServerKey builds the numbered key of an entry, and
// IsStorableSourcesKey refuses keys that an ini file would take for a section or a comment. The
// tests share no state, so their order does not matter.
TEST(DynIPServerParse, PartsPortsAndIntervals) {
  struct Case {
    const char* value;
    const char* name;
    const char* domain;
    const char* host;
    // With no port, or nothing after the colon, "V2" gives 9751 and the other versions here 9745.
    // Case counts: "v2" gets 9745.
    const char* port;
    const char* version;
    // A missing part gives 120, an empty or non-numeric one 0. Halves go to the even number, 12.5
    // to 12 and 13.5 to 14, and 99999999999, too big for an int, gives 0.
    int interval;
  } cases[] = {
      {"Acme/prov01/127.1.1.1:8000/V1/300", "Acme", "prov01", "127.1.1.1", "8000", "V1", 300},
      {"Acme/prov01/127.1.1.1/V1", "Acme", "prov01", "127.1.1.1", "9745", "V1", 120},
      {"Acme/prov01/127.1.1.1/V2", "Acme", "prov01", "127.1.1.1", "9751", "V2", 120},
      {"Acme/prov01/127.1.1.1:/V2/60", "Acme", "prov01", "127.1.1.1", "9751", "V2", 60},
      {"Acme/prov01/host/v2/60", "Acme", "prov01", "host", "9745", "v2", 60},
      // Ends with "/" after the host: empty version, interval 0.
      {"Acme/prov01/host/", "Acme", "prov01", "host", "9745", "", 0},
      // Ends with "/" after the version: checked at every run.
      {"Acme/prov01/host/V1/", "Acme", "prov01", "host", "9745", "V1", 0},
      // An empty version part followed by an interval.
      {"Acme/prov01/host//300", "Acme", "prov01", "host", "9745", "300", 120},
      {"/prov01/host/V1/5", "", "prov01", "host", "9745", "V1", 5},
      {"Acme/prov01/host/V1/12.5", "Acme", "prov01", "host", "9745", "V1", 12},
      {"Acme/prov01/host/V1/13.5", "Acme", "prov01", "host", "9745", "V1", 14},
      {"Acme/prov01/host/V1/abc", "Acme", "prov01", "host", "9745", "V1", 0},
      // A long interval is kept whole.
      {"Acme/prov01/host/V1/40000", "Acme", "prov01", "host", "9745", "V1", 40000},
      {"Acme/prov01/host/V1/99999999999", "Acme", "prov01", "host", "9745", "V1", 0},
      {"Acme/prov01/h:1:2/V1/5", "Acme", "prov01", "h", "1:2", "V1", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::optional<DynIPServer> s = ParseDynIPServer(c.value);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->Name, c.name);
    EXPECT_EQ(s->Domain, c.domain);
    EXPECT_EQ(s->Host, c.host);
    EXPECT_EQ(s->Port, c.port);
    EXPECT_EQ(s->Version, c.version);
    EXPECT_EQ(s->IntervalSeconds, c.interval);
    EXPECT_EQ(s->Status, 0);
    EXPECT_EQ(s->PreviousStatus, 0);
    EXPECT_TRUE(s->NextCheck.IsZero());
  }
}

TEST(DynIPServerParse, MalformedEntriesAreDropped) {
  // An empty name is accepted above, but an empty domain or host is not, and the host must be
  // followed by a slash.
  for (const char* value : {"", "no slash at all", "Acme/prov01/127.1.1.1", "Acme//host/V1",
                            "Acme/prov01//V1", "Acme/prov01/:8000/V1", "Acme/prov01"}) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(ParseDynIPServer(value).has_value());
  }
}

TEST(SourcesCfg, LinesUpToTheFirstEmptyOneOrTheLastWithoutCrLf) {
  const auto lines = ParseSourcesCfg(
      "DynIP Server 1 = Acme/prov01/127.0.0.1:8000/V1/300\r\n"
      "sin igual\r\n"
      "=sin clave\r\n"
      "Clave=a=b\r\n"
      "DynIP Server 11=Otra/p/h/V2\r\n"
      "\r\n"
      "Despues=no\r\n");
  // Skipped are the line without "=" and the one with an empty key; "Despues" comes after the
  // empty line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, "DynIP Server 1");
  EXPECT_EQ(lines[0].second, "Acme/prov01/127.0.0.1:8000/V1/300");
  EXPECT_EQ(lines[1].first, "Clave");
  EXPECT_EQ(lines[1].second, "a=b");
  EXPECT_EQ(lines[2].first, "DynIP Server 11");

  // A bare LF ends no line, so the whole text is one unterminated line and is dropped.
  EXPECT_TRUE(ParseSourcesCfg("A=1\nB=2\n").empty());
  const auto last = ParseSourcesCfg("A=1\r\nB=2");
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].first, "A");
  EXPECT_TRUE(ParseSourcesCfg("").empty());
}

TEST(SourcesCfg, KeysThatWouldReadAsSectionsAreNotStored) {
  EXPECT_TRUE(IsStorableSourcesKey("DynIP Server 1"));
  EXPECT_TRUE(IsStorableSourcesKey("Otra clave"));
  EXPECT_FALSE(IsStorableSourcesKey("[PCs]"));
  EXPECT_FALSE(IsStorableSourcesKey("[Registracion"));
  EXPECT_FALSE(IsStorableSourcesKey(";comentario"));
  EXPECT_EQ(DynIPServerKey(3), "DynIP Server 3");
}

}  // namespace
