#include "core/shell/recent_list.h"

#include <gtest/gtest.h>

namespace {

// Two addresses of one file in the recent list, however a program spelt
// them, are one document; a file of like spelling is another.
TEST(RecentListTest, AddressesCompareAsTheFilesTheyName) {
  const char* mine = "file:///home/ana/Informe%20%C3%B1.xls";
  const struct {
    const char* other;
    bool same;
  } cases[] = {
      {"file:///home/ana/Informe%20%C3%B1.xls", true},
      {"file:///home/ana/Informe%20%c3%b1.xls", true},           // escapes in lower case
      {"FILE:///home/ana/Informe%20%C3%B1.xls", true},           // the scheme in capitals
      {"file://localhost/home/ana/Informe%20%C3%B1.xls", true},  // the local host named
      {"file://LocalHost/home/ana/Informe%20%C3%B1.xls", true},
      {"file:/home/ana/Informe%20%C3%B1.xls", true},              // no host part at all
      {"file:///home/ana/Informe%20%C3%B1%2Exls", true},          // a plain character escaped
      {"file:///home/%61na/Informe \xC3\xB1.xls", true},          // and one left unescaped
      {"file:///home/./ana/otro/../Informe%20%C3%B1.xls", true},  // dot segments
      {"file:///../home/ana/%2E/Informe%20%C3%B1.xls", true},
      {"file:///home/ana/Informe%20%C3%B1.xls/.", false},  // a folder of that name
      {"file:///home/ana/Informe%20%C3%B1.xls/x/..", false},
      {"file:///home/ana/.Informe%20%C3%B1.xls", false},
      {"file:///home/ana/Informe%20%C3%B1.XLS", false},  // another file's name
      {"file:///home/ana/Informe%20%C3%B1.xls.bak", false},
      {"file:///home/ana/Informe%20%C3%B1.xl", false},
      {"file:///home/ana%2FInforme%20%C3%B1.xls", false},  // an escaped "/" names no file
      {"file:///home/ana/Informe%20%C3%B1.xls%00", false},
      {"file://otra/home/ana/Informe%20%C3%B1.xls", false},  // another machine's
      {"file:///home/ana/Informe%20%C3%B1.xls?x", false},    // a query
      {"file:///home/ana/Informe%20%C3%B1.xls#x", false},
      {"file:///home/ana/Informe%2%C3%B1.xls", false},  // a broken escape
      {"sftp:///home/ana/Informe%20%C3%B1.xls", false},
      {"/home/ana/Informe ñ.xls", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other);
    EXPECT_EQ(recentlist::SameFileUri(mine, c.other), c.same);
    EXPECT_EQ(recentlist::SameFileUri(c.other, mine), c.same);
  }
  // Addresses that name no file are one only when they are spelt alike.
  EXPECT_TRUE(recentlist::SameFileUri("http://x/a%20b", "http://x/a%20b"));
  EXPECT_FALSE(recentlist::SameFileUri("http://x/a%20b", "http://x/a b"));
}

// Where the new entry goes, and what a list the reader refuses gives.
TEST(RecentListTest, TheEntryGoesBeforeTheRootsEnd) {
  const std::string entry = "  <bookmark href=\"file:///a\"/>\n";
  const struct {
    const char* list;
    const char* after;  // empty: the list is not rewritten
  } cases[] = {
      {"<xbel>\n</xbel>\n", "<xbel>\n  <bookmark href=\"file:///a\"/>\n</xbel>\n"},
      {"<xbel></xbel>", "<xbel>\n  <bookmark href=\"file:///a\"/>\n</xbel>"},
      {"<xbel version=\"1.0\"/>\n", "<xbel version=\"1.0\">\n  <bookmark href=\"file:///a\"/>\n</xbel>\n"},
      {"\xEF\xBB\xBF<xbel>\n</xbel>\n", "\xEF\xBB\xBF<xbel>\n  <bookmark href=\"file:///a\"/>\n</xbel>\n"},
      {"<xbel>\r\n  <bookmark href=\"file:///a\"/>\r\n</xbel>\r\n",
       "<xbel>\r\n  <bookmark href=\"file:///a\"/>\n</xbel>\r\n"},
      {"<xbel><bookmark href=\"file:///b\"/><bookmark href=\"file:///a\"/></xbel>",
       "<xbel><bookmark href=\"file:///b\"/>\n  <bookmark href=\"file:///a\"/>\n</xbel>"},
      {"<xbel>", ""},
      {"<xbel></xbel><xbel></xbel>", ""},
      {"<html></html>", ""},
      {"", ""},
      {" \n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.list)));
    const auto r = recentlist::PutBookmark(c.list, "file:///a", entry);
    if (!*c.after) {
      EXPECT_FALSE(r.has_value());
      continue;
    }
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, c.after);
  }
}

// The prefixes the entry uses are declared on it where the list's root
// does not declare them alike.
TEST(RecentListTest, TheEntryDeclaresThePrefixesTheRootLacks) {
  const std::vector<std::pair<std::string, std::string>> prefixes = {{"b", "urn:b"}, {"m", "urn:m"}};
  const std::string entry = "<bookmark href=\"file:///a\"><b:x/><m:y/></bookmark>\n";
  const struct {
    const char* root;
    const char* declared;
  } cases[] = {
      {"<xbel xmlns:b=\"urn:b\" xmlns:m=\"urn:m\">", ""},
      {"<xbel xmlns:m=\"urn:m\">", " xmlns:b=\"urn:b\""},
      {"<xbel xmlns:b=\"urn:otro\" xmlns:m=\"urn:m\">", " xmlns:b=\"urn:b\""},
      {"<xbel>", " xmlns:b=\"urn:b\" xmlns:m=\"urn:m\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    const auto r = recentlist::PutBookmark(std::string(c.root) + "\n</xbel>\n", "file:///a", entry, prefixes);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, std::string(c.root) + "\n<bookmark" + c.declared +
                      " href=\"file:///a\"><b:x/><m:y/></bookmark>\n" + "</xbel>\n");
  }
}

// A list the entry would spoil, or that a reader minding namespaces
// already refuses, is not rewritten.
TEST(RecentListTest, AListNoReaderWouldTakeIsNotWritten) {
  const struct {
    const char* what;
    const char* list;
    const char* entry;
  } cases[] = {
      {"a prefix nobody binds", "<xbel>\n</xbel>\n", "<bookmark href=\"file:///a\"><b:x/></bookmark>\n"},
      {"a name no UTF-8", "<xbel>\n</xbel>\n", "<bookmark href=\"file:///a\" name=\"B\xF1o\"/>\n"},
      {"a control character", "<xbel>\n</xbel>\n", "<bookmark href=\"file:///a\" name=\"\x01\"/>\n"},
      {"another program's unbound prefix", "<xbel><c:y/></xbel>", "<bookmark href=\"file:///a\"/>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(recentlist::PutBookmark(c.list, "file:///a", c.entry).has_value());
  }
}

}  // namespace
