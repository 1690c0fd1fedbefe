/*
 * Loads, saves and appends record files. A read takes the whole file into memory through
 * osfile::ReadAll and hands the bytes to FileDB_Parse; a write first makes the parent folder, then
 * passes formatted bytes to osfile::WriteAtomic or osfile::Append. The FileDB_ and ARRAY_ members
 * share the same save and append helpers, while ARRAY_Load and ARRAY_Append also look up names
 * holding a backslash in their folder.
 */
#include <filesystem>
#include <system_error>

#include "core/adds_filedb.h"
#include "core/event_pump.h"
#include "core/os_path.h"

namespace {

// Creates the folders above a file, as a whole-file save does.
void MakeFolderOf(std::string_view suiteFile) {
  size_t cut = suiteFile.find_last_of("\\/");
  // A bare file name, or one directly under a leading separator, has no folder to create.
  if (cut == std::string_view::npos || cut == 0) return;
  std::string native = ospath::Native(suiteFile.substr(0, cut));
  if (native.empty()) return;
  std::error_code ec;
  // The error code keeps a failure from throwing; the write that follows gives the result.
  std::filesystem::create_directories(native, ec);
}

// A name holding "\" is looked for in its folder before it is read: the
// folder's entries matched against the name (wildcards allowed).
bool FoundInFolder(std::string_view fileName) {
  size_t cut = fileName.rfind('\\');
  // The folder keeps its final backslash: "C:\a\b.dbs" splits into "C:\a\" and "b.dbs".
  std::string_view folder = fileName.substr(0, cut + 1);
  std::string_view name = fileName.substr(cut + 1);
  if (name.empty()) return false;
  std::string native = folder.empty() ? std::string(".") : ospath::Native(folder);
  if (native.empty()) return false;
  for (const auto& e : ospath::ListFolder(native)) {
    if (ospath::MaskMatch(name, e.name)) return true;
  }
  return false;
}

bool Save(std::string_view file, const FileDBTable& table) {
  MakeFolderOf(file);
  return osfile::WriteAtomic(file, AddsFileDB::FileDB_Format(table));
}

bool Append(std::string_view file, std::string_view a, std::string_view b) {
  MakeFolderOf(file);
  return osfile::Append(file, AddsFileDB::FileDB_Record(a, b));
}

}  // namespace

std::optional<FileDBTable> AddsFileDB::FileDB_Leer(std::string_view slFile, osfile::ReadStatus* status) {
  std::string content;
  osfile::ReadStatus st = osfile::ReadAll(slFile, content);
  if (status) *status = st;
  // An existing empty file gives no value too, but its status is Ok.
  if (st != osfile::ReadStatus::Ok || content.empty()) return std::nullopt;
  return FileDB_Parse(content);
}

bool AddsFileDB::FileDB_Grabar(std::string_view slFile, const FileDBTable& slArray) {
  return Save(slFile, slArray);
}

bool AddsFileDB::FileDB_Agregar(std::string_view slFile, std::string_view slContenidoA,
                                std::string_view slContenidoB) {
  return Append(slFile, slContenidoA, slContenidoB);
}

FileDBTable AddsFileDB::ARRAY_Load(std::string_view FileName,
                                   const std::function<void(long long)>& LabelStatus,
                                   osfile::ReadStatus* status) {
  // Set beforehand so that a failed folder lookup, which returns before any read, reports Missing.
  if (status) *status = osfile::ReadStatus::Missing;
  if (FileName.find('\\') != std::string_view::npos && !FoundInFolder(FileName)) return {};
  std::string content;
  osfile::ReadStatus st = osfile::ReadAll(FileName, content);
  if (status) *status = st;
  if (st != osfile::ReadStatus::Ok) return {};
  // A long load keeps the window responsive.
  return FileDB_Parse(content, [&](size_t row) {
    if (LabelStatus) LabelStatus(static_cast<long long>(row));
    // Events run in the middle of the parse, so their handlers can execute before the table is
    // returned.
    pump::ProcessEvents();
  });
}

bool AddsFileDB::ARRAY_Save(std::string_view FileName, const FileDBTable& slArray) {
  return Save(FileName, slArray);
}

std::optional<std::string> AddsFileDB::ARRAY_Append(std::string_view FileName, std::string_view slContenidoA,
                                                    std::string_view slContenidoB, bool* appended) {
  bool checked = FileName.find('\\') != std::string_view::npos;
  // Looked up before the append, which may itself create the file.
  bool wasThere = checked && FoundInFolder(FileName);
  bool ok = Append(FileName, slContenidoA, slContenidoB);
  if (appended) *appended = ok;
  // The empty text marks a file not found beforehand, even if the append failed; only `appended`
  // tells success.
  if (checked && !wasThere) return std::string();
  return std::nullopt;
}
