#pragma once
#include <cstdint>
#include <string>

// The choosing cores of Choose, Switch and Partition; their Variant handlers
// convert the arguments, clear what is not chosen and make the result.

// Choose: the 0-based choice of a 1-based index among count choices, or -1
// (Null) when the index is out of range. More than 13 choices raise
// run-time error 5 under Option Compatibility Strict.
int32_t ChooseSelect(int32_t index, int32_t count);

// Switch over argCount arguments (condition, value pairs): the 0-based pair
// of the first condition that conditionIsTrue(pair) accepts, or -1 (Null).
// Conditions after the chosen one are not tested. An odd count, or more than
// 14 arguments under Option Compatibility Strict, raise run-time error 5.
template <class ConditionTest>
int32_t SwitchSelect(int32_t argCount, ConditionTest conditionIsTrue);

// Partition: the interval of start..stop (steps of interval) that holds
// number, as "lower:upper", both fields right-aligned to the width of
// stop + 1. Below start the left field is blank and the right holds
// start - 1 (both fields widen when that does not fit); above stop the left
// holds stop + 1 and the right is blank. Raises run-time error 5 for
// start < 0, stop < start or interval < 1.
std::string PartitionText(int32_t number, int32_t start, int32_t stop, int32_t interval);

// Checks the argument count of Switch, raising as SwitchSelect describes;
// false when it raised.
bool SwitchCountValid(int32_t argCount);

template <class ConditionTest>
int32_t SwitchSelect(int32_t argCount, ConditionTest conditionIsTrue) {
  if (!SwitchCountValid(argCount)) return -1;
  for (int32_t pair = 0; pair < argCount / 2; ++pair) {
    if (conditionIsTrue(pair)) return pair;
  }
  return -1;
}
