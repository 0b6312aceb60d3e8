/*
 * Checks the depreciation, annuity and cash-flow functions in three ways: against fixed figures,
 * against a loan schedule worked out step by step, and for the error number a bad argument raises.
 * The fixed figures and the refusals are mostly tables of lambdas, so a call runs only once the
 * loop has set its trace label and handed it to RaisedBy, where 0 stands for no error. The
 * cash-flow functions take an array and a count instead. Two further tests check properties that
 * hold across calls: the annuity functions must invert one another, and double-declining amounts
 * must stay within the depreciable cost.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "builtins_fixture.h"
#include "runtime/bifinance_builtins.h"

namespace {

using FinanceTest = BuiltInTest;

// The call text is only a label for failure messages and is never parsed, so it has to be edited
// together with the lambda that makes the real call.
struct KnownValue {
  const char* call;
  std::function<double()> compute;
  // The expected sign follows the cash-flow convention: money received is positive and money paid
  // out is negative, so a loan of 1000 gives a payment of -88.85.
  double expected;
  // Largest absolute difference allowed. For a value published in cents .005 is half a cent, while
  // 0 demands the exact double.
  double tolerance;
};

// Published values, rounded as published (cents, or hundredths of a
// percent), and the limits at rate 0.
TEST_F(FinanceTest, KnownValues) {
  // Some rows sit on an edge. DDB with life 1.5 would take 1000 * 2 / 1.5 = 1333.33, so it is held
  // to 1000 - 100 = 900. In period 10 of 10, 2400 * 0.8^9 = 322.12 is left, and only 22.12 may go
  // before salvage 300. A rate of 1E-20 vanishes when added to 1 in a double, yet FV must still
  // give 1000 and not 0.
  const KnownValue cases[] = {
      {"SLN(1000, 100, 9)", [] { return ZbiBuiltIn_SLN(1000, 100, 9); }, 100, 1e-9},
      {"SLN(30000, 7500, 10)", [] { return ZbiBuiltIn_SLN(30000, 7500, 10); }, 2250, 1e-9},
      {"SYD(1000, 100, 9, 1)", [] { return ZbiBuiltIn_SYD(1000, 100, 9, 1); }, 180, 1e-9},
      {"SYD(30000, 7500, 10, 1)", [] { return ZbiBuiltIn_SYD(30000, 7500, 10, 1); }, 4090.91, .005},
      {"SYD(30000, 7500, 10, 10)", [] { return ZbiBuiltIn_SYD(30000, 7500, 10, 10); }, 409.09, .005},
      {"DDB(1000, 100, 5, 1)", [] { return ZbiBuiltIn_DDB(1000, 100, 5, 1); }, 400, 1e-9},
      {"DDB(2400, 300, 3650, 1)", [] { return ZbiBuiltIn_DDB(2400, 300, 3650, 1); }, 1.32, .005},
      {"DDB(2400, 300, 120, 1)", [] { return ZbiBuiltIn_DDB(2400, 300, 120, 1); }, 40, .005},
      {"DDB(2400, 300, 10, 1)", [] { return ZbiBuiltIn_DDB(2400, 300, 10, 1); }, 480, .005},
      {"DDB(2400, 300, 10, 2)", [] { return ZbiBuiltIn_DDB(2400, 300, 10, 2); }, 384, .005},
      {"DDB(2400, 300, 10, 10)", [] { return ZbiBuiltIn_DDB(2400, 300, 10, 10); }, 22.12, .005},
      {"DDB(0, 100, 5, 1)", [] { return ZbiBuiltIn_DDB(0, 100, 5, 1); }, 0, 0},
      {"DDB(1000, 100, 1.5, 1)", [] { return ZbiBuiltIn_DDB(1000, 100, 1.5, 1); }, 900, 0},
      {"FV(0.005, 10, -200, -500, 1)", [] { return ZbiBuiltIn_FV(0.005, 10, -200, -500, 1); },
       2581.40, .005},
      {"FV(0.01, 12, -1000, 0, 0)", [] { return ZbiBuiltIn_FV(0.01, 12, -1000, 0, 0); }, 12682.50,
       .005},
      {"FV(0.11/12, 35, -2000, 0, 1)", [] { return ZbiBuiltIn_FV(0.11 / 12, 35, -2000, 0, 1); },
       82846.25, .005},
      {"FV(0, 10, -100, 0, 0)", [] { return ZbiBuiltIn_FV(0, 10, -100, 0, 0); }, 1000, 0},
      {"FV(0, 10, -100, -50, 1)", [] { return ZbiBuiltIn_FV(0, 10, -100, -50, 1); }, 1050, 0},
      {"FV(1E-20, 10, -100, 0, 0)", [] { return ZbiBuiltIn_FV(1e-20, 10, -100, 0, 0); }, 1000,
       1e-9},
      {"PV(0.08/12, 240, 500, 0, 0)", [] { return ZbiBuiltIn_PV(0.08 / 12, 240, 500, 0, 0); },
       -59777.15, .005},
      {"PV(0, 10, -100, 50, 0)", [] { return ZbiBuiltIn_PV(0, 10, -100, 50, 0); }, 950, 0},
      {"Pmt(0.01, 12, 1000, 0, 0)", [] { return ZbiBuiltIn_Pmt(0.01, 12, 1000, 0, 0); }, -88.85,
       .005},
      {"Pmt(0.08/12, 10, 10000, 0, 0)", [] { return ZbiBuiltIn_Pmt(0.08 / 12, 10, 10000, 0, 0); },
       -1037.03, .005},
      {"Pmt(0.08/12, 10, 10000, 0, 1)", [] { return ZbiBuiltIn_Pmt(0.08 / 12, 10, 10000, 0, 1); },
       -1030.16, .005},
      {"Pmt(0.005, 216, 0, 50000, 0)", [] { return ZbiBuiltIn_Pmt(0.005, 216, 0, 50000, 0); },
       -129.08, .005},
      {"Pmt(0, 10, 1000, 200, 0)", [] { return ZbiBuiltIn_Pmt(0, 10, 1000, 200, 0); }, -120, 0},
      {"IPmt(0.1/12, 1, 36, 8000, 0, 0)",
       [] { return ZbiBuiltIn_IPmt(0.1 / 12, 1, 36, 8000, 0, 0); }, -66.67, .005},
      {"IPmt(0.1, 3, 3, 8000, 0, 0)", [] { return ZbiBuiltIn_IPmt(0.1, 3, 3, 8000, 0, 0); },
       -292.45, .005},
      {"IPmt(0.1, 1, 3, 8000, 0, 1)", [] { return ZbiBuiltIn_IPmt(0.1, 1, 3, 8000, 0, 1); }, 0, 0},
      {"IPmt(0, 2, 10, 1000, 0, 0)", [] { return ZbiBuiltIn_IPmt(0, 2, 10, 1000, 0, 0); }, 0, 0},
      {"PPmt(0.1/12, 1, 24, 2000, 0, 0)",
       [] { return ZbiBuiltIn_PPmt(0.1 / 12, 1, 24, 2000, 0, 0); }, -75.62, .005},
      {"PPmt(0.08, 10, 10, 200000, 0, 0)",
       [] { return ZbiBuiltIn_PPmt(0.08, 10, 10, 200000, 0, 0); }, -27598.05, .005},
      {"PPmt(0, 2, 10, 1000, 0, 0)", [] { return ZbiBuiltIn_PPmt(0, 2, 10, 1000, 0, 0); }, -100, 0},
      {"NPer(0.01, -100, -1000, 10000, 1)",
       [] { return ZbiBuiltIn_NPer(0.01, -100, -1000, 10000, 1); }, 59.6738657, 1e-6},
      {"NPer(0.01, -100, -1000, 10000, 0)",
       [] { return ZbiBuiltIn_NPer(0.01, -100, -1000, 10000, 0); }, 60.0821229, 1e-6},
      {"NPer(0.01, -100, -1000, 0, 0)", [] { return ZbiBuiltIn_NPer(0.01, -100, -1000, 0, 0); },
       -9.57859404, 1e-6},
      {"NPer(0, -100, 1000, 0, 0)", [] { return ZbiBuiltIn_NPer(0, -100, 1000, 0, 0); }, 10, 0},
      {"Rate(48, -200, 8000, 0, 0, 0.1)",
       [] { return ZbiBuiltIn_Rate(48, -200, 8000, 0, 0, 0.1); }, 0.0077014724882, 1e-8},
      {"Rate(12, Pmt(0.01, 12, 1000), 1000, 0, 1, 0.1)",
       [] { return ZbiBuiltIn_Rate(12, ZbiBuiltIn_Pmt(0.01, 12, 1000, 0, 1), 1000, 0, 1, 0.1); },
       0.01, 1e-8},
      {"Rate(10, 0, -1000, 2000, 0, 0.1)",
       [] { return ZbiBuiltIn_Rate(10, 0, -1000, 2000, 0, 0.1); }, std::pow(2, 0.1) - 1, 1e-8},
  };
  for (const KnownValue& c : cases) {
    SCOPED_TRACE(c.call);
    // Starts at 0 so that the comparison below reads a defined value even if the call raises an
    // error before assigning.
    double result = 0;
    // EXPECT, not ASSERT, lets the remaining rows run after a failure.
    EXPECT_EQ(RaisedBy([&] { result = c.compute(); }), 0);
    EXPECT_NEAR(result, c.expected, c.tolerance);
  }
}

TEST_F(FinanceTest, CashFlowKnownValues) {
  std::vector<double> project{-10000, 3000, 4200, 6800};
  // The first flow is discounted by a full period as well: -10000/1.1 + 3000/1.1^2 + 4200/1.1^3 +
  // 6800/1.1^4 = 1188.44.
  EXPECT_NEAR(ZbiBuiltIn_NPV(0.1, project.data(), 4), 1188.44, .005);
  std::vector<double> one{110};
  EXPECT_NEAR(ZbiBuiltIn_NPV(0.1, one.data(), 1), 100, 1e-9);
  std::vector<double> flows{8000, 9200, 10000, 12000, 14500};
  EXPECT_NEAR(ZbiBuiltIn_NPV(0.08, flows.data(), 5), 41922.06, .005);

  std::vector<double> doubled{-100, 110};
  EXPECT_NEAR(ZbiBuiltIn_IRR(doubled.data(), 2, 0.1), 0.1, 1e-12);
  std::vector<double> business{-70000, 12000, 15000, 18000, 21000, 26000};
  // The count picks a prefix of the same array, so one set of flows serves several cases: after
  // four years of income the rate is still negative, and the fifth year turns it positive.
  EXPECT_NEAR(ZbiBuiltIn_IRR(business.data(), 5, 0.1), -0.0212, 5e-5);
  EXPECT_NEAR(ZbiBuiltIn_IRR(business.data(), 6, 0.1), 0.0866, 5e-5);
  // Only 27000 of the 70000 has come back here, so the rate is far below zero, and the search is
  // given a negative guess.
  EXPECT_NEAR(ZbiBuiltIn_IRR(business.data(), 3, -0.1), -0.4435, 5e-5);

  std::vector<double> boat{-120000, 39000, 30000, 21000, 37000, 46000};
  // The first rate is for money paid out, the second for income reinvested. At 12% the five
  // incomes grow to about 217297 by the last period, and (217297 / 120000)^(1/5) - 1 = 0.1261.
  EXPECT_NEAR(ZbiBuiltIn_MIRR(boat.data(), 6, 0.1, 0.12), 0.1261, 5e-5);
  EXPECT_NEAR(ZbiBuiltIn_MIRR(boat.data(), 4, 0.1, 0.12), -0.0480, 5e-5);
  EXPECT_NEAR(ZbiBuiltIn_MIRR(boat.data(), 6, 0.1, 0.14), 0.1348, 5e-5);
  // Two flows: one period, so the plain return on the outlay.
  EXPECT_NEAR(ZbiBuiltIn_MIRR(doubled.data(), 2, 0.05, 0.07), 0.1, 1e-12);
}

// IPmt and PPmt against a schedule worked out period by period. With
// payments at the end of each period, the interest paid is the rate times
// the balance the period starts with; with payments at the start, a
// payment pays the interest of the period before, earned on what that
// period's payment left, so the first payment holds no interest.
TEST_F(FinanceTest, PaymentPartsFollowTheSchedule) {
  struct Loan {
    double rate, nper, pv, fv;
    int32_t type;
  };
  // Each loan appears twice, with payments at the end (0) and at the start (1) of the period. The
  // last pair has rate 0, where the payment is simply -(600 + 60) / 6 = -110.
  const Loan loans[] = {{0.01, 12, 1000, 0, 0},   {0.01, 12, 1000, 0, 1},
                        {0.05, 8, 2000, -500, 0}, {0.05, 8, 2000, -500, 1},
                        {0.2, 5, -300, 1000, 0},  {0.2, 5, -300, 1000, 1},
                        {0, 6, 600, 60, 0},       {0, 6, 600, 60, 1}};
  for (const Loan& loan : loans) {
    SCOPED_TRACE("rate " + std::to_string(loan.rate) + " pv " + std::to_string(loan.pv) +
                 " fv " + std::to_string(loan.fv) + " type " + std::to_string(loan.type));
    // The schedule runs on Pmt's own result; the closing balance check after the loop is what
    // shows that this payment is right.
    const double payment = ZbiBuiltIn_Pmt(loan.rate, loan.nper, loan.pv, loan.fv, loan.type);
    double balance = loan.pv;
    double leftAfterPayment = 0;
    for (int per = 1; per <= loan.nper; ++per) {
      SCOPED_TRACE("period " + std::to_string(per));
      double interest;
      if (loan.type == 0) {
        // Interest must be taken before the balance is overwritten. For 1000 at 0.01 it is -10,
        // and the payment of -88.85 then leaves 921.15.
        interest = -balance * loan.rate;
        balance = balance * (1 + loan.rate) + payment;
      } else {
        interest = per == 1 ? 0 : -leftAfterPayment * loan.rate;
        balance += payment;
        // Saved between the payment and the growth, because the next period's interest is due on
        // this amount and not on the balance with interest added.
        leftAfterPayment = balance;
        balance *= 1 + loan.rate;
      }
      EXPECT_NEAR(ZbiBuiltIn_IPmt(loan.rate, per, loan.nper, loan.pv, loan.fv, loan.type),
                  interest, 1e-9);
      EXPECT_NEAR(ZbiBuiltIn_PPmt(loan.rate, per, loan.nper, loan.pv, loan.fv, loan.type),
                  payment - interest, 1e-9);
    }
    // The schedule has to end at minus fv: with fv -500, a balance of 500 is still owed after the
    // last payment.
    EXPECT_NEAR(balance, -loan.fv, 1e-9);
    // FV, PV and NPer each get the other terms of the loan and must give back the one left out, at
    // rate 0 too.
    EXPECT_NEAR(ZbiBuiltIn_FV(loan.rate, loan.nper, payment, loan.pv, loan.type), loan.fv, 1e-9);
    EXPECT_NEAR(ZbiBuiltIn_PV(loan.rate, loan.nper, payment, loan.fv, loan.type), loan.pv, 1e-9);
    EXPECT_NEAR(ZbiBuiltIn_NPer(loan.rate, payment, loan.pv, loan.fv, loan.type), loan.nper, 1e-9);
  }
}

// Same layout as KnownValue, but the row expects an error number in place of a result.
struct Refusal {
  const char* call;
  std::function<double()> compute;
  int32_t error;
};

TEST_F(FinanceTest, RefusedArguments) {
  // Static, because the lambdas below capture nothing and could not use an ordinary local array.
  static double flows[] = {-100, 50, 60, 70};
  static double gains[] = {100, 50, 60};
  // The two overflow errors differ: 2^2000 is beyond a double and FV must raise 5, while
  // 0.0001^1000 underflows to 0 and PV and Pmt must raise 6. NPer is refused when the payment does
  // not exceed the interest, here 1000 * 0.1 = 100. Rate and IRR have no solution when all flows
  // have the same sign.
  const Refusal cases[] = {
      {"DDB period 0", [] { return ZbiBuiltIn_DDB(1000, 100, 5, 0); }, 5},
      {"DDB period past life", [] { return ZbiBuiltIn_DDB(1000, 100, 5, 6); }, 5},
      {"DDB life 0", [] { return ZbiBuiltIn_DDB(1000, 100, 0, 0.5); }, 5},
      {"DDB negative salvage", [] { return ZbiBuiltIn_DDB(1000, -1, 5, 1); }, 5},
      {"SLN life 0", [] { return ZbiBuiltIn_SLN(1000, 100, 0); }, 5},
      {"SYD period 0", [] { return ZbiBuiltIn_SYD(1000, 100, 9, 0); }, 5},
      {"SYD period past life", [] { return ZbiBuiltIn_SYD(1000, 100, 9, 10); }, 5},
      {"SYD negative salvage", [] { return ZbiBuiltIn_SYD(1000, -1, 9, 1); }, 5},
      {"FV overflow", [] { return ZbiBuiltIn_FV(1, 2000, -100, 0, 0); }, 5},
      {"FV rate below -1", [] { return ZbiBuiltIn_FV(-2, 0.5, -100, 0, 0); }, 5},
      {"PV overflow", [] { return ZbiBuiltIn_PV(-0.9999, 1000, -100, 0, 0); }, 6},
      {"Pmt nper 0", [] { return ZbiBuiltIn_Pmt(0.1, 0, 1000, 0, 0); }, 5},
      {"Pmt nper 0 at rate 0", [] { return ZbiBuiltIn_Pmt(0, 0, 1000, 0, 0); }, 5},
      {"Pmt overflow", [] { return ZbiBuiltIn_Pmt(-0.9999, 1000, 1000, 0, 0); }, 6},
      {"IPmt period 0", [] { return ZbiBuiltIn_IPmt(0.1, 0, 3, 1000, 0, 0); }, 5},
      {"IPmt period past nper", [] { return ZbiBuiltIn_IPmt(0.1, 4, 3, 1000, 0, 0); }, 5},
      {"IPmt nper 0", [] { return ZbiBuiltIn_IPmt(0.1, 1, 0, 1000, 0, 0); }, 5},
      {"IPmt period past nper at rate 0", [] { return ZbiBuiltIn_IPmt(0, 4, 3, 1000, 0, 0); }, 5},
      {"PPmt period 0", [] { return ZbiBuiltIn_PPmt(0.1, 0, 3, 1000, 0, 0); }, 5},
      {"NPer never paid off", [] { return ZbiBuiltIn_NPer(0.1, -50, 1000, 0, 0); }, 5},
      {"NPer interest only", [] { return ZbiBuiltIn_NPer(0.1, -100, 1000, 0, 0); }, 5},
      {"NPer no payment at rate 0", [] { return ZbiBuiltIn_NPer(0, 0, 1000, 0, 0); }, 5},
      {"Rate nper 0", [] { return ZbiBuiltIn_Rate(0, -100, 1000, 0, 0, 0.1); }, 5},
      {"Rate no solution", [] { return ZbiBuiltIn_Rate(10, 100, 1000, 1000, 0, 0.1); }, 5},
      {"NPV count 0", [] { return ZbiBuiltIn_NPV(0.1, flows, 0); }, 5},
      {"NPV rate -1", [] { return ZbiBuiltIn_NPV(-1, flows, 4); }, 5},
      {"IRR count 0", [] { return ZbiBuiltIn_IRR(flows, 0, 0.1); }, 5},
      {"IRR all gains", [] { return ZbiBuiltIn_IRR(gains, 3, 0.1); }, 5},
      {"MIRR one flow", [] { return ZbiBuiltIn_MIRR(flows, 1, 0.1, 0.1); }, 5},
      {"MIRR no outlay", [] { return ZbiBuiltIn_MIRR(gains, 3, 0.1, 0.1); }, 5},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.call);
    // The returned value is dropped; only the error number counts.
    EXPECT_EQ(RaisedBy([&] { c.compute(); }), c.error);
  }
}

TEST_F(FinanceTest, DoubleDecliningAmountsAddUpToTheDepreciableCost) {
  // With life 2 the first period takes the whole 900, so the second must give 0, not a negative
  // amount.
  for (double life : {2.0, 5.0, 7.0, 10.0}) {
    SCOPED_TRACE(life);
    double total = 0;
    for (int period = 1; period <= life; ++period) {
      const double amount = ZbiBuiltIn_DDB(1000, 100, life, period);
      EXPECT_GE(amount, 0);
      total += amount;
    }
    // A short life reaches the salvage value early; a long one leaves a
    // rest that the method never takes.
    EXPECT_LE(total, 900 + 1e-9);
    // After n periods 1000 * (1 - 2 / life)^n would be left. For life 7 that is 94.86, below the
    // salvage value of 100, so the full 900 is taken; for life 10 it is 107.37, so the total stops
    // at 892.63. A new life in the list needs this limit checked.
    if (life <= 7) {
      EXPECT_NEAR(total, 900, 1e-9);
    }
  }
}

}  // namespace
