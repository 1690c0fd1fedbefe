/*
 * Builds a worksheet as a stream of records, each an opcode, a body length and the body, with
 * numbers low byte first. CreateFile opens the output and makes the state Open; the setters and
 * cell writers check their arguments and append records; CloseFile adds the end record and
 * commits. Sheet records reach buffer_ through Put and Append, cell records through the header's
 * PutCell, and both advance used_, so records land in call order. Page breaks are the exception:
 * they wait in pageBreaks_ until the close.
 */
#include "apps/report_generators/excel_file/excel_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/base/posix_io.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"

namespace {

// Callers get these as plain numbers, so the values are part of the interface. The header repeats
// 6 and 52 for its inline cell writers, and both copies must agree.
constexpr int16_t kOk = 0;
constexpr int16_t kOverflow = 6;
constexpr int16_t kBadFileMode = 52;
constexpr int16_t kPermissionDenied = 70;
constexpr int16_t kPathFileAccess = 75;
constexpr int16_t kPathNotFound = 76;

constexpr uint16_t kBof = 0x0009;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kInteger = 0x0002;
constexpr uint16_t kProtect = 0x0012;
constexpr uint16_t kHeader = 0x0014;
constexpr uint16_t kFooter = 0x0015;
constexpr uint16_t kHorizontalPageBreaks = 0x001B;
constexpr uint16_t kFormat = 0x001E;
constexpr uint16_t kFormatCount = 0x001F;
constexpr uint16_t kColWidth = 0x0024;
constexpr uint16_t kPrintGridLines = 0x002B;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kFont = 0x0031;

constexpr uint16_t kBiffVersion = 2;
constexpr uint16_t kWorksheet = 0x0010;

// Room for the count and the rows in one record body.
constexpr size_t kMaxPageBreaks = (0xFFFF - 2) / 2;

void AddU8(std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF); }
void AddU16(std::string& s, unsigned v) {
  AddU8(s, v);
  AddU8(s, v >> 8);
}
// Shifting the bit pattern gives low byte first whatever the byte order of the host.
void AddDouble(std::string& s, double d) {
  uint64_t bits = std::bit_cast<uint64_t>(d);
  for (int i = 0; i < 8; ++i) AddU8(s, static_cast<unsigned>(bits >> (8 * i)));
}

int16_t ErrnoCode(int err) { return (err == EACCES || err == EPERM) ? kPermissionDenied : kPathFileAccess; }

}  // namespace

// The order is fixed, since a cell names its format by position: 4 is "#,##0.00" and 9 is "0%".
// Inserting an entry would change the look of cells written with a later number.
const std::vector<std::string>& ExcelFile::DefaultFormats() {
  static const std::vector<std::string> formats = {
      "General",
      "0",
      "0.00",
      "#,##0",
      "#,##0.00",
      R"(#,##0\ "$";\-#,##0\ "$")",
      R"(#,##0\ "$";[Red]\-#,##0\ "$")",
      R"(#,##0.00\ "$";\-#,##0.00\ "$")",
      R"(#,##0.00\ "$";[Red]\-#,##0.00\ "$")",
      "0%",
      "0.00%",
      "0.00E+00",
      "dd/mm/yy",
      R"(dd/\ mmm\ yy)",
      R"(dd/\ mmm)",
      R"(mmm\ yy)",
      R"(h:mm\ AM/PM)",
      R"(h:mm:ss\ AM/PM)",
      "hh:mm",
      "hh:mm:ss",
      R"(dd/mm/yy\ hh:mm)",
      "##0.0E+0",
      "mm:ss",
      "@",
  };
  return formats;
}

// The cast to unsigned keeps the bit pattern, so CloseFile can pass rows above 32767 through
// int16_t: 39999 becomes -25537 and still comes out as the bytes 3F 9C.
std::string ExcelFile::MKI(int16_t x) {
  std::string s;
  AddU16(s, static_cast<uint16_t>(x));
  return s;
}

// Both checks come before the first Append, so a refused record leaves no bytes behind. The length
// field has 16 bits, hence the limit of 65535.
int16_t ExcelFile::Put(uint16_t opcode, std::string_view body) {
  if (state_ != State::Open) return kBadFileMode;
  if (body.size() > 0xFFFF) return kOverflow;
  char head[4];
  Le16(Le16(head, opcode), static_cast<unsigned>(body.size()));
  Append(std::string_view(head, sizeof head));
  Append(body);
  return kOk;
}

// A record may be split across two flushes here. A buffer filled to the last byte is flushed only
// when more bytes arrive.
void ExcelFile::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kBufferSize) Flush();
    const size_t n = std::min(bytes.size(), kBufferSize - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

// No result is returned from here; the outcome of the writing reaches the caller through Commit in
// CloseFile.
void ExcelFile::Flush() {
  if (used_ > 0) file_.Write(std::string_view(buffer_.get(), used_));
  used_ = 0;
}

// One length byte precedes the text, hence 255. A longer text is refused, not cut as WriteText
// does, and that is told before a missing file.
int16_t ExcelFile::PutText(uint16_t opcode, std::string_view text) {
  if (text.size() > 255) return kOverflow;
  std::string body;
  AddU8(body, static_cast<unsigned>(text.size()));
  body.append(text);
  return Put(opcode, body);
}

int16_t ExcelFile::PutFlag(uint16_t opcode, bool value) {
  std::string body;
  AddU16(body, value ? 1 : 0);
  return Put(opcode, body);
}

int16_t ExcelFile::CreateFile(std::string_view FileName) {
  if (state_ == State::Open) {
    // When this close fails the new file is not started, but the state is Closed by then, so
    // another CreateFile goes ahead.
    int16_t rc = CloseFile();
    if (rc != kOk) return rc;
  }
  std::string native = ospath::Native(FileName);
  if (native.empty()) return kPathNotFound;
  if (const posix_io::StatResult st = posix_io::Stat(native); st) {
    if (S_ISDIR(st.st.st_mode)) return kPathFileAccess;
    // The old report goes now, so a failed run never leaves it standing
    // as if it were the new one.
    if (::unlink(native.c_str()) != 0) return ErrnoCode(errno);
  }
  auto slash = native.rfind('/');
  // "/a/r.xls" gives "/a", "/r.xls" gives "/" and a bare "r.xls" gives the current folder.
  std::string folder = slash == std::string::npos ? "." : native.substr(0, slash == 0 ? 1 : slash);
  if (const posix_io::StatResult st = posix_io::Stat(folder); !st || !S_ISDIR(st.st.st_mode))
    return kPathNotFound;
  if (::access(folder.c_str(), W_OK) != 0) return ErrnoCode(errno);

  if (!file_.Open(FileName)) return ErrnoCode(errno);
  // Must precede the first Put, which refuses records in any other state.
  state_ = State::Open;
  // Kept from one file to the next: fresh pages cost more than the writing.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  used_ = 0;
  std::string bof;
  AddU16(bof, kBiffVersion);
  AddU16(bof, kWorksheet);
  Put(kBof, bof);
  WriteDefaultFormats();
  // InsertHorizPageBreak works without an open file, so breaks collected earlier are dropped here.
  pageBreaks_.clear();
  return kOk;
}

int16_t ExcelFile::CloseFile() {
  if (state_ == State::NoFile) return kOk;
  if (state_ == State::Closed) return kBadFileMode;
  if (!pageBreaks_.empty()) {
    // Exchange sort, as the list is short and must come out ascending.
    for (size_t end = pageBreaks_.size(); end > 1; --end) {
      // Each pass moves the largest remaining row to position end - 1: 5, 2, 4 becomes 2, 4, 5 in
      // one pass. Equal rows are not swapped and both stay.
      for (size_t i = 0; i + 1 < end; ++i) {
        if (pageBreaks_[i] > pageBreaks_[i + 1]) std::swap(pageBreaks_[i], pageBreaks_[i + 1]);
      }
    }
    // The count is at most kMaxPageBreaks, 32766, so it fits int16_t and the body of 2 + 2 * 32766
    // = 65534 bytes fits one record.
    std::string body = MKI(static_cast<int16_t>(pageBreaks_.size()));
    for (uint16_t row : pageBreaks_) body += MKI(static_cast<int16_t>(row));
    Put(kHorizontalPageBreaks, body);
  }
  Put(kEof, {});
  // Set after the last Put, which needs the Open state, and before Commit, so that a failed commit
  // also leaves the file closed and a second call returns 52.
  state_ = State::Closed;
  Flush();
  return file_.Commit() ? kOk : kPathFileAccess;
}

int16_t ExcelFile::InsertHorizPageBreak(int32_t lrow) {
  if (!FitsRowCol(lrow) || pageBreaks_.size() >= kMaxPageBreaks) return kOverflow;
  // Stored zero-based, which lets row 65536 fit the 16-bit field as 65535.
  pageBreaks_.push_back(static_cast<uint16_t>(lrow - 1));
  return kOk;
}

// The place and attributes are checked first, then the value is converted, and only PutCell looks
// at the state. An unknown ValueType returns 0 without needing a file, provided the place fits.
int16_t ExcelFile::WriteValue(int32_t ValueType, int32_t CellFontUsed, int32_t Alignment,
                              int32_t HiddenLocked, int32_t lrow, int32_t lcol, const CellValue& Value,
                              int32_t CellFormat, bool /*pdebug*/) {
  unsigned a[3];
  if (!CellPlace(CellFontUsed, Alignment, HiddenLocked, lrow, lcol, CellFormat, a)) return kOverflow;
  switch (ValueType) {
    case 0: {
      double d = 0;
      if (int rc = cellvalue::ToNumber(Value, d)) return static_cast<int16_t>(rc);
      // A NaN would pass both range comparisons below and reach the cast to unsigned.
      if (!std::isfinite(d)) return kOverflow;
      double r = std::rint(d);  // halves to even (rint: nearbyint without its cost)
      // The range applies to the rounded value: 32767.4 goes as 32767, while 32767.5 rounds to
      // 32768 and is refused.
      if (r < -32768 || r > 32767) return kOverflow;
      // The INTEGER record holds an unsigned value: every reader would
      // show -1 as 65535.  A negative whole number goes as a NUMBER.
      if (r < 0) return PutNumber(lrow, lcol, a, r);
      char v[2];
      Le16(v, static_cast<unsigned>(r));
      return PutCell(kInteger, lrow, lcol, a, std::string_view(v, 2));
    }
    case 1: {
      double d = 0;
      if (int rc = cellvalue::ToNumber(Value, d)) return static_cast<int16_t>(rc);
      return PutNumber(lrow, lcol, a, d);
    }
    case 2: {
      // A text value is written from where it stands; others are converted.
      if (Value.kind() == CellValue::Kind::Text)
        return WriteText(CellFontUsed, Alignment, HiddenLocked, lrow, lcol, Value.text(), CellFormat);
      std::string converted;
      if (int rc = cellvalue::ToText(Value, converted)) return static_cast<int16_t>(rc);
      return WriteText(CellFontUsed, Alignment, HiddenLocked, lrow, lcol, converted, CellFormat);
    }
    default:
      return kOk;
  }
}

// The margin number itself becomes the opcode, so the check only makes sure that it fits 16 bits.
int16_t ExcelFile::SetMargin(int32_t Margin, double MarginValue) {
  if (Margin < 0 || Margin > 0xFFFF) return kOverflow;
  std::string body;
  AddDouble(body, MarginValue);
  return Put(static_cast<uint16_t>(Margin), body);
}

int16_t ExcelFile::SetColumnWidth(int32_t FirstColumn, int32_t LastColumn, int32_t WidthValue) {
  if (FirstColumn < 1 || FirstColumn > 256 || LastColumn < 1 || LastColumn > 256) return kOverflow;
  // A negative width would land in the unsigned field as a huge one.
  if (WidthValue < 0 || WidthValue > 127) return kOverflow;
  std::string body;
  AddU8(body, static_cast<unsigned>(FirstColumn - 1));
  AddU8(body, static_cast<unsigned>(LastColumn - 1));
  // The field counts 256ths of a character: 12 is stored as 3072, and the largest width, 127, as
  // 32512.
  AddU16(body, static_cast<unsigned>(WidthValue * 256));
  return Put(kColWidth, body);
}

int16_t ExcelFile::SetFont(std::string_view FontName, int32_t FontHeight, int32_t FontFormat) {
  if (FontName.size() > 255 || FontHeight < 0 || FontHeight > 1638 || !FitsByte(FontFormat)) return kOverflow;
  std::string body;
  // The height is stored in twentieths of a point: 10 becomes 200, and the limit of 1638 gives
  // 32760, still within a signed 16-bit field.
  AddU16(body, static_cast<unsigned>(FontHeight * 20));
  AddU8(body, static_cast<unsigned>(FontFormat));
  AddU8(body, 0);
  AddU8(body, static_cast<unsigned>(FontName.size()));
  body.append(FontName);
  return Put(kFont, body);
}

int16_t ExcelFile::SetHeader(std::string_view HeaderText) { return PutText(kHeader, HeaderText); }

int16_t ExcelFile::SetFooter(std::string_view FooterText) { return PutText(kFooter, FooterText); }

int16_t ExcelFile::SetFilePassword(std::string_view PasswordText) {
  // Checked here because PasswordKey and PasswordVerifier cut a longer password to 15 characters
  // without telling.
  if (PasswordText.empty() || PasswordText.size() > 15) return kOverflow;
  std::string body;
  AddU16(body, PasswordKey(PasswordText));
  AddU16(body, PasswordVerifier(PasswordText));
  return Put(kFilePass, body);
}

void ExcelFile::PrintGridLines(bool newvalue) { PutFlag(kPrintGridLines, newvalue); }

void ExcelFile::ProtectSpreadsheet(bool newvalue) { PutFlag(kProtect, newvalue); }

int16_t ExcelFile::WriteDefaultFormats() {
  const auto& formats = DefaultFormats();
  std::string count;
  // The record holds the highest index of the table, not its size.
  AddU16(count, static_cast<unsigned>(formats.size() - 1));
  // Without an open file this first record already returns 52, and no format is tried.
  if (int16_t rc = Put(kFormatCount, count)) return rc;
  for (const std::string& f : formats) {
    if (int16_t rc = PutText(kFormat, f)) return rc;
  }
  return kOk;
}
