/*
 * Holds the table of service fields to its rules and checks that the line writer and reader follow
 * it. The first tests compare each numbering column with a plain count, the next walks the rows
 * and checks the links between their members, and the last sends a record through ServiceToLine
 * and LineToService. A new or moved row has to keep all the columns consistent, or one of these
 * tests names it.
 */
#include "suite_data/service_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/base/win1252.h"
#include "suite_data/service_line.h"
#include "suite_data/tests/suite_test_support.h"

using ModOstrevo::ServiceField;
using ModOstrevo::ServiceFieldId;
using ModOstrevo::ServiceFields;

namespace {

// Takes a pointer to member, so one helper serves each numbering column. The result is the
// column's numbers in the sequence FieldsInOrder gives.
std::vector<int> Values(uint8_t ServiceField::*column) {
  std::vector<int> out;
  for (const ServiceField* f : ModOstrevo::FieldsInOrder(column)) out.push_back(f->*column);
  return out;
}

std::vector<int> OneTo(int n) {
  std::vector<int> out;
  for (int i = 1; i <= n; ++i) out.push_back(i);
  return out;
}

}  // namespace

TEST(ServiceFields, LinePositionsAreOneToThirtyNine) {
  EXPECT_EQ(Values(&ServiceField::linePos), OneTo(ModOstrevo::kLineFieldCount));
  ASSERT_EQ(ModOstrevo::LineFields().size(), 39u);
  EXPECT_EQ(ModOstrevo::LineFields()[0]->id, ServiceFieldId::CodAutorizacion);
  EXPECT_EQ(ModOstrevo::LineFields()[38]->id, ServiceFieldId::UsuarioPrecio);
  const std::string line = Fixture("line_current.txt");
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 39);
  EXPECT_EQ(line.back(), '\t');
}

TEST(ServiceFields, EveryOrderIsAPlainCount) {
  // Each consumer's column numbers its rows 1, 2, 3, ...: no gap, no tie.
  for (uint8_t ServiceField::*column :
       {&ServiceField::filePos, &ServiceField::viewPos, &ServiceField::placeholderPos}) {
    const std::vector<int> v = Values(column);
    EXPECT_EQ(v, OneTo(static_cast<int>(v.size())));
  }
  EXPECT_EQ(Values(&ServiceField::placeholderPos).size(), size_t{ModOstrevo::kLineFieldsBeforeUsers});
  // Report numbers may have gaps, unlike the columns above; a failed insert means two rows share
  // one.
  std::set<int> report;
  for (int n : Values(&ServiceField::reportField)) EXPECT_TRUE(report.insert(n).second) << n;
}

TEST(ServiceFields, RowsAgreeWithTheirMembers) {
  std::set<std::string> keys, controls;
  const auto sections = ModOstrevo::ServiceFileSections();
  for (const ServiceField& f : ServiceFields()) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(&ModOstrevo::Field(f.id), &f);
    // Comparing the two null tests with "not equal" works as an exclusive or.
    EXPECT_NE(f.text == nullptr, f.time == nullptr);  // exactly one member
    EXPECT_EQ(f.time != nullptr, f.kind == ModOstrevo::FieldKind::Time);
    if (f.section) {
      EXPECT_NE(std::find_if(sections.begin(), sections.end(),
                             [&](const char* s) { return std::string(s) == f.section; }),
                sections.end());
      // Upper-cased first, so two rows whose section and key differ only in case count as the same
      // key.
      EXPECT_TRUE(keys.insert(win1252::Upper(std::string(f.section) + "/" + f.key)).second);
    }
    // The writer writes no times, and the number only alone.
    if (f.id != ServiceFieldId::Numero) {
      EXPECT_EQ(f.filePos != 0, f.section && f.text);
    }
    if (f.control) {
      EXPECT_TRUE(controls.insert(f.control).second);
    }
    EXPECT_EQ(f.viewPos != 0, f.view != ModOstrevo::ViewForm::None);
    // This holds in one direction: a field may be normalized on reading without being normalized
    // on writing.
    if (f.lineWriteNormalizes) {
      EXPECT_TRUE(f.lineReadNormalizes);
    }
    if (f.reportField) {
      EXPECT_EQ(ModOstrevo::ReportField(f.reportField), &f);
    }
  }
  EXPECT_EQ(ModOstrevo::ReportField(1), nullptr);  // the item number is the report's own
  EXPECT_EQ(ModOstrevo::ReportField(0), nullptr);
  EXPECT_EQ(ModOstrevo::ReportField(-1), nullptr);
}

TEST(ServiceFields, PlainLineFieldsLandAtTheirPositions) {
  ServiceRecord r;
  int n = 0;
  // The texts become "17", "27", "37" and so on, all different, so a value that lands at another
  // field's position cannot pass.
  for (const ServiceField* f : ModOstrevo::LineFields())
    if (f->text) r.*f->text = std::to_string(++n) + "7";
  std::string written = ModOstrevo::ServiceToLine(r);
  const std::vector<std::string> fields = Fields(written);
  // 39 fields, each closed by a TAB, split into 40 parts, the last being what follows the final
  // TAB.
  ASSERT_EQ(fields.size(), 40u);
  for (const ServiceField* f : ModOstrevo::LineFields()) {
    SCOPED_TRACE(f->name);
    if (f->time) {
      // A time that was not set is written as the zero date, 1899-12-30 at midnight.
      EXPECT_EQ(fields[f->linePos - 1], "18991230000000");
    } else if (f->id != ServiceFieldId::Localidad && f->id != ServiceFieldId::Numero) {
      EXPECT_EQ(fields[f->linePos - 1], r.*f->text);
    }
  }
  std::string again = written;
  ServiceRecord back = ModOstrevo::LineToService(again);
  // Localidad and Numero, left out of the check above, have to come back unchanged here.
  for (const ServiceField* f : ModOstrevo::LineFields()) {
    if (f->text && f->id != ServiceFieldId::Observaciones) {
      EXPECT_EQ(back.*f->text, r.*f->text) << f->name;
    }
  }
}
