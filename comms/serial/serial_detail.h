#pragma once
// Shared pieces of the serial members: the whole-second clock, the polls
// that keep the window responsive, reading a control and the developer
// trace.
#include <string>
#include <string_view>

#include "comms/serial/serial_control.h"

namespace serial_detail {

inline constexpr char kDLE = '\x10';
inline constexpr char kETX = '\x03';
inline constexpr char kCR = '\r';
inline constexpr char kLF = '\n';

// Whole seconds of the pump's clock.
long long Seconds();
// Lets the window process its events once.
void Pass();
// One poll of a wait: the window's events, then a short rest so that a wait
// does not spin the processor.
void Poll();

// Everything the control holds, read the way its kind hands it out.
std::string ReadInput(SerialControl& ctl);

inline bool Has(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// A whole number for a command text: digits and a leading "-" only, never a
// locale's separators.
std::string Digits(long long n);
// A number as a line setting: "9600", "1.5", with "." whatever the locale.
std::string SettingNumber(double n);
// The number at the start of a text ("12.5ms" is 12.5; "" and letters 0).
double LeadingNumber(const std::string& text);

// The developer trace of the line members: control characters by name, to
// standard error when OSTREVO_DEBUG_COMM is set in the environment.
void Trace(const char* what, const std::string& text);

}  // namespace serial_detail
