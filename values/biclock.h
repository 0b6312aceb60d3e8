#pragma once
#include <cstdint>
#include <ctime>

// The clock of the run-time library: the host's clock plus a per-process
// offset. The Date and Time statements move the offset; the host clock is
// never changed. Local time follows the process's time zone (TZ).

// The clock's source: microseconds since 1970-01-01 00:00:00 UTC.
using ClockSource = int64_t (*)();

// Replaces the source (nullptr: the host's real-time clock) and clears the
// offset. Tests install a fixed clock.
void ClockSetSource(ClockSource source);

// The current local time, broken down; milliseconds when asked.
void ReadLocalTime(std::tm* time, int* milliseconds = nullptr);
// Moves the clock to that local date, keeping the time of day. 0 on success,
// 1 when the date is not valid or cannot be reached.
int SetSystemDate(int day, int month, int year);
// Moves the clock to that local time of day, milliseconds 0, keeping the
// date. 0 on success, 1 for an hour outside 0..23 or a minute or second
// outside 0..59.
int SetSystemTimeOfDay(int hour, int minute, int second);
// Seconds since local midnight, with milliseconds.
double SecondsSinceMidnight();
