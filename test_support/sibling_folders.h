#pragma once
// Folders beside siblings spelled the same in Windows-1252, for a step that
// runs in one of them and must leave the other as it was, and a folder's
// whole tree as one text to compare before and after.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

// A folder a program runs in and its sibling, both below one scratch
// folder: names that Windows-1252 spells alike ("?mega", "??????"), each
// of the pair taken as the program's in turn, and a name holding "\"
// beside the folder that its suite text reads as.  The sibling's first
// component is the folder below the scratch folder that holds it.
struct SiblingFolders {
  std::string mine, sibling;
  std::string SiblingRoot() const { return sibling.substr(0, sibling.find('/')); }
};

// The pair as a test's name shows it, each byte outside ASCII as \xNN.
inline void PrintTo(const SiblingFolders& p, std::ostream* os) {
  const auto escaped = [](const std::string& name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
      if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
      } else {
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
      }
    }
    return out;
  };
  *os << escaped(p.mine) << " beside " << escaped(p.sibling);
}

inline std::vector<SiblingFolders> SiblingFolderTable() {
  const std::string omega = "\xCE\xA9mega", sigma = "\xCE\xA3mega";               // Ωmega, Σmega
  const std::string moscow = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";  // Москва
  const std::string samara = "\xD0\xA1\xD0\xB0\xD0\xBC\xD0\xB0\xD1\x80\xD0\xB0";  // Самара
  // "ñmega" as the Windows-1252 bytes a Windows share or a FAT diskette
  // gives, beside another such name of other case, beside the UTF-8 one,
  // and the UTF-8 one beside it.
  const std::string ansiOmega = "\xF1mega", ansiOmegaUpper = "\xD1MEGA", utf8Omega = "\xC3\xB1mega";
  return {{omega, sigma},
          {sigma, omega},
          {moscow + "/Cias", samara + "/Cias"},
          {samara + "/Cias", moscow + "/Cias"},
          {"suite\\real", "suite/real"},
          {ansiOmega, ansiOmegaUpper},
          {ansiOmega, utf8Omega},
          {utf8Omega, ansiOmega},
          {ansiOmega + "/Cias", utf8Omega + "/Cias"}};
}

// A file that a folder lists beside a sibling whose name the listed file's
// suite text would reach as well, were it looked up again: Windows-1252
// bytes beside the same name in UTF-8, and in UTF-8 of another case; a
// byte Windows-1252 leaves unassigned, or a letter beyond Windows-1252,
// beside the literal "?" of its spelling; a "\" inside a name beside the
// folder that its text reads as, holding the rest of the name; a name
// without extension beside one that its "name.*" matches.  Both are paths
// below the folder; the sibling may lie in a folder of its own, which the
// listing does not list as a file.
struct SiblingFiles {
  std::string listed, sibling;
};

inline void PrintTo(const SiblingFiles& p, std::ostream* os) {
  PrintTo(SiblingFolders{p.listed, p.sibling}, os);
}

inline std::vector<SiblingFiles> SiblingFileTable() {
  const std::string omegaAbc =
      "\xCE\xA9"
      "abc";                                 // Ωabc
  return {{"B\xF1o.tti", "B\xC3\xB1o.tti"},  // "Bño.tti" in bytes and in UTF-8
          {"B\xF1o.tti", "B\xC3\x91O.TTI"},  // ... and "BÑO.TTI"
          {"B\x81o.tti", "B?o.tti"},        {omegaAbc + ".tti", "?abc.tti"},
          {"a\\b.tti", "a/b.tti"},          {omegaAbc, "?abc.tti"}};
}

// A program's folder and a folder chosen in its folder dialog, both below
// one scratch folder, whose suite text would lead elsewhere: into the
// program's own folder (a literal "?mega", a folder below it or a name
// holding "\" that reads as below it, beside the program's "Ωmega"; "Ωmega"
// beside the program's literal "?mega") or a sibling installation's folder
// spelled as the program's own ("Иван/Datos" beside the program's "Петр").
struct StrayPick {
  const char* why;
  std::string program, chosen;
};

inline std::vector<StrayPick> StrayPickTable() {
  const std::string omega = "\xCE\xA9mega";  // Ωmega
  const std::string petr = "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80",
                    ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";  // Петр, Иван
  return {{"a literal ?mega beside the program's Ωmega", omega, "?mega"},
          {"a folder below a literal ?mega", omega, "?mega/sub"},
          {"a name holding \\ that reads as below Ωmega", omega, "?mega\\sub"},
          {"a sibling installation's folder", "s/" + petr, "s/" + ivan + "/Datos"},
          {"Ωmega beside the program's literal ?mega", "?mega", omega}};
}

// A folder's whole tree as one text: each entry below it (sorted, links
// not followed) with its kind and mode, and a file's bytes or a link's end.
inline std::string FolderTree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path p = it->path();
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) continue;
    std::string line = fs::relative(p, root, ec).string() + " " + std::to_string(st.st_mode) + " ";
    if (S_ISLNK(st.st_mode)) {
      line += fs::read_symlink(p, ec).string();
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(p, std::ios::binary);
      line.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace testing_support
