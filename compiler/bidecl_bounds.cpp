/*
 * Turns the constant expressions of array bounds, Option Base and fixed string lengths into
 * checked integers, and sizes arrays from them. ConstantBound settles an expression and reads it
 * through BoundValue; the functions that take an expression from outside free it when done.
 * NewDimension stores a lower bound and an element count, and ArrayByteSize later adds the
 * strides, which depend on the element size.
 */
#include <cmath>
#include <cstdint>

#include "compiler/bicompiler.h"
#include "compiler/bidecl_internal.h"
#include "compiler/biexpr.h"
#include "compiler/bifold.h"
#include "compiler/bimemory.h"
#include "compiler/binodekinds.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/zwbi_options.h"
#include "values/binumtext.h"

// Array dimensions and bounds, Option Base and fixed string lengths.

using namespace decl_internal;

namespace {

// Stored as the lower bound of an open dimension, whose element count stays zero.
constexpr int32_t kDynamicLowerBound = INT32_MAX;
constexpr int64_t kMaxElements = 65535;
constexpr int64_t kMaxElementsStrict = 32767;
constexpr int64_t kMaxArrayBytes = 0x7FFFFFFF;
constexpr int32_t kMaxStringLength = 2147483646;

// Without either the error position stays where the caller put it.
void PointAtTokenOrNode(TokenRecord* token, ParseNode* node) {
  if (node)
    PointAt(node);
  else if (token)
    PointAt(token);
}

// A value rounded half to even, when it is a whole 32-bit integer then.
bool RoundedBound(double value, int32_t* bound) {
  // NaN has to be refused here: it compares false with both limits below and would reach the cast.
  if (!std::isfinite(value)) return false;
  const double rounded = RoundToEven(value);
  // The range is tested after rounding: 2147483647.4 still fits, while 2147483647.5 becomes
  // 2147483648 and is refused.
  if (rounded < INT32_MIN || rounded > INT32_MAX) return false;
  *bound = static_cast<int32_t>(rounded);
  return true;
}

// The bound a constant node holds; false when it is none.
bool BoundValue(ParseNode* constant, bool allowRounding, int32_t* bound) {
  switch (constant->type) {
    case kTypeInteger: *bound = constant->value.integer; return true;
    case kTypeInt32:
    case kTypeLong: *bound = constant->value.longValue; return true;
    // A Variant goes through the conversion to Long whether or not rounding is allowed.
    case kTypeVariant: {
      ParseNode* converted = ConvertConstant(constant, kTypeLong);
      if (!converted || converted->type != kTypeLong) return false;
      *bound = converted->value.longValue;
      return true;
    }
    case kTypeSingle: return allowRounding && RoundedBound(constant->value.single, bound);
    case kTypeDouble: return allowRounding && RoundedBound(constant->value.doubleValue, bound);
    case kTypeCurrency:
      // Currency is held in ten-thousandths: a stored 25000 is 2.5, which rounds to the bound 2.
      return allowRounding && RoundedBound(static_cast<double>(constant->value.currency) / 10000,
                                           bound);
    default: return false;
  }
}

// The settled expression's constant bound; -126 at the expression when it
// has none. The expression is the caller's to free.
int32_t ConstantBound(ParseNode*& expression, bool allowRounding) {
  // Settling may give back another node, so the pointer is passed by reference and the caller
  // frees the right one.
  expression = PropagateNumericType(expression->type, expression);
  int32_t bound = 0;
  if (!IsConstantKind(expression->kind) || !BoundValue(expression, allowRounding, &bound)) {
    PointAt(expression);
    CompileError(kIntegerConstantExpected);
    return 0;
  }
  return bound;
}

}  // namespace

DimensionNode* NewDimension(TokenRecord* token, ParseNode* node, int32_t lower, int32_t upper,
                            bool open) {
  if (open) {
    // ReDim has to state its bounds, so an open dimension is an error there.
    if (ParseContext.reDim) {
      PointAtTokenOrNode(token, node);
      CompileError(kSubscriptListExpected);
    }
    auto* dimension = static_cast<DimensionNode*>(CompilerAllocZeroed(sizeof(DimensionNode)));
    dimension->lowerBound = kDynamicLowerBound;
    return dimension;
  }
  // Counted in 64 bits, since the full range of 32-bit bounds holds 4294967296 elements. Bounds 1
  // To 10 give 10; 1 To 0 gives 0 and is reported as reversed.
  const int64_t count = static_cast<int64_t>(upper) - lower + 1;
  if (count < 1) {
    PointAtTokenOrNode(token, node);
    CompileError(kBoundsReversed);
  } else if (count > (GetOptionCompatibility() ? kMaxElementsStrict : kMaxElements)) {
    // Bounds 0 To 32767 make 32768 elements: too many under the compatibility option, accepted
    // without it.
    PointAtTokenOrNode(token, node);
    CompileError(kSubscriptTooLarge);
  }
  auto* dimension = static_cast<DimensionNode*>(CompilerAllocZeroed(sizeof(DimensionNode)));
  dimension->lowerBound = lower;
  dimension->elementCount = static_cast<int32_t>(count);
  return dimension;
}

// Frees the expression, which the caller must not use afterwards.
int32_t EvaluateBound(ParseNode* expression, bool allowRounding) {
  const int32_t bound = ConstantBound(expression, allowRounding);
  FreeNode(expression, true);
  return bound;
}

int32_t ArrayByteSize(TokenRecord* name, int32_t elementSize, DimensionNode* dimensions,
                      bool allowDynamic) {
  // An open array has no size yet: the result is 0 and the strides are left unset.
  if (IsDynamic(dimensions)) {
    if (!allowDynamic) {
      PointAt(name);
      CompileError(kDynamicArrayInType);
    }
    return 0;
  }
  // The first subscript varies fastest: a dimension's stride is the bytes
  // of one step of its subscript.
  int64_t size = elementSize;
  // With 4-byte elements and bounds (0 To 2, 0 To 4), the strides are 4 and 12 and the size is 60.
  for (DimensionNode* dimension = dimensions; dimension; dimension = dimension->next) {
    dimension->stride = static_cast<int32_t>(size);
    size *= dimension->elementCount;
    // Tested after each dimension, so the next stride still fits in 32 bits.
    if (size > kMaxArrayBytes) {
      PointAt(name);
      CompileError(kArrayTooLarge);
      return 0;
    }
  }
  return static_cast<int32_t>(size);
}

// Strides are left out, as they follow from the element size and the counts.
bool DimensionsEqual(const DimensionNode* a, const DimensionNode* b) {
  for (; a && b; a = a->next, b = b->next)
    if (a->lowerBound != b->lowerBound || a->elementCount != b->elementCount) return false;
  return !a && !b;
}

int32_t CurrentOptionBase() {
  // Bounds in a Type or class header start at 0 even under Option Base 1.
  if (ParseContext.classHeader || ParseContext.typeDefinition) return 0;
  return GetOptionBaseOne() ? 1 : 0;
}

void ApplyOptionBase(ParseNode* expression) {
  // Rounding is off, so a constant still of type Single, Double or Currency is an error here.
  const int32_t base = ConstantBound(expression, false);
  PointAt(expression);
  if (base != 0 && base != 1) {
    CompileError(kOptionBaseValue);
  } else if (const int32_t conflict = CheckOptionBase(base)) {
    CompileError(conflict == 1 ? kOptionBaseAfterArrays : kOptionBaseDuplicate);
  } else {
    SetOptionBase(1, base);
  }
  // The error position must not go on pointing at the node freed next.
  ErrorPositionNode = nullptr;
  FreeNode(expression, true);
}

// Returns the length, or 0 after an error; frees the expression either way.
int32_t FixedStringLength(ParseNode* expression) {
  expression = PropagateNumericType(expression->type, expression);
  PointAt(expression);
  int32_t length = 0;
  // A string constant is turned away even if its text is a number.
  if (!IsConstantKind(expression->kind) || expression->type == kTypeString) {
    CompileError(kIntegerConstantExpected);
  } else {
    ParseNode* converted = ConvertConstant(expression, kTypeLong);
    if (converted && converted->type == kTypeLong) length = converted->value.longValue;
    // A failed conversion leaves the length at 0 and is reported here too.
    if (length < 1 || length > kMaxStringLength) {
      CompileError(kInvalidStringLength);
      length = 0;
    }
  }
  ErrorPositionNode = nullptr;
  FreeNode(expression, true);
  return length;
}
