#include <cmath>

#include "foundation/bimessagenumbers.h"
#include "runtime/bifinance_builtins.h"
#include "runtime/bifinance_internal.h"

// The annuity functions. With v = (1 + r)^-n, a present value pv, a future
// value fv and a payment pmt per period balance when
//   pv + pmt (1 + r t)(1 - v) / r + fv v = 0,
// and each function solves that for its unknown. At rate 0 the equation is
// pv + n pmt + fv = 0.

using namespace finance_internal;

namespace {

// v = (1 + r)^-n and 1 - v, or the error raised when the power fails.
struct Discount {
  double factor;
  double complement;
};

bool Discounted(double rate, double periods, int32_t error, Discount* discount) {
  discount->factor = Compound(rate, -periods);
  discount->complement = -CompoundLessOne(rate, -periods);
  if (std::isfinite(discount->factor) && std::isfinite(discount->complement)) return true;
  RaiseError(error);
  return false;
}

// The payment that balances pv and fv over n periods, as a positive
// amount for a positive pv: (v fv + pv) / A with the annuity factor
// A = (1 - v)(1 + r t) / r; the numerator alone when A is 0.
double BalancingPayment(double rate, const Discount& discount, double pv, double fv, int32_t type) {
  const double numerator = discount.factor * fv + pv;
  const double annuity = discount.complement * TimingFactor(rate, type) / rate;
  return annuity == 0 ? numerator : numerator / annuity;
}

// Checks the period of IPmt and PPmt; false when it raised.
bool PeriodInRange(double per, double nper) {
  if (nper != 0 && per > 0 && per <= nper) return true;
  RaiseError(kInvalidArgument);
  return false;
}

// The interest part of the payment of period per (r != 0): r times the
// balance still owed, -D, where D is the future value less the payments
// of the k = n - per + 1 periods still to come, discounted to the start of
// period per; with payments at the start, one period's interest less.
double InterestPart(double rate, double per, double nper, double pv, double fv, int32_t type,
                    bool* failed) {
  Discount whole, rest;
  *failed = true;
  if (!Discounted(rate, nper, kValueAboveRange, &whole)) return 0;
  if (!Discounted(rate, nper - per + 1, kValueAboveRange, &rest)) return 0;
  *failed = false;
  const double payment = BalancingPayment(rate, whole, pv, fv, type);
  const double timing = TimingFactor(rate, type);
  const double owed = fv * rest.factor - timing * rest.complement * payment / rate;
  return timing == 0 ? rate * owed : rate * owed / timing;
}

}  // namespace

double ZbiBuiltIn_FV(double rate, double nper, double pmt, double pv, int32_t type) {
  if (rate == 0) return FiniteOr(-(pv + nper * pmt), kInvalidArgument);
  const double growth = Compound(rate, nper);
  const double growthLessOne = CompoundLessOne(rate, nper);
  if (!std::isfinite(growth) || !std::isfinite(growthLessOne)) return Refuse(kInvalidArgument);
  const double result = -(growth * pv + TimingFactor(rate, type) * growthLessOne * pmt / rate);
  return FiniteOr(result, kInvalidArgument);
}

double ZbiBuiltIn_PV(double rate, double nper, double pmt, double fv, int32_t type) {
  if (rate == 0) return FiniteOr(-(fv + nper * pmt), kValueAboveRange);
  Discount discount;
  if (!Discounted(rate, nper, kValueAboveRange, &discount)) return 0;
  const double result =
      -(discount.factor * fv + discount.complement * TimingFactor(rate, type) * pmt / rate);
  return FiniteOr(result, kValueAboveRange);
}

double ZbiBuiltIn_Pmt(double rate, double nper, double pv, double fv, int32_t type) {
  if (nper == 0) return Refuse(kInvalidArgument);
  if (rate == 0) return FiniteOr(-(pv + fv) / nper, kValueAboveRange);
  Discount discount;
  if (!Discounted(rate, nper, kValueAboveRange, &discount)) return 0;
  return FiniteOr(-BalancingPayment(rate, discount, pv, fv, type), kValueAboveRange);
}

double ZbiBuiltIn_IPmt(double rate, double per, double nper, double pv, double fv, int32_t type) {
  if (!PeriodInRange(per, nper)) return 0;
  // No interest at rate 0, and none in a first payment made at once.
  if (rate == 0 || (type != 0 && per == 1)) return 0;
  bool failed;
  const double interest = InterestPart(rate, per, nper, pv, fv, type, &failed);
  return failed ? 0 : FiniteOr(interest, kValueAboveRange);
}

double ZbiBuiltIn_PPmt(double rate, double per, double nper, double pv, double fv, int32_t type) {
  if (!PeriodInRange(per, nper)) return 0;
  const double payment = ZbiBuiltIn_Pmt(rate, nper, pv, fv, type);
  if (rate == 0 || (type != 0 && per == 1)) return payment;
  bool failed;
  const double interest = InterestPart(rate, per, nper, pv, fv, type, &failed);
  return failed ? 0 : FiniteOr(payment - interest, kValueAboveRange);
}

double ZbiBuiltIn_NPer(double rate, double pmt, double pv, double fv, int32_t type) {
  if (rate == 0) {
    if (pmt == 0) return Refuse(kInvalidArgument);
    return FiniteOr(-(pv + fv) / pmt, kInvalidArgument);
  }
  // ln((g - r fv) / (g + r pv)) / ln(1 + r) with g = (1 + r t) pmt, written
  // through ln(1 + x) so that a rate near 0 keeps its digits.
  const double g = TimingFactor(rate, type) * pmt;
  const double result = std::log1p(-rate * (pv + fv) / (g + rate * pv)) / std::log1p(rate);
  return FiniteOr(result, kInvalidArgument);
}
