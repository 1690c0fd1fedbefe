#pragma once
// The update server's protocol: the request addresses, the reading of its
// answers and the checks on the names it sends.  No window code.
#include <string>
#include <vector>

namespace updates {

// An answer cut at its first blank line: the header block and the body.
// Without a blank line the whole answer is the body.
struct ServerAnswer {
  std::string headers;
  std::string body;
  // The value of a header, the name compared without regard to case; ""
  // when missing.
  std::string Header(const std::string& name) const;
  // Its leading number; 0 when missing.
  long long HeaderNumber(const std::string& name) const;
};
ServerAnswer ReadAnswer(const std::string& raw);

// What the agent says of a request that got no answer at all.
std::string NoAnswerText();

// The names of a file-list body: CRs dropped, one name a line, ending at
// the first empty line or at a last line without its LF.
std::vector<std::string> ReadFileList(const std::string& body);

// Request addresses; the values are URL-encoded here.
std::string FileListUrl(const std::string& server, const std::string& empresa, const std::string& pcname,
                        const std::string& group);
std::string GetFileUrl(const std::string& server, const std::string& empresa, const std::string& group,
                       const std::string& pcname, const std::string& filename, const std::string& version);
std::string UploadConfigurationUrl(const std::string& server, const std::string& empresa,
                                   const std::string& pcname, const std::string& archive);
// The query of the configuration download, used as a file name under
// "/ostrevo/".
std::string DownloadConfigurationQuery(const std::string& empresa, const std::string& pcname);
// "/" + path + "/" as the download asks for it: encoded, with its "/" kept
// and blanks as "%20".
std::string ServerPath(const std::string& pathInServer);

// The program that an update of FileName ends first (a name with ".exe"
// in any case): the name without at most two leading folders.  "" for a
// name without ".exe".
std::string ProgramToEnd(const std::string& fileName);

// An update server as the agent is given it: a host name (letters,
// digits, "-" and "_" in dot-separated labels) or a dotted IPv4 address,
// with an optional ":" and port from 1 to 65535.  Nothing that could
// change the request's path, query or user.
bool IsServerAddress(const std::string& hostPort);

// A name that the server may have us write: relative, inside the suite
// folder (no root, drive, share, ".." part or control character).
bool IsSafeRelativeName(const std::string& name);

}  // namespace updates
