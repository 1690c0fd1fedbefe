/*
 * Offers the box helpers as static functions over plain QWidget pointers, so the compiler does not
 * check that a widget is of the kind a call is meant for. The class has no fields: no object is
 * needed and it holds nothing between calls. Results come back as return values or through
 * reference parameters.
 */
#pragma once
// AddsControls: the text, list and combo box helpers.
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

class AddsControls {
 public:
  // --- Text, list and combo boxes ------------------------------------------
  static void TextBox_GetLineCol(QWidget* hWnd, int nAbsValue, int& nLine, int& nCol);
  static int TextBox_FirstVisibleLine(QWidget* TextBox);
  static int TextBox_CountVisibleLines(QWidget* TextBox);
  static int TextBox_LastVisibleLine(QWidget* TextBox);
  static int TextBox_MaxLines(QWidget* TextBox);
  static std::string TextBox_LineText(QWidget* EditControl, int nLineNumber);
  static void TextBox_SelectLine(QWidget* EditControl, int nLineNumber);
  static int TextBox_Undo(QWidget* TextBox);
  static int TextBox_Cut(QWidget* TextBox);
  static int TextBox_Copy(QWidget* TextBox);
  static int TextBox_Paste(QWidget* TextBox);
  static int TextOrComboBox_LeftMargin(QWidget* TextOrComboBox);
  // Overloads differ by argument count: with a margin the call returns nothing, without one it
  // returns an int.
  static void TextOrComboBox_LeftMargin(QWidget* TextOrComboBox, int lMargin);
  static int TextOrComboBox_RightMargin(QWidget* TextOrComboBox);
  static void TextOrComboBox_RightMargin(QWidget* TextOrComboBox, int lMargin);
  static void ComboBox_MuestraLista(QWidget* slCombo, bool slState);
  static void ComboBox_EditEnabled(QWidget* ComboBox, bool EditModeIsEnabled);
  static int ListBox_ListItemBajoMouse(QWidget* Form, QWidget* ListBox, double y);
  // NewItem is a non-const reference, so a literal does not compile. Defaults fill from the right:
  // a call that gives FechaCorta must give the three before it too, as in (box, text, 0, true, 10,
  // false).
  static bool ListBox_ListaDebug(QWidget* ListBox, std::string& NewItem, long NewItemData = 0,
                                 bool AgregarFecha = false, int CantidadItems = 10, bool FechaCorta = true);
  // No value and an empty vector are different answers; test the optional before reading it.
  static std::optional<std::vector<std::string>> ListBox_SelectedItems(QWidget* ListBox);
  // Tab stops in dialog units, up to the first width not given.
  static void ListBox_SetColumns(QWidget* ListBox, std::vector<int> AnchoColumnas = {});
  static int ListBox_FindText(QWidget* ListBox, const std::string& TextToFind, bool SearchExact = true);
  // Saving and loading by file return nothing, so unlike the Reg calls below they give the caller
  // no result to test.
  static void ListBox_File_Save(QWidget* ListBox, const std::string& pFileName);
  static void ListBox_File_Load(QWidget* ListBox, const std::string& pFileName);
  static bool ListBox_Reg_Save(QWidget* ListBox, const std::string& IDList = "");
  static bool ListBox_Reg_Load(QWidget* ListBox, const std::string& IDList = "");
  static bool ListBox_Reg_Delete(QWidget* ListBox, const std::string& IDList = "");
  static void Object_Lock(QWidget* Object, bool Locked);
  static void TextBox_LockDefaultPopupMenu(QWidget* Object, bool state);
};
