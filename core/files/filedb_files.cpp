/*
 * Loads, saves and extends files of marked records, joining the table code's text format to the
 * file layer's locked appends and atomic replacement. The FileDB_ and ARRAY_ methods share the
 * Save and Append helpers, which refuse text holding a field or record mark before the file is
 * touched. Loads take the whole file into memory, after a bounded wait for a running append, and
 * parse it from there.
 */
#include "core/base/event_pump.h"
#include "core/files/adds_file.h"
#include "core/files/adds_filedb.h"

namespace {

// A name holding "\" is looked for in its folder before it is read.  The
// listing goes through an instance of its own, so no caller's file list
// changes under it.
bool FoundInFolder(std::string_view fileName) {
  size_t cut = fileName.rfind('\\');
  std::string folder(fileName.substr(0, cut + 1));
  std::string name(fileName.substr(cut + 1));
  if (name.empty()) return false;
  AddsFile lister;
  return lister.File_ContarArchivos(folder, name) > 0;
}

bool Save(std::string_view file, const FileDBTable& table) {
  // The rows to be written are all checked first, so a refused save leaves the old file as it was.
  if (!AddsFileDB::FileDB_Writable(table)) return false;
  bool saved = false;
  AddsFile::File_SaveBinary(std::string(file), AddsFileDB::FileDB_Format(table), saved);
  return saved;
}

// A record of an append killed half-way is cut off first, so the new
// record does not glue onto it (losing both).
bool Append(std::string_view file, std::string_view a, std::string_view b) {
  if (AddsFileDB::FileDB_HoldsMark(a) || AddsFileDB::FileDB_HoldsMark(b)) return false;
  bool saved = false;
  AddsFile::File_AppendRecord(std::string(file), AddsFileDB::FileDB_Record(a, b), AddsFileDB::kRecordEnd,
                              saved);
  return saved;
}

}  // namespace

std::optional<FileDBTable> AddsFileDB::FileDB_Leer(std::string_view slFile, osfile::ReadStatus* status,
                                                   bool* tornTail) {
  if (tornTail) *tornTail = false;
  std::string content;
  const osfile::ReadStatus st = osfile::ReadRecords(slFile, content);
  if (status) *status = st;
  // An empty file gives no table although status is Ok. A file with bytes but no complete record
  // gives a table without rows, and tornTail is true.
  if (st != osfile::ReadStatus::Ok || content.empty()) return std::nullopt;
  return FileDB_Parse(content, {}, tornTail);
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
  if (status) *status = osfile::ReadStatus::Missing;
  // status already reads Missing, so a file not found in its folder is reported as such without
  // being opened.
  if (FileName.find('\\') != std::string_view::npos && !FoundInFolder(FileName)) return {};
  std::string content;
  const osfile::ReadStatus st = osfile::ReadRecords(FileName, content);
  if (status) *status = st;
  if (st != osfile::ReadStatus::Ok) return {};
  // A long load keeps the window responsive.
  return FileDB_Parse(content, [&](size_t row) {
    if (LabelStatus) LabelStatus(static_cast<long long>(row));
    // Handlers run in the middle of the parse, but content and the growing table are local to this
    // call.
    pump::ProcessEvents();
  });
}

bool AddsFileDB::ARRAY_Save(std::string_view FileName, const FileDBTable& slArray) {
  return Save(FileName, slArray);
}

std::optional<std::string> AddsFileDB::ARRAY_Append(std::string_view FileName, std::string_view slContenidoA,
                                                    std::string_view slContenidoB, bool* appended) {
  bool checked = FileName.find('\\') != std::string_view::npos;
  // Looked up before the append, which creates a missing file and would hide that it was new.
  bool wasThere = checked && FoundInFolder(FileName);
  bool ok = Append(FileName, slContenidoA, slContenidoB);
  if (appended) *appended = ok;
  // The empty string tells only that the path was not found beforehand; whether the record was
  // written is told by appended.
  if (checked && !wasThere) return std::string();
  return std::nullopt;
}
