#pragma once
// An ordered list of values, 1-based, whose items may carry a key: the list
// that the utility class's search and sort members work on (notes concept
// lists, report column keys).
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

// One item's value: a number or a text.
class VarValue {
 public:
  // Any number (a Boolean is not one).
  template <class N>
  requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>) VarValue(N n) : v_(static_cast<double>(n)) {}
  VarValue(const char* s) : v_(std::string(s)) {}
  VarValue(std::string s) : v_(std::move(s)) {}

  bool IsNumber() const { return std::holds_alternative<double>(v_); }
  double Number() const { return IsNumber() ? std::get<double>(v_) : 0.0; }
  // The value as text: a text as it is; a whole number without decimals
  // ("42"), any other number in its shortest form with a point ("2.5").
  std::string Text() const;

  bool operator==(const VarValue& o) const { return v_ == o.v_; }

 private:
  std::variant<double, std::string> v_;
};

class VarCollection {
 public:
  struct Entry {
    VarValue value;
    std::optional<std::string> key;
  };

  VarCollection() = default;
  VarCollection(std::initializer_list<VarValue> values);

  long long Count() const { return static_cast<long long>(entries_.size()); }

  // Appends the value, or inserts it before item `before` (1-based) when
  // given.  A key must be new (keys compare without regard to case) and not
  // empty; otherwise AddsError (InvalidArgument) is thrown and nothing added.
  void Add(VarValue value, std::optional<std::string> key = std::nullopt, long long before = 0);

  // Item by 1-based position (AddsError IndexOutOfRange when outside) or by
  // key (AddsError InvalidArgument when no item has it).
  const VarValue& Item(long long index) const;
  const VarValue& Item(const std::string& key) const;
  std::optional<std::string> Key(long long index) const;
  bool HasKey(const std::string& key) const;

  void Remove(long long index);
  void Clear() { entries_.clear(); }

  // Writes a value at a position: the item standing there is removed and the
  // value, without key, takes its place (appended when past the last item).
  void Put(long long index, VarValue value);

  const std::vector<Entry>& Entries() const { return entries_; }
  std::vector<VarValue> Values() const;

 private:
  size_t Checked(long long index) const;
  std::vector<Entry> entries_;
};
