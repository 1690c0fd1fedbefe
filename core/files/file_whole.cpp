// Whole-file reads, replacements and appends on suite paths.
#include <string>

#include "core/files/adds_file.h"
#include "core/files/os_file.h"

namespace {

// Creates the folders above the file; a name without a folder lies in the
// current folder, which is not created.
void CreateFolderOf(const std::string& fileName) {
  size_t slash = fileName.find_last_of("\\/");
  // "D:\logs\a.txt" passes on "D:\logs". A file in the root, such as "\a.txt", passes an empty
  // string, which the callee turns into "\" and creates nothing for. A folder that cannot be made
  // is not reported here; it shows up as the failure of the write that follows.
  if (slash != std::string::npos) AddsFile::Disk_CrearRutaDirectorios(fileName.substr(0, slash));
}

}  // namespace

std::string AddsFile::File_ReadBinary(const std::string& FileName, bool /*ReadOnly*/, bool /*BinaryMode*/) {
  osfile::ReadStatus status;
  return File_ReadBinary(FileName, status);
}

// The text is empty for a missing or unreadable file as well as for an empty one; only status
// tells them apart.
std::string AddsFile::File_ReadBinary(const std::string& FileName, osfile::ReadStatus& status) {
  std::string content;
  status = osfile::ReadAll(FileName, content);
  return content;
}

bool AddsFile::File_SaveBinary(const std::string& FileName, const std::string& Content) {
  bool saved;
  return File_SaveBinary(FileName, Content, saved);
}

// The result is true whatever the write did; saved alone carries its outcome.
bool AddsFile::File_SaveBinary(const std::string& FileName, const std::string& Content, bool& saved) {
  CreateFolderOf(FileName);
  saved = osfile::WriteAtomic(FileName, Content);
  return true;
}

bool AddsFile::File_AppendBinary(const std::string& FileName, const std::string& Content,
                                 bool ExitIfNotExist) {
  bool saved;
  return File_AppendBinary(FileName, Content, ExitIfNotExist, saved);
}

bool AddsFile::File_AppendBinary(const std::string& FileName, const std::string& Content,
                                 bool /*ExitIfNotExist*/, bool& saved) {
  CreateFolderOf(FileName);
  saved = osfile::Append(FileName, Content);
  return true;
}

// Content must end in terminator: the next call can cut the file back to its last terminator
// before it writes, which would remove an unterminated record.
bool AddsFile::File_AppendRecord(const std::string& FileName, const std::string& Content, char terminator,
                                 bool& saved) {
  CreateFolderOf(FileName);
  saved = osfile::AppendRecord(FileName, Content, terminator);
  return true;
}
