#pragma once
#include <cmath>
#include <cstdint>

#include "foundation/zuerror.h"

// What the financial routines share: results are judged by whether they are
// finite numbers, never by the standard library's errno.
namespace finance_internal {

// Raises the error and gives 0, the value a refused call returns.
inline double Refuse(int32_t error) {
  RaiseError(error);
  return 0;
}

// The value when it is a finite number, else the error raised.
inline double FiniteOr(double value, int32_t error) {
  return std::isfinite(value) ? value : Refuse(error);
}

// The payment-timing factor 1 + r t, with t 1 for payments at the start of
// each period.
inline double TimingFactor(double rate, int32_t type) { return type != 0 ? 1 + rate : 1; }

// (1 + r)^n.
inline double Compound(double rate, double periods) { return std::pow(1 + rate, periods); }

// (1 + r)^n - 1, exact to the last digits for a rate near 0, where the
// plain difference would lose them all.
inline double CompoundLessOne(double rate, double periods) {
  return rate > -1 ? std::expm1(periods * std::log1p(rate)) : Compound(rate, periods) - 1;
}

}  // namespace finance_internal
