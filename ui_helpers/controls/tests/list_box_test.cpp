/*
 * Checks the Adds helpers for list boxes, combo boxes and text boxes by calling them on real Qt
 * widgets and reading the widgets back. Filled and Items put texts in and take them out, so that
 * contents compare as plain vectors. The file tests work through a temporary folder fixture, and
 * the settings tests clear the stored settings before and after each run. Where visible lines or
 * row positions matter, the widget is shown and events are processed first, because those values
 * come from the finished layout.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <fstream>

#include "core/base/adds_error.h"
#include "core/files/os_file.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/forms/form.h"

namespace {
// Appends without clearing, so the items land after those already in the list.
QListWidget* Filled(QListWidget& l, std::initializer_list<const char*> items) {
  for (const char* i : items) l.addItem(i);
  return &l;
}
// Reads either kind of list in row order; a widget of another kind gives an empty vector.
std::vector<std::string> Items(QWidget* w) {
  std::vector<std::string> out;
  if (auto* l = qobject_cast<QListWidget*>(w))
    for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
  if (auto* c = qobject_cast<QComboBox*>(w))
    for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
  return out;
}
}  // namespace

TEST(ListBoxFind, SearchStartsAfterTheFirstItemIgnoresCaseAndComesRound) {
  QListWidget list;
  Filled(list, {"Abc", "x", "abd"});
  QComboBox combo;
  combo.addItems({"Abc", "x", "abd"});
  struct Case {
    const char* text;
    bool exact;
    // Without exact a prefix is enough: "ab" is tried on "x", then found in "abd" at 2, although
    // "Abc" at 0 fits as well. "ABC" passes rows 1 and 2 before coming round to 0.
    int expected;
  } cases[] = {{"ab", false, 2}, {"ab", true, -1}, {"ABC", true, 0}, {"X", true, 1},
               {"abd", true, 2}, {"a", false, 2},  {"zz", false, -1}};
  for (QWidget* w : {static_cast<QWidget*>(&list), static_cast<QWidget*>(&combo)})
    for (const auto& c : cases) EXPECT_EQ(Adds::ListBox_FindText(w, c.text, c.exact), c.expected) << c.text;
  QListWidget empty;
  EXPECT_EQ(Adds::ListBox_FindText(&empty, "a"), -1);
  QPushButton notAList;
  // A widget that is no list gives 0, not -1, so this result looks the same as a match on the
  // first item.
  EXPECT_EQ(Adds::ListBox_FindText(&notAList, "a"), 0);
}

TEST(ListBoxDebug, KeepsTheLastItemsSelectsTheNewOneAndStampsTheCallersText) {
  QListWidget list;
  for (int i = 0; i < 10; ++i) list.addItem(QString::number(i));
  std::string item = "nuevo";
  // The eleventh item pushes out the oldest, "0", so the count stays at ten and row 0 now holds
  // "1".
  EXPECT_FALSE(Adds::ListBox_ListaDebug(&list, item));
  EXPECT_EQ(list.count(), 10);
  EXPECT_EQ(list.item(0)->text(), "1");
  EXPECT_EQ(list.currentRow(), 9);
  EXPECT_EQ(item, "nuevo");
  // Item data: today's day number (days since 30 December 1899).
  const long today = list.item(9)->data(Qt::UserRole).toLongLong();
  // A lower bound is enough here, as the value moves with the machine's clock.
  EXPECT_GT(today, 46000);

  std::string stamped = "con fecha";
  // A limit of 3 trims the ten items down in one call, the new one included.
  Adds::ListBox_ListaDebug(&list, stamped, 0, true, 3, true);
  EXPECT_EQ(list.count(), 3);
  // "dd/mm hh:nn " in front, written back into the caller's text.
  ASSERT_EQ(stamped.size(), std::string("dd/mm hh:nn con fecha").size());
  // The short stamp takes 12 characters: five for the day and month, a space, five for the time
  // and a space.
  EXPECT_EQ(stamped.substr(12), "con fecha");
  EXPECT_EQ(list.item(2)->text().toStdString(), stamped);
  std::string longForm = "largo";
  // With the last argument false the stamp has the full year and the seconds, 20 characters in
  // front of the text.
  Adds::ListBox_ListaDebug(&list, longForm, 0, true, 3, false);
  EXPECT_EQ(longForm.size(), std::string("dd/mm/yyyy hh:nn:ss largo").size());

  std::string none = "x";
  // The list is emptied even though the call throws, so a caller that catches the error has still
  // lost the items.
  EXPECT_THROW(Adds::ListBox_ListaDebug(&list, none, 0, false, 0), AddsError);
  EXPECT_EQ(list.count(), 0);
}

TEST(ListBoxSelection, MultipleSelectionGivesTheTextsInOrderSingleGivesNone) {
  QListWidget multi;
  Filled(multi, {"a", "b", "c", "d"});
  multi.setSelectionMode(QAbstractItemView::MultiSelection);
  // Nothing selected gives no value at all, not an empty vector.
  EXPECT_FALSE(Adds::ListBox_SelectedItems(&multi).has_value());
  multi.item(3)->setSelected(true);
  // Row 3 was selected before row 1, yet the result is in row order.
  multi.item(1)->setSelected(true);
  auto sel = Adds::ListBox_SelectedItems(&multi);
  ASSERT_TRUE(sel.has_value());
  EXPECT_EQ(*sel, (std::vector<std::string>{"b", "d"}));
  QListWidget single;
  Filled(single, {"a", "b"});
  single.setCurrentRow(1);
  // Row 1 is current and selected, but single selection mode still gives no value.
  EXPECT_FALSE(Adds::ListBox_SelectedItems(&single).has_value());
}

TEST(ListBoxColumns, WidthsBecomeTabStopsNoWidthLeavesThem) {
  QListWidget list;
  Adds::ListBox_SetColumns(&list, {100, 200});
  EXPECT_EQ(list.property("TabStops").toList(), (QVariantList{100, 200}));
  // An empty set of widths keeps the earlier stops, so it can't be used to remove them.
  Adds::ListBox_SetColumns(&list, {});
  EXPECT_EQ(list.property("TabStops").toList(), (QVariantList{100, 200}));
  QPushButton notAList;
  Adds::ListBox_SetColumns(&notAList, {10});  // failures are ignored
}

class ListBoxFiles : public TempDirTest {};

TEST_F(ListBoxFiles, SaveWritesCrLfLinesLoadReadsEveryLineEnding) {
  QListWidget list;
  Filled(list, {"uno", "", "tres"});
  Adds::ListBox_File_Save(&list, Path("lista.txt"));
  std::string bytes;
  ASSERT_EQ(osfile::ReadAll(Path("lista.txt"), bytes), osfile::ReadStatus::Ok);
  // The empty item is kept as a blank line, and the last line gets its ending too.
  EXPECT_EQ(bytes, "uno\r\n\r\ntres\r\n");

  // Binary mode keeps the bytes as written. The CR LF pair must count as one ending, or an empty
  // item would appear between "a" and "b"; the final "d" has no ending and is still read.
  std::ofstream(Path("mixto.txt"), std::ios::binary) << "a\r\nb\nc\rd";
  QComboBox combo;
  combo.addItem("viejo");
  Adds::ListBox_File_Load(&combo, Path("mixto.txt"));
  EXPECT_EQ(Items(&combo), (std::vector<std::string>{"a", "b", "c", "d"}));
  // A missing file leaves the list cleared, no error.
  Adds::ListBox_File_Load(&combo, Path("no-existe.txt"));
  EXPECT_EQ(combo.count(), 0);
  // Saving into a folder that doesn't exist throws, unlike loading a missing file.
  EXPECT_THROW(Adds::ListBox_File_Save(&list, Path("no/existe/x.txt")), AddsError);
}

class ListBoxSettings : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  // Wipes all settings stored under the program's title, then syncs so the removal is written out
  // before a test goes on.
  static void Clear() {
    auto s = ui::UserSettings(ui::ProgramTitle());
    s->clear();
    s->sync();
  }
};

TEST_F(ListBoxSettings, SaveThenLoadGivesItemsDataAndTheSaveTime) {
  QListWidget list;
  list.setObjectName("lstMoviles");
  Filled(list, {"Movil 1", "Movil 2"});
  list.item(0)->setData(Qt::UserRole, 7);
  list.item(1)->setData(Qt::UserRole, -3);
  Adds::ListBox_Reg_Save(&list, "A");
  QListWidget back;
  // The same object name as the saved list, since the name and the list id together pick the
  // stored section.
  back.setObjectName("lstMoviles");
  back.addItem("se borra");
  EXPECT_FALSE(Adds::ListBox_Reg_Load(&back, "A"));
  EXPECT_EQ(Items(&back), (std::vector<std::string>{"Movil 1", "Movil 2"}));
  EXPECT_EQ(back.item(1)->data(Qt::UserRole).toLongLong(), -3);
  EXPECT_FALSE(back.property("Tag").toString().isEmpty());
  // Another list id is another section.
  QListWidget other;
  other.setObjectName("lstMoviles");
  Adds::ListBox_Reg_Load(&other, "B");
  EXPECT_EQ(other.count(), 0);
  // The tag is filled in even when nothing was stored under the id.
  EXPECT_FALSE(other.property("Tag").toString().isEmpty());

  EXPECT_FALSE(Adds::ListBox_Reg_Delete(&list, "A"));
  Adds::ListBox_Reg_Load(&back, "A");
  EXPECT_EQ(back.count(), 0);
  // The first delete removed the section, so a second one finds nothing and throws, whereas
  // loading just gives an empty list.
  EXPECT_THROW(Adds::ListBox_Reg_Delete(&list, "A"), AddsError);
}

TEST_F(ListBoxSettings, MissingItemDataIsTheCallersError) {
  auto s = ui::UserSettings(ui::ProgramTitle());
  s->setValue("lstRota/ListCount", "1");
  // Items are numbered from 1. This one has a text but no datum beside it, and the load throws
  // instead of taking 0.
  s->setValue("lstRota/Item 1", "solo texto");
  s->sync();
  QListWidget list;
  list.setObjectName("lstRota");
  EXPECT_THROW(Adds::ListBox_Reg_Load(&list), AddsError);
}

TEST(TextBoxLines, LineArithmeticOnCrLfText) {
  QPlainTextEdit box;
  box.setPlainText("ab\ncd\nlinea tres ");
  struct Case {
    int line;
    // Lines before the last keep their "\r", and the trailing space of the last is dropped. A line
    // number past either end is brought back to the nearest line: 7 gives the last, -4 the first.
    std::string text;
  } cases[] = {{0, "ab\r"}, {1, "cd\r"}, {2, "linea tres"}, {7, "linea tres"}, {-4, "ab\r"}};
  for (const auto& c : cases) EXPECT_EQ(Adds::TextBox_LineText(&box, c.line), c.text) << c.line;
  int line = -1, col = -1;
  Adds::TextBox_GetLineCol(&box, 8, line, col);  // first character of the third line
  EXPECT_EQ(line, 2);
  EXPECT_EQ(col, 0);
  Adds::TextBox_GetLineCol(&box, 5, line, col);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(Adds::TextBox_MaxLines(&box), 3);
  Adds::TextBox_SelectLine(&box, 1);
  // The selection takes in the line's break, which Qt returns as the paragraph separator U+2029.
  EXPECT_EQ(box.textCursor().selectedText(), QString("cd") + QChar(0x2029));

  QPlainTextEdit two;
  two.setPlainText("ab\ncd");
  EXPECT_EQ(Adds::TextBox_LineText(&two, 1), "cd");
  QLineEdit single;
  single.setText("una");
  EXPECT_EQ(Adds::TextBox_MaxLines(&single), 1);
  EXPECT_EQ(Adds::TextBox_LineText(&single, 3), "una");
  QPushButton button;
  EXPECT_EQ(Adds::TextBox_MaxLines(&button), 0);
  QComboBox list;  // a drop-down list has no edit field
  EXPECT_EQ(Adds::TextBox_MaxLines(&list), 0);
}

TEST(TextBoxLines, VisibleLines) {
  QPlainTextEdit box;
  QString text;
  for (int i = 0; i < 50; ++i) text += QString("linea %1\n").arg(i);
  box.setPlainText(text);
  // Room for ten lines plus 20 pixels for frame and margins; these differ between styles, hence
  // the range of 9 to 11 below.
  box.resize(200, 10 * box.fontMetrics().height() + 20);
  box.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Adds::TextBox_FirstVisibleLine(&box), 0);
  const int count = Adds::TextBox_CountVisibleLines(&box);
  EXPECT_GE(count, 9);
  EXPECT_LE(count, 11);
  EXPECT_EQ(Adds::TextBox_LastVisibleLine(&box), count - 1);
}

TEST(TextBoxEdit, UndoCutCopyPasteMarginsAndReadOnlyCombo) {
  QLineEdit edit;
  EXPECT_EQ(Adds::TextBox_Undo(&edit), 0);
  edit.setText("hola");
  edit.insert(" mundo");
  // setText clears the undo history, so the one step to take back is the insert.
  EXPECT_EQ(Adds::TextBox_Undo(&edit), 1);
  EXPECT_EQ(edit.text(), "hola");
  edit.selectAll();
  Adds::TextBox_Copy(&edit);
  // Cutting empties the box, so the text pasted next can come only from the clipboard.
  Adds::TextBox_Cut(&edit);
  EXPECT_EQ(edit.text(), "");
  Adds::TextBox_Paste(&edit);
  EXPECT_EQ(edit.text(), "hola");

  Adds::TextOrComboBox_LeftMargin(&edit, 5);
  Adds::TextOrComboBox_RightMargin(&edit, 9);
  EXPECT_EQ(Adds::TextOrComboBox_LeftMargin(&edit), 5);
  EXPECT_EQ(Adds::TextOrComboBox_RightMargin(&edit), 9);
  EXPECT_EQ(edit.text(), "hola");  // laid out anew, text kept

  QComboBox editable;
  editable.setEditable(true);
  editable.setEditText("texto");
  Adds::TextOrComboBox_LeftMargin(&editable, 4);
  EXPECT_EQ(Adds::TextOrComboBox_LeftMargin(&editable), 4);
  EXPECT_EQ(editable.currentText(), "texto");
  Adds::ComboBox_EditEnabled(&editable, false);
  EXPECT_TRUE(editable.lineEdit()->isReadOnly());
  Adds::ComboBox_EditEnabled(&editable, true);
  EXPECT_FALSE(editable.lineEdit()->isReadOnly());

  QComboBox dropList;
  Adds::ComboBox_EditEnabled(&dropList, false);  // no edit field: nothing changes
  EXPECT_EQ(Adds::TextOrComboBox_RightMargin(&dropList), 0);
  QPushButton button;
  EXPECT_EQ(Adds::TextOrComboBox_RightMargin(&button), 0);
  EXPECT_THROW(Adds::ComboBox_MuestraLista(&button, true), AddsError);
}

TEST(TextBoxEdit, DrawingLockFreezesOneControlAtATime) {
  QLineEdit a, b;
  Adds::Object_Lock(&a, true);
  EXPECT_FALSE(a.updatesEnabled());
  Adds::Object_Lock(&b, true);
  // One lock is shared by all controls: locking b has to release a, or a would stay frozen.
  EXPECT_TRUE(a.updatesEnabled());
  EXPECT_FALSE(b.updatesEnabled());
  Adds::Object_Lock(&a, false);  // releases whatever is locked
  EXPECT_TRUE(b.updatesEnabled());
  Adds::TextBox_LockDefaultPopupMenu(&a, true);
  EXPECT_FALSE(a.isEnabled());
  EXPECT_FALSE(a.updatesEnabled());
  Adds::TextBox_LockDefaultPopupMenu(&a, false);
  EXPECT_TRUE(a.isEnabled());
  EXPECT_TRUE(a.updatesEnabled());
}

TEST(ListBoxMouse, ItemUnderThePointerOrNone) {
  QListWidget list;
  Filled(list, {"a", "b", "c"});
  list.resize(100, 200);
  list.show();
  QCoreApplication::processEvents();
  const int h = list.visualItemRect(list.item(0)).height();
  // The height is that of one row, so h / 2 falls in row 0, h * 2 + 1 just inside row 2, and h * 3
  // + 5 below the last item.
  EXPECT_EQ(Adds::ListBox_ListItemBajoMouse(nullptr, &list, h / 2.0), 0);
  EXPECT_EQ(Adds::ListBox_ListItemBajoMouse(nullptr, &list, h * 2 + 1), 2);
  EXPECT_EQ(Adds::ListBox_ListItemBajoMouse(nullptr, &list, h * 3 + 5), -1);
}
