/*
 * Holds a table of optional text cells, whose rows may differ in length, and turns it into record
 * text and back. Parsing hands the fields of each terminated record to a visitor that adds a row.
 * Formatting and the check for marks share one walk over the rows, so the cells checked are
 * exactly the cells written. Nothing is escaped: a mark inside a cell would split it at the next
 * read, so the check has to come before the formatted text is saved.
 */
#include "core/files/adds_filedb.h"

namespace {
const FileDBTable::Cell kNoValue;
const std::string kEmpty;
}  // namespace

bool FileDBTable::HasValue(size_t row, size_t field) const { return At(row, field).has_value(); }

const FileDBTable::Cell& FileDBTable::At(size_t row, size_t field) const {
  // The row is tested before its length is read. A short row gives the shared empty cell for its
  // missing fields.
  if (row >= rows_.size() || field >= rows_[row].size()) return kNoValue;
  return rows_[row][field];
}

const std::string& FileDBTable::Text(size_t row, size_t field) const {
  const Cell& c = At(row, field);
  return c ? *c : kEmpty;
}

void FileDBTable::Set(size_t row, size_t field, std::string value) {
  if (row >= rows_.size()) rows_.resize(row + 1);
  auto& r = rows_[row];
  if (field >= r.size()) r.resize(field + 1);
  r[field] = std::move(value);
}

size_t FileDBTable::AddRow() {
  rows_.emplace_back();
  return rows_.size() - 1;
}

// The views point into content and the field list is reused for the next record, so a visitor must
// copy what it keeps. With F and R for the two marks, "aFbFRcF" gives one visit with a and b, and
// tornTail is true.
void AddsFileDB::FileDB_ForEachRecord(std::string_view content,
                                      const std::function<void(std::span<const std::string_view>)>& visit,
                                      bool* tornTail) {
  if (tornTail) *tornTail = !content.empty() && content.back() != kRecordEnd;
  std::vector<std::string_view> fields;
  size_t pos = 0;
  for (;;) {
    size_t end = content.find(kRecordEnd, pos);
    if (end == std::string_view::npos) break;  // an unterminated tail is dropped
    std::string_view record = content.substr(pos, end - pos);
    fields.clear();
    size_t fpos = 0;
    for (;;) {
      size_t fend = record.find(kFieldEnd, fpos);
      if (fend == std::string_view::npos) break;  // text after the last field is dropped
      fields.push_back(record.substr(fpos, fend - fpos));
      fpos = fend + 1;
    }
    pos = end + 1;
    visit(fields);
  }
}

FileDBTable AddsFileDB::FileDB_Parse(std::string_view content, const std::function<void(size_t)>& onRecord,
                                     bool* tornTail) {
  FileDBTable table;
  FileDB_ForEachRecord(
      content,
      [&](std::span<const std::string_view> fields) {
        size_t row = table.AddRow();
        for (size_t field = 0; field < fields.size(); ++field)
          table.Set(row, field, std::string(fields[field]));
        if (onRecord) onRecord(row);
      },
      tornTail);
  return table;
}

std::string AddsFileDB::FileDB_Record(std::string_view a, std::string_view b) {
  std::string r;
  // The 3 is for the two field marks and the record mark.
  r.reserve(a.size() + b.size() + 3);
  r.append(a);
  r.push_back(kFieldEnd);
  r.append(b);
  r.push_back(kFieldEnd);
  r.push_back(kRecordEnd);
  return r;
}

namespace {

// The cells a save writes: rows up to the first one whose two cells are
// both empty, and only the first two fields of each row.
template <class Visit>
bool ForEachWrittenRow(const FileDBTable& table, Visit visit) {
  for (size_t row = 0; row < table.Rows(); ++row) {
    const std::string& a = table.Text(row, 0);
    const std::string& b = table.Text(row, 1);
    // Rows ("a", "b"), ("", ""), ("c", "d") write only the first, while ("", "b") does not stop
    // the walk. A missing cell counts as empty.
    if (a.empty() && b.empty()) break;
    if (!visit(a, b)) return false;
  }
  return true;
}

}  // namespace

std::string AddsFileDB::FileDB_Format(const FileDBTable& table) {
  std::string out;
  ForEachWrittenRow(table, [&out](const std::string& a, const std::string& b) {
    out += FileDB_Record(a, b);
    return true;
  });
  return out;
}

bool AddsFileDB::FileDB_HoldsMark(std::string_view text) {
  constexpr char marks[] = {kFieldEnd, kRecordEnd};
  // The length is passed because marks has no closing zero.
  return text.find_first_of(std::string_view(marks, sizeof marks)) != std::string_view::npos;
}

bool AddsFileDB::FileDB_Writable(const FileDBTable& table) {
  return ForEachWrittenRow(table, [](const std::string& a, const std::string& b) {
    return !FileDB_HoldsMark(a) && !FileDB_HoldsMark(b);
  });
}
