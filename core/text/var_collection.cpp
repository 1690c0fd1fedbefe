// The ordered, keyed list of values.
#include "core/text/var_collection.h"

#include <charconv>
#include <cmath>

#include "core/base/adds_error.h"
#include "core/base/win1252.h"

std::string VarValue::Text() const {
  if (!IsNumber()) return std::get<std::string>(v_);
  const double n = std::get<double>(v_);
  char buf[64];
  // Whole numbers take the integer route because to_chars on a double picks the shortest form and
  // would write 100000 as "1e+05". The 1e18 limit keeps the cast inside the range of long long;
  // larger values, infinities and NaN go to the conversion below.
  if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 1e18) {
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(n));
    return std::string(buf, r.ptr);
  }
  // Gives the shortest digits that read back as the same double, so 2.5 becomes "2.5".
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

VarCollection::VarCollection(std::initializer_list<VarValue> values) {
  for (const auto& v : values) entries_.push_back(Entry{v, std::nullopt});
}

void VarCollection::Add(VarValue value, std::optional<std::string> key, long long before) {
  // Both key checks run before the list is touched, so a rejected key leaves it unchanged.
  if (key) {
    if (key->empty()) throw AddsError(AddsError::Kind::InvalidArgument, "VarCollection: clave vacia");
    if (HasKey(*key)) throw AddsError(AddsError::Kind::InvalidArgument, "VarCollection: clave repetida");
  }
  if (before == 0) {
    entries_.push_back(Entry{std::move(value), std::move(key)});
    return;
  }
  // Position 0 is the only way to append here: Count() + 1 fails in Checked.
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(Checked(before)),
                  Entry{std::move(value), std::move(key)});
}

// Turns a 1-based position into a vector index, and throws for every position when the list is
// empty.
size_t VarCollection::Checked(long long index) const {
  if (index < 1 || index > Count())
    throw AddsError(AddsError::Kind::IndexOutOfRange, "VarCollection: posicion fuera de la lista");
  return static_cast<size_t>(index - 1);
}

const VarValue& VarCollection::Item(long long index) const { return entries_[Checked(index)].value; }

const VarValue& VarCollection::Item(const std::string& key) const {
  // A linear scan; Add refuses repeated keys, so at most one entry can match.
  for (const auto& e : entries_)
    if (e.key && win1252::EqualsNoCase(*e.key, key)) return e.value;
  throw AddsError(AddsError::Kind::InvalidArgument, "VarCollection: clave inexistente");
}

std::optional<std::string> VarCollection::Key(long long index) const { return entries_[Checked(index)].key; }

bool VarCollection::HasKey(const std::string& key) const {
  for (const auto& e : entries_)
    if (e.key && win1252::EqualsNoCase(*e.key, key)) return true;
  return false;
}

void VarCollection::Remove(long long index) {
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(Checked(index)));
}

// Any position past the end appends one item without filling a gap: with 3 items, Put at 10
// creates item 4.
void VarCollection::Put(long long index, VarValue value) {
  if (index < 1)
    throw AddsError(AddsError::Kind::IndexOutOfRange, "VarCollection: posicion fuera de la lista");
  if (index > Count()) {
    entries_.push_back(Entry{std::move(value), std::nullopt});
    return;
  }
  // The whole entry is replaced, so the old key goes with the old value.
  entries_[static_cast<size_t>(index - 1)] = Entry{std::move(value), std::nullopt};
}

std::vector<VarValue> VarCollection::Values() const {
  std::vector<VarValue> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.value);
  return out;
}
