#pragma once
// AddsConvert: the members of the utility class for control-character
// names, pager text, the key-value script table, number, character and
// colour conversions, text ciphers and Base64.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/convert/json_value.h"

// One record of the key-value script table; a value may be absent.
struct ScriptPair {
  std::optional<std::string> Variable;
  std::optional<std::string> Contenido;
};

class AddsConvert {
 public:
  // Control characters as readable names ("\xABSTX\xBB") for serial traces,
  // and back; and a message reduced to the 7-bit text pagers accept.
  static std::string Var_ConvierteCharControlToText(const std::string& TmpCadenaWithCharsBelowSpace);
  static std::string Var_ConvierteTextToCharControl(const std::string& TmpCadenaWithAliasOfCharsBelowSpace);
  static std::string Var_FiltraCaracteres(const std::string& InputText);

  // The key-value script table: records cut at the record separator, each
  // cut into a name and a content.  Entry 0 is never filled.
  long Script_SecuenciaProcesa(const std::string& slContenido, const std::string& slSeparadorRecord,
                               std::string& slSeparadorField);
  long Script_SecuenciaProcesa(const std::string& slContenido, const std::string& slSeparadorRecord);
  std::optional<std::string> Script_RetornaContenidoIndex(long long index) const;
  std::optional<std::string> Script_RetornaVariableIndex(long long index) const;
  std::optional<std::string> Script_RetornaContenidoVariable(
      const std::optional<std::string>& NombreVariable) const;
  std::vector<ScriptPair> Script_Lista{ScriptPair{}};

  // Number, character and colour conversions.  Members that cannot use an
  // argument throw AddsError, as their callers expect.
  static double Var_BinToInt(std::string& tmpValue);
  static std::string Var_IntToBin(double tmpValue);
  static std::string Var_IntToBin(std::string& tmpValue);
  static std::string Var_ByteToString(const std::vector<unsigned char>& bytString);
  static std::string Var_IntToChar(double Number, int LenBytes, bool TrueIsHex_FalseIsAscii = false);
  static std::string Var_CharToInt(const std::string& sString, bool TrueIsHex_FalseIsAscii = false);
  // JSON through our own reader and writer; the script file named by the
  // caller must be readable, but no script is ever run.
  static JsonValue Var_JsonToObj(const std::string& filejsonjs, const std::string& jsonstring);
  static std::string Var_ObjToJson(const std::string& filejsonjs, const JsonValue& obj);
  static double Var_PercentDiference(double Value1, double Value2);
  static std::vector<long long> Var_ColorLongToRGB(double Color);
  static int32_t Var_ColorRGBToLong(double Red, double Green, double Blue);
  static int16_t Var_HiWord(int32_t value);
  static int16_t Var_LoWord(int32_t value);
  static std::string Var_ToRoman(int& x);
  static std::string Var_Compress(const std::string& sCompData) { return sCompData; }
  static std::string Var_Decompress(const std::string& sDecompData) { return sDecompData; }

  // Text ciphers.
  static std::string Var_EnCrypt(const std::string& TempData, const std::string& PasswKey);
  static std::string Var_EncryptVigenere(const std::string& Data);
  static std::string Var_DecryptVigenere(const std::string& Data);

  // Base64 (alphabet and padding of RFC 4648; the decoder is lenient, see
  // base64.cpp).
  static std::string Base64_Encode(const std::string& sInput);
  std::string Base64_Decode(const std::string& sEncoded);

 private:
  static std::string Base64_EncodeTriplet(const unsigned char b[3]);
  static std::string Base64_DecodeQuartet(const int16_t q[4]);
  void Base64_InitDecodeTable();
  static unsigned char Byte_ShiftLeft(unsigned char value, int16_t count);
  static unsigned char Byte_ShiftRight(unsigned char value, int16_t count);

  int16_t base64DecodeTable_[256] = {};
};
