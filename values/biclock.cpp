#include "values/biclock.h"

#include <chrono>

#include "values/bidate.h"

namespace {

int64_t HostClock() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

ClockSource clockSource = HostClock;
int64_t clockOffset = 0;  // microseconds added to the source

int64_t NowMicroseconds() {
  return clockSource() + clockOffset;
}

// Floor division, so that instants before 1970 split into seconds and a
// non-negative remainder.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

std::tm LocalTimeAt(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm time{};
  localtime_r(&t, &time);
  return time;
}

// Sets the clock so that it now reads the local time given (seconds) plus
// the sub-second part given; 1 when the time cannot be represented.
int MoveClockTo(std::tm time, int64_t subsecondMicroseconds) {
  time.tm_isdst = -1;
  time.tm_wday = -1;  // mktime sets it only on success
  std::time_t target = std::mktime(&time);
  if (time.tm_wday < 0) return 1;
  clockOffset += static_cast<int64_t>(target) * 1000000 + subsecondMicroseconds - NowMicroseconds();
  return 0;
}

}  // namespace

void ClockSetSource(ClockSource source) {
  clockSource = source ? source : HostClock;
  clockOffset = 0;
}

void ReadLocalTime(std::tm* time, int* milliseconds) {
  int64_t now = NowMicroseconds();
  int64_t seconds = FloorDiv(now, 1000000);
  *time = LocalTimeAt(seconds);
  if (milliseconds) *milliseconds = static_cast<int>((now - seconds * 1000000) / 1000);
}

int SetSystemDate(int day, int month, int year) {
  if (!IsValidDate(year, month, day)) return 1;
  int64_t now = NowMicroseconds();
  int64_t seconds = FloorDiv(now, 1000000);
  std::tm time = LocalTimeAt(seconds);
  time.tm_mday = day;
  time.tm_mon = month - 1;
  time.tm_year = year - 1900;
  return MoveClockTo(time, now - seconds * 1000000);
}

int SetSystemTimeOfDay(int hour, int minute, int second) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return 1;
  std::tm time = LocalTimeAt(FloorDiv(NowMicroseconds(), 1000000));
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return MoveClockTo(time, 0);
}

double SecondsSinceMidnight() {
  int64_t now = NowMicroseconds();
  int64_t seconds = FloorDiv(now, 1000000);
  std::tm midnight = LocalTimeAt(seconds);
  midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
  midnight.tm_isdst = -1;
  std::time_t start = std::mktime(&midnight);
  int milliseconds = static_cast<int>((now - seconds * 1000000) / 1000);
  return static_cast<double>(seconds - start) + milliseconds / 1000.0;
}
