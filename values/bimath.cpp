/*
 * Checks the operands before std::pow and the result after it.
 */
#include "values/bimath.h"

#include <cmath>

#include "foundation/zuerror.h"

double CheckedPower(double x, double y) {
  if (x == 0) {
    if (y < 0) {
      RaiseArithmeticError(5);
      return 0;
    }
    return y == 0 ? 1 : 0;
  }
  if (x < 0 && std::fmod(y, 1) != 0) {
    RaiseArithmeticError(5);
    return 0;
  }
  double result = std::pow(x, y);
  // An infinite operand may give infinity without an error; only finite operands count as
  // overflowing.
  if (std::isinf(result) && std::isfinite(x) && std::isfinite(y)) {
    RaiseArithmeticError(6);
    return 0;
  }
  return result;
}

int32_t ImpBits(int32_t a, int32_t b) { return ~a | b; }
