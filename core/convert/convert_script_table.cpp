#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/convert/adds_convert.h"
#include "core/text/adds_var.h"

namespace {

// "=" when the first record has one before any blank or TAB; TAB when it
// has one before any "=" or blank; otherwise a blank.
std::string ChooseFieldSeparator(const std::string& first) {
  auto before = [&first](char c, char other) {
    size_t a = first.find(c), o = first.find(other);
    return o == std::string::npos || o > a;
  };
  size_t eq = first.find('=');
  if (eq != std::string::npos && before('=', ' ') && before('=', '\t')) return "=";
  size_t tab = first.find('\t');
  if (tab != std::string::npos && before('\t', '=') && before('\t', ' ')) return "\t";
  return " ";
}

}  // namespace

long AddsConvert::Script_SecuenciaProcesa(const std::string& content, const std::string& recordSep) {
  std::string field;
  return Script_SecuenciaProcesa(content, recordSep, field);
}

long AddsConvert::Script_SecuenciaProcesa(const std::string& content, const std::string& recordSep,
                                          std::string& fieldSep) {
  std::vector<ScriptPair> table(1);
  if (fieldSep.empty()) {
    const size_t at = recordSep.empty() ? std::string::npos : content.find(recordSep);
    fieldSep = ChooseFieldSeparator(at == std::string::npos ? std::string() : content.substr(0, at));
  }
  // One pass over the text: each record is taken at its place, never cut
  // off the front of the remaining text, so a long text costs its length.
  // A record that is empty (two separators in a row, or none left) makes
  // all the rest one record.
  const size_t sepLen = recordSep.size();
  size_t pos = 0;
  while (pos < content.size()) {
    size_t at = recordSep.empty() ? pos : content.find(recordSep, pos);
    if (at == pos) {
      pos += sepLen;
      if (pos >= content.size()) break;
      at = std::string::npos;
    }
    std::string record;
    if (at == std::string::npos) {
      record = content.substr(pos);
      pos = content.size();
    } else {
      record = content.substr(pos, at - pos);
      pos = at + sepLen;
    }
    std::string name = AddsVar::Var_GetPart(record, fieldSep, true);
    if (name.empty()) name = AddsVar::Var_GetPart(record, " ", true);
    if (name.empty()) name = record;
    table.push_back(ScriptPair{name, tools::TrimBlanks(record)});
  }
  Script_Lista = std::move(table);
  return static_cast<long>(Script_Lista.size()) - 1;
}

std::optional<std::string> AddsConvert::Script_RetornaContenidoIndex(long long index) const {
  if (index < 0 || index >= static_cast<long long>(Script_Lista.size())) return std::nullopt;
  return Script_Lista[static_cast<size_t>(index)].Contenido;
}

std::optional<std::string> AddsConvert::Script_RetornaVariableIndex(long long index) const {
  if (index < 0 || index >= static_cast<long long>(Script_Lista.size())) return std::nullopt;
  return Script_Lista[static_cast<size_t>(index)].Variable;
}

std::optional<std::string> AddsConvert::Script_RetornaContenidoVariable(
    const std::optional<std::string>& name) const {
  std::string wanted = win1252::Upper(name.value_or(""));
  for (const auto& pair : Script_Lista)
    if (win1252::Upper(pair.Variable.value_or("")) == wanted) return pair.Contenido;
  return std::nullopt;
}
