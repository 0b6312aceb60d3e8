#include <cmath>

#include "foundation/bimessagenumbers.h"
#include "runtime/bifinance_builtins.h"
#include "runtime/bifinance_internal.h"

// The returns of a series of cash flows, one per period, given as the data
// of a Double array and its element count.

using namespace finance_internal;

namespace {

constexpr int kNewtonSteps = 20;
constexpr double kNewtonTolerance = 0.00001;
constexpr double kLargestRate = 1000;

}  // namespace

double ZbiBuiltIn_NPV(double rate, double* values, int16_t count) {
  if (count <= 0) return Refuse(kInvalidArgument);
  double sum = 0;
  for (int16_t i = 0; i < count; ++i) sum += values[i] * Compound(rate, -(i + 1));
  return FiniteOr(sum, kInvalidArgument);
}

// Newton's method on S(r) = sum of values[j] (1 + r)^-j.
double ZbiBuiltIn_IRR(double* values, int16_t count, double guess) {
  if (count < 1) return Refuse(kInvalidArgument);
  double r = guess;
  for (int step = 0; step < kNewtonSteps; ++step) {
    double sum = values[0];
    double slope = 0;
    for (int16_t k = 1; k < count; ++k) {
      sum += values[k] * Compound(r, -k);
      slope -= k * values[k] * Compound(r, -(k + 1));
    }
    const double next = slope == 0 ? r - sum : r - sum / slope;
    if (!std::isfinite(next) || std::fabs(next) > kLargestRate) return Refuse(kInvalidArgument);
    if (std::fabs(next - r) < kNewtonTolerance) return next;
    r = next;
  }
  return Refuse(kInvalidArgument);
}

// The positive flows compounded to the last period at the reinvestment
// rate, the negative ones discounted to the first at the finance rate, and
// the rate that turns the one into the other over the m - 1 periods between.
double ZbiBuiltIn_MIRR(double* values, int16_t count, double financeRate, double reinvestRate) {
  if (count < 2) return Refuse(kInvalidArgument);
  double positive = 0;
  double negative = 0;
  for (int16_t i = 0; i < count; ++i) {
    if (values[i] > 0) positive += values[i] * Compound(reinvestRate, count - i - 1);
    else negative += values[i] * Compound(financeRate, -i);
  }
  if (positive == 0 || negative == 0) return Refuse(kInvalidArgument);
  return FiniteOr(std::pow(-positive / negative, 1.0 / (count - 1)) - 1, kInvalidArgument);
}
