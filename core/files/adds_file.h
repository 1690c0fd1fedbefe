#pragma once
// AddsFile: the members of the utility class for whole files and folder
// paths.  Paths are the suite's texts ("C:\Ostrevo\Eventos\", "\\PC1\x\",
// relative names, or POSIX paths); they reach the file system through
// ospath::Native.  Files hold the texts' bytes exactly: nothing is added,
// stripped or translated.
#include <string>
#include <vector>

#include "core/files/os_file.h"

class AddsFile {
 public:
  // The whole file as text; "" when it is missing or cannot be read.  The
  // file is only ever opened for reading, whatever the flags say.
  static std::string File_ReadBinary(const std::string& FileName, bool ReadOnly = false,
                                     bool BinaryMode = false);
  // The same, telling a missing file (Missing) from one that exists but
  // could not be read (Unreadable).  Callers that write the file back must
  // not save over an Unreadable one.
  static std::string File_ReadBinary(const std::string& FileName, osfile::ReadStatus& status);

  // Creates the missing folders of the path, then replaces the file with
  // exactly `Content` through a temporary file and a rename.  Answers true
  // whatever happened, as its callers have always expected.
  static bool File_SaveBinary(const std::string& FileName, const std::string& Content);
  // The same; `saved` tells whether the file now holds `Content`.
  static bool File_SaveBinary(const std::string& FileName, const std::string& Content, bool& saved);

  // Creates the missing folders, then adds `Content` after the file's last
  // byte, creating the file when missing.  `ExitIfNotExist` has no effect.
  // Answers true; the overload with `saved` tells whether it was written.
  static bool File_AppendBinary(const std::string& FileName, const std::string& Content,
                                bool ExitIfNotExist = false);
  static bool File_AppendBinary(const std::string& FileName, const std::string& Content, bool ExitIfNotExist,
                                bool& saved);
  // As File_AppendBinary, for a file of records that each end in
  // `terminator`: whatever follows its last terminator (a record torn by
  // an append that never finished) is cut off before `Content` goes on.
  static bool File_AppendRecord(const std::string& FileName, const std::string& Content, char terminator,
                                bool& saved);

  // Creates every level of the folder path below its root ("C:\",
  // "\\server\share\", "/") and answers the number of levels; a level that
  // cannot be created is skipped.  A bare root has no level: 0.
  static int Disk_CrearRutaDirectorios(std::string completeDirectory);

  // Counts the entries (files and folders, not "." and "..") of the folder
  // that match the name or mask ("*", "?", no regard to case) and keeps
  // their names in File_ContarArchivos_Lista, sorted by name without regard
  // to case.  A non-empty folder gets its final "\" in the caller's
  // variable; an empty one is the current folder.  A missing folder: 0.
  int File_ContarArchivos(std::string& sSourcePath, const std::string& sFileMask);

  // Names found by the last File_ContarArchivos on this instance (item 1 of
  // the list is element 0).
  std::vector<std::string> File_ContarArchivos_Lista;

  // Eight random capital letters, "." and the extension (a leading "." of
  // the extension dropped).
  static std::string File_RandomFileName(const std::string& DefaultExtension);
  // The same, drawn again while the folder holds an entry of that name.  The
  // folder gets its final "\" in the caller's variable.  The check lists
  // through this instance and so empties File_ContarArchivos_Lista.
  std::string File_RandomFileName(const std::string& DefaultExtension, std::string& PathFile);

  // The present time as 16 digits "yyyymmddhhnnss" and hundredths.
  static std::string File_FileNameFromDateTime();
};
