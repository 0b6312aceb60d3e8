#pragma once
#include <cstdint>

class ZynCodedClass;
class ZynSimpleAdapter;
struct ZynLibraryServices;

// The events of the adapter "Calc": its classes raise Changed(Value) from
// the event interface CounterEvents whenever a counter's value changes, and
// Emptied() from CounterAlarms when it becomes 0. Their Event mixin and
// the adapter's EventSet mixin are registered with the broker's default
// mixin; Tally has them through its base Counter.
void AddCalcEvents(const ZynLibraryServices* services, ZynSimpleAdapter* calc,
                   ZynCodedClass* counter, uint16_t system);

// Raised by the counter's natives.
void RaiseCounterChanged(void* counter, int32_t value);
// How many sinks are connected and how many advises are in place (for the
// tests: both go back to 0 when the objects go).
int32_t CalcConnectedSinks();
int32_t CalcAdvisedSources();
// The next Connect (or Advise) refuses.
void CalcRefuseNextConnect();
void CalcRefuseNextAdvise();
