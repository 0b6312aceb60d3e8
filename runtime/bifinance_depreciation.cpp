/*
 * Computes the value an asset loses in one period by three methods. Each routine first refuses
 * arguments it cannot work with, then uses a closed formula instead of stepping through the
 * periods, and turns a result that is not finite into an error.
 */
#include <algorithm>
#include <cmath>

#include "foundation/bimessagenumbers.h"
#include "runtime/bifinance_builtins.h"
#include "runtime/bifinance_internal.h"

// Depreciation: double-declining balance, straight line and sum of the
// years' digits.

using namespace finance_internal;

double ZbiBuiltIn_DDB(double cost, double salvage, double life, double period) {
  if (period <= 0 || period > life || life <= 0 || salvage < 0) return Refuse(kInvalidArgument);
  if (cost <= 0) return 0;
  // Here 2 / life would be more than 1 and the share left over negative, so the whole depreciable
  // amount is given at once.
  if (life < 2) return cost - salvage;
  if (period < 1) period = 1;
  // Each period takes 2 / life of what is left: the amounts h, h l, h l^2...
  const double left = 1 - 2 / life;
  const double first = 2 * cost / life;
  const double amount = first * std::pow(left, period - 1);
  const double total = first * (std::pow(left, period) - 1) / (left - 1);
  // Keeps the running total from passing cost less salvage. For cost 1000, salvage 100, life 5 and
  // period 5, amount is 51.84 and total 922.24; the excess of 22.24 over 900 leaves 29.60.
  const double excess = total - (cost - salvage);
  const double result = excess > 0 ? std::max(amount - excess, 0.0) : amount;
  return FiniteOr(result, kInvalidArgument);
}

double ZbiBuiltIn_SLN(double cost, double salvage, double life) {
  if (life == 0) return Refuse(kInvalidArgument);
  return FiniteOr((cost - salvage) / life, kValueAboveRange);
}

double ZbiBuiltIn_SYD(double cost, double salvage, double life, double period) {
  if (period <= 0 || period > life || salvage < 0) return Refuse(kInvalidArgument);
  // The weights fall from life to 1: for cost 1000, salvage 100 and life 5, period 1 gives 2 * 900
  // * 5 / 30 = 300 and period 5 gives 60.
  const double result = 2 * (cost - salvage) * (life + 1 - period) / (life * (life + 1));
  return FiniteOr(result, kValueAboveRange);
}
