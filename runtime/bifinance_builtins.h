#pragma once
#include <cstdint>

// The financial built-ins on Doubles: depreciation, annuities and the
// returns of cash flows. A payment-timing argument `type` is 0 for payments
// at the end of each period and non-zero for payments at its start. At rate
// 0 the annuity functions take their limits (no division by the rate). A
// result that is not a finite number raises the error named for it; the
// routine then returns 0.

// Double-declining-balance depreciation of one period; 5 for a period <= 0
// or above the life, a life <= 0 or a salvage below 0.
double ZbiBuiltIn_DDB(double cost, double salvage, double life, double period);
// Straight-line depreciation per period; 5 for a life of 0.
double ZbiBuiltIn_SLN(double cost, double salvage, double life);
// Sum-of-years'-digits depreciation of one period; 5 for a period <= 0 or
// above the life, or a salvage below 0.
double ZbiBuiltIn_SYD(double cost, double salvage, double life, double period);

// Future value of an annuity; 5 when it overflows.
double ZbiBuiltIn_FV(double rate, double nper, double pmt, double pv, int32_t type);
// Present value; 6 when it overflows.
double ZbiBuiltIn_PV(double rate, double nper, double pmt, double fv, int32_t type);
// Payment per period; 5 for nper 0, 6 when it overflows.
double ZbiBuiltIn_Pmt(double rate, double nper, double pv, double fv, int32_t type);
// Interest part of the payment of period per; 5 for per <= 0 or above
// nper, 6 when it overflows.
double ZbiBuiltIn_IPmt(double rate, double per, double nper, double pv, double fv, int32_t type);
// Principal part of the payment of period per; errors as IPmt.
double ZbiBuiltIn_PPmt(double rate, double per, double nper, double pv, double fv, int32_t type);
// Number of periods; 5 when there is none.
double ZbiBuiltIn_NPer(double rate, double pmt, double pv, double fv, int32_t type);
// Rate per period by Newton's method from a start value near the guess; 5
// for nper <= 0, a rate beyond 1000 in magnitude or no convergence in 20
// steps.
double ZbiBuiltIn_Rate(double nper, double pmt, double pv, double fv, int32_t type, double guess);

// Net present value of count flows, the first one period away; 5 for a
// count <= 0.
double ZbiBuiltIn_NPV(double rate, double* values, int16_t count);
// Internal rate of return of count flows from the guess; 5 for a count
// below 1, a rate beyond 1000 in magnitude or no convergence in 20 steps.
double ZbiBuiltIn_IRR(double* values, int16_t count, double guess);
// Modified internal rate of return of all count flows: positive flows
// reinvested at one rate, negative ones financed at the other; 5 for fewer
// than two flows or when no flow is positive or none negative.
double ZbiBuiltIn_MIRR(double* values, int16_t count, double financeRate, double reinvestRate);
