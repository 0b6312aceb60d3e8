#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievfor_internal.h"
#include "interpreter/bievprim_internal.h"
#include "values/bicurrency.h"
#include "values/bivariant.h"
#include "values/bivarop.h"

// The entry test of a For loop whose run is not known when compiled: the
// loop runs when counter = limit, or the step is not negative and counter <
// limit, or the step is not positive and counter > limit (so a step of 0
// always runs).

namespace {

template <typename T>
bool Runs(T counter, T limit, T step) {
  return counter == limit || (step >= 0 && counter < limit) || (step <= 0 && counter > limit);
}

bool CurrencyRuns(Currency counter, Currency limit, Currency step) {
  int32_t order = CurrencyCompare(counter, limit);
  int16_t sign = CurrencySign(step);
  return order == 0 || (sign >= 0 && order < 0) || (sign <= 0 && order > 0);
}

// Operands of Variant types 8 and above (text, objects, errors, Booleans)
// raise 13; the values below hold nothing that needs clearing.
bool VariantRuns(ValueCell* cells) {
  VARIANT& counter = cells[0].variant;
  const VARIANT& limit = cells[1].variant;
  const VARIANT& step = cells[2].variant;
  if (counter.vt >= VT_BSTR || limit.vt >= VT_BSTR || step.vt >= VT_BSTR) {
    for (int i = 0; i < 3; ++i) ClearVariant(&cells[i].variant);
    RaiseError(kTypeMismatch);
  }
  if (counter.vt == VT_EMPTY) {
    counter.vt = VT_I2;
    counter.iVal = 0;
  }
  VARIANT zero;
  VariantInit(&zero);
  zero.vt = VT_I2;
  return VariantRelationHolds(VarOpEqual, counter, limit) ||
         (VariantRelationHolds(VarOpGreaterEqual, step, zero) &&
          VariantRelationHolds(VarOpLess, counter, limit)) ||
         (VariantRelationHolds(VarOpLessEqual, step, zero) &&
          VariantRelationHolds(VarOpGreater, counter, limit));
}

}  // namespace

bool VariantRelationHolds(int32_t relation, const VARIANT& left, const VARIANT& right) {
  VARIANT a, b, outcome;
  InitCopyVariant(&a, &left);
  InitCopyVariant(&b, &right);
  VariantInit(&outcome);
  VariantBinaryOperator(relation, &outcome, &a, &b);
  if (outcome.vt == VT_NULL) RaiseError(kTypeMismatch);
  bool holds = outcome.iVal != 0;
  ClearVariant(&outcome);
  return holds;
}

void RunForTest(EvalRegisters& r) {
  int32_t type = r.pc[0];
  int32_t label = r.pc[1];
  r.pc += 2;
  ValueCell* cells = r.top -= 3;
  CallFrame* frame = CurrentFrame();
  if (!ErrorFieldsPending(frame)) frame->resumeTarget = nullptr;
  bool runs = false;
  switch (type) {
    case kTypeVariant: runs = VariantRuns(cells); break;
    case kTypeInteger: runs = Runs(cells[0].integer, cells[1].integer, cells[2].integer); break;
    case kTypeLong: runs = Runs(cells[0].longValue, cells[1].longValue, cells[2].longValue); break;
    case kTypeSingle: runs = Runs(cells[0].single, cells[1].single, cells[2].single); break;
    case kTypeDouble:
      runs = Runs(cells[0].doubleValue, cells[1].doubleValue, cells[2].doubleValue);
      break;
    case kTypeCurrency:
      runs = CurrencyRuns(cells[0].currency, cells[1].currency, cells[2].currency);
      break;
    default: InternalError(-1, __LINE__, __FILE__);
  }
  if (!runs) r.pc = frame->codeBase + label;
}
