// Pauses that keep the windows responsive, and minute texts.
#include <chrono>
#include <cmath>
#include <string>

#include "core/base/event_pump.h"
#include "core/datetime/adds_datetime.h"
#include "core/datetime/datetime_locale.h"
#include "core/datetime/datetime_number.h"

namespace {

// Polls often enough for a responsive window, rarely enough to stay idle.
constexpr pump::Millis kPollMillis = 10;
// Longer than any pause the suite makes; keeps the arithmetic finite.
constexpr double kMaxMillis = 1e12;

void WaitUntil(pump::Millis end) {
  for (;;) {
    pump::ProcessEvents();
    pump::Millis now = pump::Now();
    if (now >= end) return;
    pump::Sleep(std::min(end - now, kPollMillis));
  }
}

}  // namespace

void AddsDateTime::DateTime_PausaTimer(double Secs_interval) {
  // Elapsed time on the monotonic clock: a pause across midnight, or across
  // a change of the wall clock, ends after its span.
  double ms = Secs_interval * 1000.0;
  if (std::isfinite(ms) && ms > 0) {
    pump::Millis start = pump::Now();
    WaitUntil(start + static_cast<pump::Millis>(std::ceil(std::min(ms, kMaxMillis))));
  }
  pump::ProcessEvents();
}

void AddsDateTime::DateTime_Pausa(long lAmtOfDelay) {
  if (lAmtOfDelay <= 0) return;
  // Ends on the n-th whole-second tick after the call, like a wait on a
  // clock that counts whole seconds, but timed on the monotonic clock.
  using namespace std::chrono;
  auto wall = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  pump::Millis intoSecond = static_cast<pump::Millis>(wall % 1000);
  pump::Millis span = static_cast<pump::Millis>(std::min(lAmtOfDelay * 1000.0, kMaxMillis)) - intoSecond;
  WaitUntil(pump::Now() + span);
}

std::string AddsDateTime::DateTime_MinuteToTime(double minutes) {
  if (!std::isfinite(minutes)) return "00:00";
  // A time before its start (an arrival noted before the service began, or
  // none at all) reads as the span with a minus in front.
  if (minutes < 0) return "-" + DateTime_MinuteToTime(-minutes);
  double hours = std::trunc(minutes / 60.0);
  double rest = minutes - 60.0 * hours;
  std::string h = datetime_detail::FormatNumber(hours == 0 ? 0.0 : hours);
  std::string r = datetime_detail::FormatNumber(rest == 0 ? 0.0 : rest);
  if (rest < 10) r = "0" + r;
  if (hours < 10) h = "0" + h;
  return h + ":" + r;
}

std::string AddsDateTime::DateTime_MinuteToTime(const std::string& minutes) {
  datetime_detail::Decimal d;
  if (!datetime_detail::ParseDecimal(minutes, datetime_detail::DecimalChar(), d)) return "00:00";
  return DateTime_MinuteToTime(datetime_detail::DecimalToDouble(d));
}
