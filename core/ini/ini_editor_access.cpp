// AddsIni in the configuration editor: reads and writes go to the file
// through the profile services, and the values read are kept in a cache
// until the instance is pointed at a file again.  The file is read once
// for all the reads that miss the cache (again only when it changed on
// disk), and writes kept back with NotSaveNow reach it in one write.
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/ini/adds_ini.h"
#include "core/ini/cls_ini.h"
#include "core/ini/ini_profile.h"

namespace {

// The cache compares names upper-cased and cut or padded to 40 characters.
std::string CacheName(const std::string& name) {
  std::string s = win1252::Upper(name);
  s.resize(40, ' ');
  return s;
}

}  // namespace

std::string AddsIni::INI_TrimNull(const std::string& text) {
  size_t p = text.find('\0');
  return p == std::string::npos ? text : text.substr(0, p);
}

std::string AddsIni::INI_BufferFind(const std::string& section, const std::string& key) const {
  if (cache_.empty()) return {};
  const std::string s = CacheName(section);
  const std::string k = CacheName(key);
  for (const auto& e : cache_) {
    if (e.section == s && e.key == k) return tools::TrimBlanks(e.value);
  }
  return {};
}

long AddsIni::INI_BufferRead(const std::string& section, const std::string& key, const std::string& def,
                             std::string& value) {
  std::string read;
  if (!profile_ || profile_->File() != INI_FileName) EditorChoose();
  size_t n = profile_->Get(section, key, def, read);
  value = tools::TrimBlanks(INI_TrimNull(read));
  cache_.push_back({CacheName(section), CacheName(key), value});
  return static_cast<long>(n);
}

std::string AddsIni::EditorGetString(const std::string& section, const std::string& key,
                                     const std::string& def) {
  std::string result = INI_BufferFind(section, key);
  if (result.empty()) INI_BufferRead(section, key, def, result);
  return INI_TrimNull(result);
}

void AddsIni::EditorChoose() {
  if (profile_ && profile_->Pending()) profile_->Save();
  profile_ = std::make_unique<iniprofile::Profile>(INI_FileName);
}

bool AddsIni::EditorSave() { return !profile_ || profile_->Save(); }

int AddsIni::EditorPutString(const std::string& section, const std::string& key, const std::string& value,
                             bool NotSaveNow) {
  if (INI_FileName.empty()) return 0;
  if (!profile_ || profile_->File() != INI_FileName) EditorChoose();
  if (!profile_->Set(section, key, value)) return 0;
  return NotSaveNow || profile_->Save() ? 1 : 0;
}

std::string AddsIni::EditorListAppName() {
  std::string text;
  if (INI_FileName.empty()) return {};
  EditorSave();
  osfile::ReadAll(INI_FileName, text);
  std::string out;
  size_t p = 0;
  while ((p = text.find('[', p)) != std::string::npos) {
    size_t e = text.find(']', p + 1);
    if (e == std::string::npos) break;
    out += text.substr(p + 1, e - p - 1);
    out += '\t';
    p = e + 1;
  }
  return out;
}

void AddsIni::EditorDeleteAppName(const std::string& name) {
  if (!INI_FileName.empty()) {
    EditorSave();
    std::string text;
    if (osfile::ReadAll(INI_FileName, text) == osfile::ReadStatus::Ok) {
      const std::string header = "[" + name + "]";
      size_t p = text.find(header);
      if (p != std::string::npos) {
        size_t e = text.find('[', p + header.size());
        text.erase(p, e == std::string::npos ? std::string::npos : e - p);
        osfile::WriteAtomic(INI_FileName, text);
      }
    }
  }
  if (profile_) profile_->Forget();
  cache_.clear();
}
