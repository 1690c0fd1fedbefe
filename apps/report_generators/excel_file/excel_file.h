#pragma once
// ExcelFile writes one worksheet in BIFF2, the file format of version 2 of
// the spreadsheet, record by record in call order: CreateFile, the cell and
// sheet records, CloseFile.
//
// The records stream through a 64 KiB buffer into a temporary file beside
// the report, which CloseFile syncs and renames over the report's name, so
// a report is either complete on disk or not there at all; a failure to
// write it is CloseFile's result.  Operations return 0 on success or an error code:
//    6  a value does not fit its field (row, column, attribute byte, ...)
//   13  a text that does not read as a number
//   52  no file open (before CreateFile, or after CloseFile)
//   70  permission denied
//   75  the file could not be deleted, created or written
//   76  the folder of the file does not exist
//   94  a null value
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/report_generators/excel_file/cell_value.h"
#include "core/files/os_file.h"

class ExcelFile {
 public:
  // The published margin records, for SetMargin.
  static constexpr int32_t kLeftMargin = 0x26, kRightMargin = 0x27, kTopMargin = 0x28, kBottomMargin = 0x29;

  ExcelFile() = default;
  ExcelFile(const ExcelFile&) = delete;
  ExcelFile& operator=(const ExcelFile&) = delete;

  // Deletes an existing file of that name (a suite path), starts a new
  // file with BOF and the format table and empties the page-break list.
  // A file still open in this instance is closed (written) first.
  int16_t CreateFile(std::string_view FileName);

  // Writes the page breaks and EOF and writes the file to disk.  0 when no
  // file was ever opened; 52 when it is already closed.
  int16_t CloseFile();

  // Collects a 1-based row; written, sorted, by CloseFile.
  int16_t InsertHorizPageBreak(int32_t lrow);

  // One cell at 1-based row and column: ValueType 0 INTEGER, 1 NUMBER,
  // 2 LABEL (text cut to 255 characters); any other type writes nothing.
  // pdebug changes nothing.
  int16_t WriteValue(int32_t ValueType, int32_t CellFontUsed, int32_t Alignment, int32_t HiddenLocked,
                     int32_t lrow, int32_t lcol, const CellValue& Value, int32_t CellFormat = 0,
                     bool pdebug = false);
  // WriteValue of type 2 for a text, written from where it stands.
  int16_t WriteText(int32_t CellFontUsed, int32_t Alignment, int32_t HiddenLocked, int32_t lrow, int32_t lcol,
                    std::string_view text, int32_t CellFormat = 0) {
    unsigned a[3];
    if (!CellPlace(CellFontUsed, Alignment, HiddenLocked, lrow, lcol, CellFormat, a)) return kOverflowCode;
    if (text.size() > 255) text = text.substr(0, 255);
    const char length = static_cast<char>(text.size());
    return PutCell(kLabelRecord, lrow, lcol, a, std::string_view(&length, 1), text);
  }
  // WriteValue of type 1 for a number.
  int16_t WriteNumber(int32_t CellFontUsed, int32_t Alignment, int32_t HiddenLocked, int32_t lrow,
                      int32_t lcol, double value, int32_t CellFormat = 0) {
    unsigned a[3];
    if (!CellPlace(CellFontUsed, Alignment, HiddenLocked, lrow, lcol, CellFormat, a)) return kOverflowCode;
    return PutNumber(lrow, lcol, a, value);
  }

  // A margin record: Margin is its opcode (kLeftMargin ...), the body
  // the margin in inches.
  int16_t SetMargin(int32_t Margin, double MarginValue);

  // Width in characters (0 to 127) of the 1-based columns First to Last.
  int16_t SetColumnWidth(int32_t FirstColumn, int32_t LastColumn, int32_t WidthValue);

  // A FONT record: height in points, FontFormat the attribute byte
  // (1 bold, 2 italic, 4 underlined, 8 struck out, added together).
  int16_t SetFont(std::string_view FontName, int32_t FontHeight, int32_t FontFormat);

  int16_t SetHeader(std::string_view HeaderText);
  int16_t SetFooter(std::string_view FooterText);

  // FILEPASS with the obfuscation key and password verifier of the
  // password (1 to 15 characters).  Only the record is written: the records
  // after it are not obfuscated.
  int16_t SetFilePassword(std::string_view PasswordText);

  // Write-only properties; failures are ignored.
  void PrintGridLines(bool newvalue);
  void ProtectSpreadsheet(bool newvalue);

  // FORMATCOUNT and the 24 FORMAT records of the built-in table.
  int16_t WriteDefaultFormats();

  // The two bytes of x, low byte first.
  static std::string MKI(int16_t x);

  // The built-in format table, index = format number of attribute byte 2.
  static const std::vector<std::string>& DefaultFormats();

  // The FILEPASS values of a password (1 to 15 characters).
  static uint16_t PasswordKey(std::string_view password);
  static uint16_t PasswordVerifier(std::string_view password);

 private:
  enum class State { NoFile, Open, Closed };

  static constexpr int16_t kOverflowCode = 6;
  static constexpr int16_t kBadFileModeCode = 52;
  static constexpr uint16_t kNumberRecord = 0x0003;
  static constexpr uint16_t kLabelRecord = 0x0004;
  static constexpr size_t kBufferSize = 65536;

  static bool FitsByte(long long v) { return v >= 0 && v <= 255; }
  static bool FitsRowCol(int32_t v) { return v >= 1 && v <= 65536; }
  static char* Le16(char* p, unsigned v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
    return p + 2;
  }
  // The cell's place and its three attribute bytes (HiddenLocked, format
  // plus font, alignment); false when one does not fit.
  static bool CellPlace(int32_t CellFontUsed, int32_t Alignment, int32_t HiddenLocked, int32_t lrow,
                        int32_t lcol, int32_t CellFormat, unsigned (&a)[3]) {
    if (!FitsRowCol(lrow) || !FitsRowCol(lcol)) return false;
    const long long attr2 = static_cast<long long>(CellFormat) + CellFontUsed;
    if (!FitsByte(HiddenLocked) || !FitsByte(attr2) || !FitsByte(Alignment)) return false;
    a[0] = static_cast<unsigned>(HiddenLocked);
    a[1] = static_cast<unsigned>(attr2);
    a[2] = static_cast<unsigned>(Alignment);
    return true;
  }

  int16_t Put(uint16_t opcode, std::string_view body);
  int16_t PutText(uint16_t opcode, std::string_view text);
  int16_t PutFlag(uint16_t opcode, bool value);
  // A cell record: header, row, column, attribute bytes, then the value.
  // Every cell of a report passes here: it is written in place, in one
  // piece (at most 4 + 7 + 8 or 4 + 8 + 255 bytes).
  int16_t PutCell(uint16_t opcode, int32_t row, int32_t col, const unsigned (&a)[3], std::string_view value,
                  std::string_view text = {}) {
    if (state_ != State::Open) return kBadFileModeCode;
    const size_t body = 7 + value.size() + text.size();
    if (kBufferSize - used_ < 4 + body) Flush();
    char* p = buffer_.get() + used_;
    if constexpr (std::endian::native == std::endian::little) {
      // The four 16-bit fields in one store.
      const uint64_t head = uint64_t{opcode} | uint64_t{static_cast<uint16_t>(body)} << 16 |
                            uint64_t{static_cast<uint16_t>(row - 1)} << 32 |
                            uint64_t{static_cast<uint16_t>(col - 1)} << 48;
      std::memcpy(p, &head, sizeof head);
      p += sizeof head;
    } else {
      p = Le16(Le16(p, opcode), static_cast<unsigned>(body));
      p = Le16(p, static_cast<unsigned>(row - 1));
      p = Le16(p, static_cast<unsigned>(col - 1));
    }
    *p++ = static_cast<char>(a[0]);
    *p++ = static_cast<char>(a[1]);
    *p++ = static_cast<char>(a[2]);
    // The value is a label's length byte or a number's eight bytes: each
    // copied at once.
    if (value.size() == 1)
      *p = value[0];
    else if (value.size() == 8)
      std::memcpy(p, value.data(), 8);
    else
      std::memcpy(p, value.data(), value.size());
    if (!text.empty()) std::memcpy(p + value.size(), text.data(), text.size());
    used_ += 4 + body;
    return 0;
  }
  // A NUMBER record of the value, its eight bytes low byte first.
  int16_t PutNumber(int32_t row, int32_t col, const unsigned (&a)[3], double d) {
    char v[8];
    const uint64_t bits = std::bit_cast<uint64_t>(d);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(v, &bits, sizeof v);
    } else {
      for (int i = 0; i < 8; ++i) v[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    return PutCell(kNumberRecord, row, col, a, std::string_view(v, 8));
  }
  void Append(std::string_view bytes);
  void Flush();

  State state_ = State::NoFile;
  osfile::AtomicFile file_;
  std::unique_ptr<char[]> buffer_;  // records not yet handed to the file
  size_t used_ = 0;
  std::vector<uint16_t> pageBreaks_;
};
