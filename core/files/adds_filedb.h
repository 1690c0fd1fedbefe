#pragma once
// AddsFileDB: the members of the utility class for record files.
//
// A record file (".dbs": Empresas.dbs, Choferes.dbs, a day's services, the
// message history) is a run of records, each its fields followed by the
// byte 245, each field its text followed by the byte 244.  No header, no
// count, no escaping.  Readers give a table of (record, field) cells; the
// table grows with the file, so a busy day is read whole.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/os_file.h"

// A table of text cells indexed (record, field) from 0.  A cell the file did
// not fill has no value; a field that was present holds its text, possibly
// empty.  Reading outside the filled part answers "no value", so a caller
// may walk rows until the first one without a value.
class FileDBTable {
 public:
  using Cell = std::optional<std::string>;

  FileDBTable() = default;

  // Rows the table holds (a record without any field still takes its row).
  size_t Rows() const { return rows_.size(); }
  // Cells held by one row (0 for a row without values or past the end).
  size_t Fields(size_t row) const { return row < rows_.size() ? rows_[row].size() : 0; }

  bool HasValue(size_t row, size_t field) const;
  // The cell, or no value outside the table.
  const Cell& At(size_t row, size_t field) const;
  // The cell's text form: its text, or "" for a cell without value.
  const std::string& Text(size_t row, size_t field) const;

  // Stores a text, growing the table as needed; cells passed over have no value.
  void Set(size_t row, size_t field, std::string value);
  // Adds a row without values at the end and returns its index.
  size_t AddRow();

  bool operator==(const FileDBTable&) const = default;

 private:
  std::vector<std::vector<Cell>> rows_;
};

class AddsFileDB {
 public:
  static constexpr char kFieldEnd = '\xF4';
  static constexpr char kRecordEnd = '\xF5';

  // Reads a record file.  No value when the file is missing, empty or
  // cannot be read; `status`, when given, tells those apart (a caller that
  // writes the table back must not do so over an unreadable file).  A file
  // without any record terminator gives a table without rows.  Bytes after
  // the last record terminator (a record torn by an append that never
  // finished) are left out; `tornTail`, when given, tells whether there
  // were any.  A read waits for an append that is running, so the record
  // it writes is read whole or not at all.
  static std::optional<FileDBTable> FileDB_Leer(std::string_view slFile, osfile::ReadStatus* status = nullptr,
                                                bool* tornTail = nullptr);

  // Replaces the file with records of cells (row, 0) and (row, 1), from row
  // 0 up to the first row whose two cells are both empty.  Missing folders
  // are created; the file is replaced atomically.  False when not written;
  // a cell to be written that holds a record mark is refused whole
  // (FileDB_Writable): nothing is written.
  static bool FileDB_Grabar(std::string_view slFile, const FileDBTable& slArray);

  // Appends one record of two fields, creating the file and its folders.
  // A torn record at the end of the file (an append killed half-way) is
  // cut off first, so the new record never glues onto it.  False when
  // nothing was appended, as for a field that holds a record mark.
  static bool FileDB_Agregar(std::string_view slFile, std::string_view slContenidoA,
                             std::string_view slContenidoB);

  // Reads as FileDB_Leer, but always answers a table (without values when
  // nothing was read).  A name holding "\" is looked for in its folder first
  // (matching without regard to case, wildcards allowed); not found gives
  // the empty table.  After each record `LabelStatus`, when given, receives
  // the number of the record just read (0 for the first), and the window
  // gets to process its events.
  static FileDBTable ARRAY_Load(std::string_view FileName,
                                const std::function<void(long long)>& LabelStatus = {},
                                osfile::ReadStatus* status = nullptr);

  // As FileDB_Grabar.
  static bool ARRAY_Save(std::string_view FileName, const FileDBTable& slArray);

  // Appends as FileDB_Agregar, torn tail cut off alike.  Answers an empty text when FileName holds
  // "\" and the file was not there before the append, no value otherwise.
  // `appended`, when given, tells whether the record reached the file.
  static std::optional<std::string> ARRAY_Append(std::string_view FileName, std::string_view slContenidoA,
                                                 std::string_view slContenidoB, bool* appended = nullptr);

  // The format itself, for callers that hold the bytes already.
  // `onRecord` is called after each record with its index; `tornTail` as
  // for FileDB_Leer.
  static FileDBTable FileDB_Parse(std::string_view content, const std::function<void(size_t)>& onRecord = {},
                                  bool* tornTail = nullptr);
  // The records of the bytes as FileDB_Parse reads them, in order, each as
  // the views of its fields into `content`: nothing is copied, so a reader
  // that looks at a few fields of each record needs no room for the others
  // (a day file as large as the memory left for it still reads).
  static void FileDB_ForEachRecord(std::string_view content,
                                   const std::function<void(std::span<const std::string_view>)>& visit,
                                   bool* tornTail = nullptr);
  static std::string FileDB_Format(const FileDBTable& table);
  static std::string FileDB_Record(std::string_view a, std::string_view b);

  // Whether a text holds a record mark (244 or 245).  There is no escape
  // for them: a field holding one would cut its record and shift every
  // record after it, so the writers refuse it.
  static bool FileDB_HoldsMark(std::string_view text);
  // Whether no cell that FileDB_Format writes holds a record mark.
  static bool FileDB_Writable(const FileDBTable& table);
};
