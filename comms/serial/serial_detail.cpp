/*
 * Backs the timed reads and sends of the serial members: time and rests come from the event pump,
 * and nothing is kept between calls but the trace switch.
 */
#include "comms/serial/serial_detail.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/convert/adds_convert.h"

namespace serial_detail {

namespace {
constexpr pump::Millis kPollMs = 5;
}

long long Seconds() {
  pump::Millis ms = pump::Now();
  // Rounds down below zero as well, so every second is equally long: -1 ms and -1000 ms give -1,
  // -1001 ms gives -2.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

void Pass() { pump::ProcessEvents(); }

void Poll() {
  pump::ProcessEvents();
  pump::Sleep(kPollMs);
}

std::string ReadInput(SerialControl& ctl) {
  return ctl.TypeName() == "XMComm" ? ctl.InputData() : ctl.Input();
}

std::string Digits(long long n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

std::string SettingNumber(double n) {
  // Whole values go through the integer path because the shortest text of a double may be an
  // exponent: 100000 would come out as "1e+05".
  if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15) return Digits(static_cast<long long>(n));
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

double LeadingNumber(const std::string& text) {
  return tools::LeadingNumber(text, {.exponent = tools::Exponent::None});
}

void Trace(const char* what, const std::string& text) {
  // Read once, at the first call that gets here.
  static const bool on = std::getenv("OSTREVO_DEBUG_COMM") != nullptr;
  if (!on) return;
  std::string shown = win1252::ToUtf8(AddsConvert::Var_ConvierteCharControlToText(text));
  std::fprintf(stderr, "%s: %s\n", what, shown.c_str());
}

}  // namespace serial_detail
