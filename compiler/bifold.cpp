/*
 * Computes one-operand operators over constants at compile time. FoldUnary asks UnaryResult for
 * the value, writes it into the operand node and frees the operator node; whatever cannot be
 * folded keeps its node and is left to run time. The value routines report failure through a flag
 * rather than a result, so each use clears the flag, calls the routine and then tests it.
 * FoldingScope connects the engine's failure service to that flag while folding is under way.
 */
#include "compiler/bifold.h"

#include <climits>
#include <cmath>

#include "compiler/bierrpos.h"
#include "compiler/bifold_internal.h"
#include "compiler/binodekinds.h"
#include "foundation/zuerror.h"
#include "values/bicurrency.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/bivarop.h"

// The folding-failure flag and the one-operand folds.

namespace {

// Stays set until ClearFoldingFailure, so a failure left from an earlier fold would spoil the next
// one if it were not cleared first.
bool g_foldingFailed = false;

// A Variant operand the operator routines take without raising a type
// error: Empty, Null and the numbers (Date included).
bool IsNumericVariant(const VARIANT& value, bool nullAllowed) {
  // The test relies on the order of the VARTYPE values: VT_DATE is 7, while VT_BSTR (8) and
  // VT_BOOL (11) lie above it and are not folded.
  return value.vt <= VT_DATE && (nullAllowed || value.vt != VT_NULL);
}

// A unary row of the Variant operator table applied to a copy of the
// operand; false when it raised.
bool VariantUnary(int32_t row, const VARIANT& operand, ValueCell* result) {
  // The routine works on a copy because the operand's constant must still be intact if the fold
  // fails and the node stays.
  VARIANT copy;
  InitCopyVariant(&copy, &operand);
  ClearFoldingFailure();
  VariantUnaryOperator(row, &result->variant, &copy);
  return !FoldingFailed();
}

// Int or Fix of a Single, Double or Currency through the Variant routine,
// which keeps the type.
bool RoundTowards(bool floor, int32_t type, const ValueCell& operand, ValueCell* result) {
  // The two directions differ only below zero: for -2.5, Int gives -3 and Fix gives -2.
  VARIANT value{};
  switch (type) {
    case kTypeSingle: value.vt = VT_R4; value.fltVal = operand.single; break;
    case kTypeDouble: value.vt = VT_R8; value.dblVal = operand.doubleValue; break;
    case kTypeCurrency: value.vt = VT_CY; value.cyVal = operand.currency; break;
    default: return false;
  }
  ClearFoldingFailure();
  if (floor)
    VariantInt(&value);
  else
    VariantFix(&value);
  if (FoldingFailed()) return false;
  switch (type) {
    case kTypeSingle: result->single = value.fltVal; break;
    case kTypeDouble: result->doubleValue = value.dblVal; break;
    default: result->currency = value.cyVal; break;
  }
  return true;
}

// The result cell is written even when the operation fails; on false the caller must ignore it, as
// FoldUnary does by returning the node unchanged.
bool CurrencyResult(Currency (*operation)(Currency), Currency operand, ValueCell* result) {
  ClearFoldingFailure();
  result->currency = operation(operand);
  return !FoldingFailed();
}

bool Negate(int32_t type, const ValueCell& operand, ValueCell* result) {
  switch (type) {
    case kTypeVariant:
      return IsNumericVariant(operand.variant, false) &&
             VariantUnary(VarOpNegate, operand.variant, result);
    case kTypeInteger:
      // -32768 has no positive counterpart in 16 bits, since 32768 exceeds the maximum of 32767,
      // so the operator stays for run time. The 32-bit case below has the same gap at INT32_MIN.
      if (operand.integer == INT16_MIN) return false;
      result->integer = static_cast<int16_t>(-operand.integer);
      return true;
    case kTypeInt32:
    case kTypeLong:
      if (operand.longValue == INT32_MIN) return false;
      result->longValue = -operand.longValue;
      return true;
    case kTypeSingle: result->single = -operand.single; return true;
    case kTypeDouble: result->doubleValue = -operand.doubleValue; return true;
    case kTypeCurrency: return CurrencyResult(CurrencyNegate, operand.currency, result);
    default: return false;
  }
}

bool Absolute(int32_t type, const ValueCell& operand, ValueCell* result) {
  switch (type) {
    case kTypeVariant:
      return IsNumericVariant(operand.variant, false) &&
             VariantUnary(VarOpAbs, operand.variant, result);
    case kTypeInteger:
      // The smallest value is the one whose magnitude does not fit the type, as in Negate.
      if (operand.integer == INT16_MIN) return false;
      result->integer = static_cast<int16_t>(std::abs(operand.integer));
      return true;
    case kTypeInt32:
    case kTypeLong:
      if (operand.longValue == INT32_MIN) return false;
      result->longValue = std::abs(operand.longValue);
      return true;
    case kTypeSingle: result->single = std::fabs(operand.single); return true;
    case kTypeDouble: result->doubleValue = std::fabs(operand.doubleValue); return true;
    case kTypeCurrency: return CurrencyResult(CurrencyAbs, operand.currency, result);
    default: return false;
  }
}

bool Complement(int32_t type, const ValueCell& operand, ValueCell* result) {
  switch (type) {
    // The complement is bitwise: 0 becomes -1 and 5 becomes -6. The operand is widened to int
    // before ~, hence the cast back.
    case kTypeInteger: result->integer = static_cast<int16_t>(~operand.integer); return true;
    case kTypeInt32:
    case kTypeLong: result->longValue = ~operand.longValue; return true;
    case kTypeCurrency: return CurrencyResult(CurrencyNot, operand.currency, result);
    default: return false;  // a Variant is left to run time
  }
}

template <typename T>
int16_t SignOf(T value) {
  // A NaN fails both comparisons and gives 0.
  return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Sgn is an Integer, or for a Variant the Integer Variant of the Sgn row.
bool Sign(int32_t resultType, int32_t operandType, const ValueCell& operand, ValueCell* result) {
  int16_t sign;
  switch (operandType) {
    case kTypeVariant:
      return resultType == kTypeVariant && IsNumericVariant(operand.variant, false) &&
             VariantUnary(VarOpSign, operand.variant, result);
    case kTypeInteger: sign = SignOf(operand.integer); break;
    case kTypeInt32:
    case kTypeLong: sign = SignOf(operand.longValue); break;
    case kTypeSingle: sign = SignOf(operand.single); break;
    case kTypeDouble: sign = SignOf(operand.doubleValue); break;
    case kTypeCurrency: sign = CurrencySign(operand.currency); break;
    // An unlisted operand type is an internal error here, not a declined fold as in the other
    // operators; BuildUnaryOperator refuses such types before the node is made.
    default: FoldingFault(__LINE__);
  }
  if (resultType != kTypeInteger) return false;
  result->integer = sign;
  return true;
}

// Asc, Chr and Len fold only where every code page agrees: 7-bit ASCII.
bool AsciiCode(const ParseNode* operand, ValueCell* result) {
  const BiString& text = operand->value.string;
  // The length field also carries flag bits, so it is masked before use. An empty string has no
  // first character to read and is left to run time.
  if ((text.length & BiStringLengthMask) == 0 || !IsAsciiString(operand)) return false;
  result->integer = static_cast<unsigned char>(text.text[0]);
  return true;
}

bool AsciiCharacter(const ValueCell& operand, ValueCell* result) {
  // 65 folds to "A", but 200 stays for run time because its character depends on the code page.
  if (operand.integer < 0 || operand.integer > 0x7F) return false;
  char character = static_cast<char>(operand.integer);
  BiString text = AllocString(1);
  text.text[0] = character;
  // The flag shares the length field with the count, which is why readers apply
  // BiStringLengthMask.
  text.length |= BiStringTemporary;
  result->string = text;
  return true;
}

bool ByteLength(const ParseNode* operand, bool characters, ValueCell* result) {
  // Len counts characters, which equal the bytes only in ASCII text; LenB counts bytes and folds
  // for any text. "abc" gives 3 for both.
  if (characters && !IsAsciiString(operand)) return false;
  result->longValue = static_cast<int32_t>(operand->value.string.length & BiStringLengthMask);
  return true;
}

// The result of a one-operand node over a constant: of the node's type,
// from an operand of the same type except for the text functions and Sgn.
bool UnaryResult(const ParseNode* node, const ParseNode* operand, ValueCell* result) {
  int32_t type = node->type;
  const ValueCell& value = operand->value;
  // The helpers choose the member of the value cell by the node's type, so an operand of another
  // type would be read through the wrong member.
  bool sameType = operand->type == type;
  switch (node->kind) {
    case kOpFamilySgn: return Sign(type, operand->type, value, result);
    case kOpFamilyNegate: return sameType && Negate(type, value, result);
    case kOpFamilyAbs: return sameType && Absolute(type, value, result);
    case kOpFamilyNot: return sameType && Complement(type, value, result);
    case kOpFamilyFix: return sameType && RoundTowards(false, type, value, result);
    case kOpFamilyInt: return sameType && RoundTowards(true, type, value, result);
    case kNodeAsc:
      return type == kTypeInteger && operand->type == kTypeString && AsciiCode(operand, result);
    case kNodeChr:
      return type == kTypeString && operand->type == kTypeInteger && AsciiCharacter(value, result);
    case kOpFamilyLen:
    case kOpFamilyLenB:
      return type == kTypeLong && operand->type == kTypeString &&
             ByteLength(operand, node->kind == kOpFamilyLen, result);
    default: return false;
  }
}

// Frees the operator node and hands back its operand.
ParseNode* ReplaceByOperand(ParseNode* node) {
  ParseNode* operand = node->children[0];
  // The operand is unhooked before the operator is freed because it lives on as the result.
  node->children[0] = nullptr;
  node->childCount = 0;
  // An error position that named the operator moves to the operand, or it would point to a freed
  // node.
  if (ErrorPositionNode == node) ErrorPositionNode = operand;
  FreeNode(node, false);
  return operand;
}

}  // namespace

void SetFoldingFailure() { g_foldingFailed = true; }

void SetFoldingServices(ZuEngineServices& services) { services.setFoldingFailure = SetFoldingFailure; }

void ClearFoldingFailure() { g_foldingFailed = false; }

bool FoldingFailed() { return g_foldingFailed; }

FoldingScope::FoldingScope()
    : mode_(EngineModeCompile),
      installed_(ZuGetEngineServices().setFoldingFailure != SetFoldingFailure),
      previous_{} {
  if (!installed_) return;
  ZuEngineServices services = ZuGetEngineServices();
  SetFoldingServices(services);
  previous_ = ZuSetEngineServices(services);
}

FoldingScope::~FoldingScope() {
  if (installed_) ZuSetEngineServices(previous_);
}

void FreeConstantValue(ParseNode* constant) {
  if (constant->kind == kOpConstantString && (constant->value.string.length & BiStringLengthMask))
    FreeString(constant->value.string.text, constant->value.string.length);
  else if (constant->kind == kOpConstantVariant)
    ClearVariant(&constant->value.variant);
  // Clearing the cell leaves no pointer to the freed text behind.
  constant->value = ValueCell{};
}

bool IsAsciiString(const ParseNode* constant) {
  const BiString& text = constant->value.string;
  uint32_t length = text.length & BiStringLengthMask;
  for (uint32_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(text.text[i]) > 0x7F) return false;
  }
  return true;
}

[[noreturn]] void FoldingFault(int32_t line) { InternalError(-1, line, "bifold"); }

// Callers must go on with the returned node: after a successful fold the node passed in has been
// freed and its operand stands in its place.
ParseNode* FoldUnary(ParseNode* node) {
  if (!node) return nullptr;
  ParseNode* operand = node->childCount == 1 ? node->children[0] : nullptr;
  if (!operand || !IsConstantKind(operand->kind)) return node;
  FoldingScope scope;
  if (node->kind == kNodeConversion) {
    // Text becomes a BSTR through the code page; only ASCII is the same in all.
    if (operand->type == kTypeString && !IsAsciiString(operand)) return node;
    // The conversion has to change the operand itself, since ReplaceByOperand returns the node's
    // child and not the converted pointer.
    ParseNode* converted = ConvertConstant(operand, node->type);
    if (!converted || converted->type != node->type) return node;
    return ReplaceByOperand(node);
  }
  // The result is built in a cell of its own because Asc and Len still read the operand's text;
  // only after success is the old value freed and overwritten.
  ValueCell result{};
  if (!UnaryResult(node, operand, &result)) return node;
  FreeConstantValue(operand);
  operand->value = result;
  operand->type = node->type;
  // The kind follows the new type: Len of a String constant turns the operand into a Long
  // constant.
  operand->kind = ConstantKind(node->type);
  return ReplaceByOperand(node);
}
