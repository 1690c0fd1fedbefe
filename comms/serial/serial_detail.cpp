#include "comms/serial/serial_detail.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "core/convert/adds_convert.h"

namespace serial_detail {

namespace {
constexpr pump::Millis kPollMs = 5;
}

long long Seconds() {
  pump::Millis ms = pump::Now();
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
  if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15) return Digits(static_cast<long long>(n));
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

double LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
  }
  if (!digits) return 0.0;
  std::string num = text.substr(start, i - start);
  if (num[0] == '+') num.erase(0, 1);
  size_t dot = (num[0] == '-') ? 1 : 0;
  if (num[dot] == '.') num.insert(dot, "0");
  double v = 0.0;
  std::from_chars(num.data(), num.data() + num.size(), v);
  return v;
}

void Trace(const char* what, const std::string& text) {
  static const bool on = std::getenv("OSTREVO_DEBUG_COMM") != nullptr;
  if (!on) return;
  std::string shown = win1252::ToUtf8(AddsConvert::Var_ConvierteCharControlToText(text));
  std::fprintf(stderr, "%s: %s\n", what, shown.c_str());
}

}  // namespace serial_detail
