/*
 * Checks each argument against its permitted range, then calls the standard library function. A
 * refused argument goes through Refuse, which raises the error and supplies the 0 to return; Atn
 * takes any value and needs no check.
 */
#include "runtime/bimath_builtins.h"

#include <cmath>
#include <cstdint>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"

namespace {

// Just below the natural logarithm of the largest double, so e^x still fits at this limit.
constexpr double kLargestExponent = 709.782712893;
constexpr double kLowestAngle = -2147483648.0;
constexpr double kHighestAngle = 2147483647.0;

double Refuse(int32_t error) {
  RaiseError(error);
  return 0;
}

// The error an angle raises, 0 for none; Cos lets the lowest angle itself
// pass, Sin and Tan refuse it.
int32_t AngleError(double x, bool lowestAllowed) {
  // At exactly -2147483648 the strict comparison lets Cos go on, while "<=" makes Sin and Tan
  // raise an invalid argument.
  if (lowestAllowed ? x < kLowestAngle : x <= kLowestAngle) return kInvalidArgument;
  return x > kHighestAngle ? kValueAboveRange : 0;
}

}  // namespace

double ZbiBuiltIn_Exp(double x) { return x > kLargestExponent ? Refuse(kValueAboveRange) : std::exp(x); }

double ZbiBuiltIn_Log(double x) { return x <= 0 ? Refuse(kInvalidArgument) : std::log(x); }

double ZbiBuiltIn_Sqr(double x) { return x < 0 ? Refuse(kInvalidArgument) : std::sqrt(x); }

double ZbiBuiltIn_Atn(double x) { return std::atan(x); }

double ZbiBuiltIn_Cos(double x) {
  int32_t error = AngleError(x, true);
  return error ? Refuse(error) : std::cos(x);
}

double ZbiBuiltIn_Sin(double x) {
  int32_t error = AngleError(x, false);
  return error ? Refuse(error) : std::sin(x);
}

double ZbiBuiltIn_Tan(double x) {
  int32_t error = AngleError(x, false);
  return error ? Refuse(error) : std::tan(x);
}
