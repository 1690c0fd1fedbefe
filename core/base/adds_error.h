#pragma once
// The one exception type of the utility class.  Members trap their own
// failures and answer with their failure values; the few that pass a
// failure up to their caller throw this, and their callers catch it
// (window code through ui::RunWindowAction or ui::BestEffort).  They are:
// - dates: Var_StringToDate on a malformed stamp and DateTime::FromParts
//   out of years 100 to 9999 (TypeMismatch, Overflow); Currency arithmetic
//   beyond its range (Overflow);
// - conversion and encoding: Var_EncryptVigenere, Var_DecryptVigenere,
//   Var_ByteToString, Var_IntToBin, Var_IntToChar, Var_ToRoman,
//   Var_JsonToObj, Var_ObjToJson and JsonValue::Parse; Var_StrZToStr and
//   Var_StringNormalizeLen; VarCollection's Add, Item, Key, Remove and Put
//   on a missing key or position; AddsGeometry beyond the 32-bit range or
//   dividing by zero; Var_RTF2HTML on a table or option it cannot read;
//   URL_DecodeMultiByte;
// - the service-number taker (NextServiceNumber) on a counter file it
//   cannot lock, read, use or save;
// - SerialPort's setters and transfers on a port or setting it cannot use;
// - controls: the ListBox_* and ComboBox_* members given a control that is
//   no list or an index out of range (ListItemBajoMouse, File_Save,
//   Reg_Load, Reg_Delete, ComboBox_EditEnabled, ComboBox_MuestraLista and
//   those that go through ListOps), the TextBox_* members given a control
//   that is no text box, Win_DrawInDesktop before its Init and
//   Win_SysTrayAdd without an owner control.
#include <stdexcept>
#include <string>

class AddsError : public std::runtime_error {
 public:
  enum class Kind { InvalidArgument, TypeMismatch, IndexOutOfRange, Overflow, InvalidUseOfNull, FileError };

  AddsError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};
