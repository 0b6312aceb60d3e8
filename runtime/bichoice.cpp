/*
 * Picks a choice by index, checks the argument count of condition and value pairs, and formats the
 * interval around a number. Each raise is followed by a return, so a RaiseError that comes back
 * leaves the caller with -1, false or an empty string. Partition counts in 64 bits because stop +
 * 1 does not fit a Long when stop is the largest one.
 */
#include "runtime/bichoice.h"

#include <algorithm>
#include <charconv>

#include "foundation/zuerror.h"

namespace {

std::string DecimalText(int64_t value) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Writes the text right-aligned into a field of the result.
void PutRight(std::string& result, size_t fieldStart, size_t width, const std::string& text) {
  // The text must not be longer than width, or the unsigned subtraction wraps.
  result.replace(fieldStart + width - text.size(), text.size(), text);
}

}  // namespace

int32_t ChooseSelect(int32_t index, int32_t count) {
  if (count > 13 && RunTimeHooks.strictQuery()) {
    RaiseError(5);
    return -1;
  }
  return index >= 1 && index <= count ? index - 1 : -1;
}

bool SwitchCountValid(int32_t argCount) {
  if (argCount % 2 == 0 && !(argCount > 14 && RunTimeHooks.strictQuery())) return true;
  RaiseError(5);
  return false;
}

std::string PartitionText(int32_t number, int32_t start, int32_t stop, int32_t interval) {
  if (start < 0 || stop < start || interval < 1) {
    RaiseError(5);
    return {};
  }
  int64_t span = int64_t{stop} - start + 1;
  int64_t step = std::min<int64_t>(interval, span);
  std::string left, right;
  if (number < start) {
    right = DecimalText(int64_t{start} - 1);
  } else if (number > stop) {
    left = DecimalText(int64_t{stop} + 1);
  } else {
    // For 25 in 0..99 by 10, 25 / 10 * 10 gives 20, so the interval is 20 to 29.
    int64_t lower = start + (int64_t{number} - start) / step * step;
    left = DecimalText(lower);
    right = DecimalText(std::min<int64_t>(lower + step - 1, stop));
  }
  // With 0..5, a number below start needs "-1", wider than "6", so both fields take two
  // characters.
  size_t width = std::max(DecimalText(int64_t{stop} + 1).size(), right.size());
  std::string result(2 * width + 1, ' ');
  result[width] = ':';
  PutRight(result, 0, width, left);
  PutRight(result, width + 1, width, right);
  return result;
}
