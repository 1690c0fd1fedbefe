/*
 * Ciphers text in two ways: Var_EnCrypt combines it with a repeated key, and the Vigenere pair
 * moves digits along a fixed table by their place in the text. Both of the pair count places from
 * 1 and share kKeyTable.
 */
#include "core/base/adds_error.h"
#include "core/convert/adds_convert.h"

namespace {
// The digit permutation, written three times: both directions must use it.
const std::string kDigitKey = "7305926148";
const std::string kKeyTable = kDigitKey + kDigitKey + kDigitKey;
}  // namespace

// XOR undoes itself, so the same call with the same key restores the text. An empty key returns it
// unchanged.
std::string AddsConvert::Var_EnCrypt(const std::string& TempData, const std::string& PasswKey) {
  if (PasswKey.empty()) return TempData;
  std::string r = TempData;
  size_t k = 0;
  for (auto& c : r) {
    c = static_cast<char>(static_cast<unsigned char>(c) ^ static_cast<unsigned char>(PasswKey[k]));
    if (++k == PasswKey.size()) k = 0;
  }
  return r;
}

std::string AddsConvert::Var_EncryptVigenere(const std::string& Data) {
  std::string r;
  for (size_t i = 1; i <= Data.size(); ++i) {
    // "5" in place 1 gives 6, and the sixth table character is "2".
    long pos = static_cast<long>(static_cast<unsigned char>(Data[i - 1])) - 48 + static_cast<long>(i);
    if (pos < 1) throw AddsError(AddsError::Kind::InvalidArgument, "Var_EncryptVigenere: caracter no valido");
    if (pos <= static_cast<long>(kKeyTable.size())) r.push_back(kKeyTable[static_cast<size_t>(pos - 1)]);
  }
  return r;
}

std::string AddsConvert::Var_DecryptVigenere(const std::string& Data) {
  std::string r;
  for (size_t i = 1; i <= Data.size(); ++i) {
    // Any ten neighbouring table entries hold each digit once, so the search starts at the place
    // itself: "2" in place 1 is found sixth, and 48 + 6 - 1 is "5".
    size_t found = i - 1 < kKeyTable.size() ? kKeyTable.find(Data[i - 1], i - 1) : std::string::npos;
    long p = found == std::string::npos ? 0 : static_cast<long>(found) + 1;
    long code = 48 + p - static_cast<long>(i);
    if (code < 0) throw AddsError(AddsError::Kind::InvalidArgument, "Var_DecryptVigenere: texto no valido");
    r.push_back(static_cast<char>(code));
  }
  return r;
}
