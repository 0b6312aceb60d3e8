#include <cmath>

#include "foundation/bimessagenumbers.h"
#include "runtime/bifinance_builtins.h"
#include "runtime/bifinance_internal.h"

// Rate: the rate t at which pv, fv and the payments balance, found by
// Newton's method on
//   f(t) = B / C - (1 + t)^-n,  B = pmt + t (pv + w),  C = pmt + t (w - fv),
// with w = pmt for payments at the start of each period, else 0.

using namespace finance_internal;

namespace {

constexpr int kStartSteps = 20;
constexpr double kStartTolerance = 0.001;
constexpr double kSmallestStart = 0.01;
constexpr int kNewtonSteps = 20;
constexpr double kNewtonTolerance = 0.00001;
constexpr double kLargestRate = 1000;

bool IsOdd(double n) { return std::fabs(std::fmod(n, 2)) == 1; }

// A start value near the root: a few steps of the fixed-point form
// (1 + t)^n = (u - t fv) / (u + t pv), u = (1 + t type) pmt, from the
// guess. The guess itself when that fails or lands near 0, where the
// equation has a root of its own that Newton's method must not find.
double StartValue(double nper, double pmt, double pv, double fv, int32_t type, double guess) {
  double t = guess;
  for (int step = 0; step < kStartSteps; ++step) {
    const double u = (1 + t * type) * pmt;
    const double denominator = u + t * pv;
    const double a = denominator == 0 ? 1 : (u - t * fv) / denominator;
    const double sign = IsOdd(nper) && a <= 0 ? -1 : 1;
    const double next = sign * std::exp(std::log(std::fabs(a)) / nper) - 1;
    if (!std::isfinite(next)) return guess;
    const double change = std::fabs(next - t);
    t = next;
    if (change < kStartTolerance) break;
  }
  return std::fabs(t) < kSmallestStart ? guess : t;
}

}  // namespace

double ZbiBuiltIn_Rate(double nper, double pmt, double pv, double fv, int32_t type, double guess) {
  if (nper <= 0) return Refuse(kInvalidArgument);
  type = type != 0 ? 1 : 0;
  double t = StartValue(nper, pmt, pv, fv, type, guess);
  const double w = type * pmt;
  for (int step = 0; step < kNewtonSteps; ++step) {
    const double b = pmt + t * (pv + w);
    const double c = pmt + t * (w - fv);
    const double power = Compound(t, -nper);
    const double f = c == 0 ? -power : b / c - power;
    double slope = nper * Compound(t, -nper - 1);
    if (c != 0) slope += ((pv + w) * c - (w - fv) * b) / (c * c);
    const double next = slope == 0 ? t - f : t - f / slope;
    if (!std::isfinite(next) || std::fabs(next) > kLargestRate) return Refuse(kInvalidArgument);
    if (std::fabs(next - t) < kNewtonTolerance) return next;
    t = next;
  }
  return Refuse(kInvalidArgument);
}
