#pragma once
// The one exception type of the utility class.  Members trap their own
// failures and answer with their failure values; the few that pass a
// failure up to their caller (the stamp reader on a malformed 12-digit
// stamp, the service-number taker on a stored counter that is not a number,
// the conversion and encoding members on an argument they cannot use)
// throw this, and their callers catch it.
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
