#include <cfloat>
#include <cmath>
#include <cstring>

#include "compiler/bicompiler.h"
#include "compiler/bidecl_internal.h"
#include "compiler/biexpr.h"
#include "compiler/bifold.h"
#include "compiler/binodekinds.h"
#include "compiler/bisource.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/biconstpending.h"
#include "symbols/biproc.h"
#include "symbols/biresolve.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_hooks.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// Constants: their declaration, the deferred values of forward references
// and the folding of constant expressions.
//
using namespace decl_internal;

namespace {

constexpr uint16_t kResolvingMark = 0x5652;  // "RV": its value is being computed

VARIANT& ValueVariant(BiSymbol* constant) {
  return *reinterpret_cast<VARIANT*>(constant->kindWords.constant.value);
}

// Frees what a stored value of the type holds.
void FreeStoredValue(int32_t type, unsigned char* cell) {
  if (type == kTypeVariant) {
    ClearVariant(reinterpret_cast<VARIANT*>(cell));
  } else if (type == kTypeString) {
    auto* text = reinterpret_cast<BiString*>(cell);
    FreeString(text->text, text->length);
  }
}

// Frees what the constant's value holds (a pending expression included)
// and zeroes it.
void ClearConstantValue(BiSymbol* constant) {
  unsigned char* value = constant->kindWords.constant.value;
  if (IsPendingConstant(constant))
    FreeNode(PendingConstantExpression(constant), true);
  else
    FreeStoredValue(constant->typeCode, value);
  std::memset(value, 0, sizeof(constant->kindWords.constant.value));
}

void SetConstantType(BiSymbol* constant, int32_t type) {
  constant->typeCode = type;
  constant->typeSymbol = BuiltinTypeSymbol(type);
  constant->size = constant->typeSymbol ? constant->typeSymbol->size : TypeSize(type);
}

// Keeps the expression (already off the ring of live nodes) as the
// constant's pending value.
void SetPending(BiSymbol* constant, ParseNode* expression) {
  SetConstantType(constant, kTypeVariant);
  VARIANT& value = ValueVariant(constant);
  value.wReserved1 = kPendingConstantMark;
  value.byref = expression;
}

ParseNode* ConstantNodeOf(BiSymbol* constant, const BiSourcePosition* position) {
  ValueCell cell{};
  std::memcpy(&cell, constant->kindWords.constant.value, sizeof(cell));
  ValueCell copy = CopyConstantValue(cell, constant->typeCode);
  ParseNode* node = NewConstantNode(constant->typeCode, &copy);
  if (position) node->position = *position;
  return node;
}

struct FoldFailure {
  int32_t number = 0;
  BiSymbol* constant = nullptr;
};

ParseNode* Fold(ParseNode* node, FoldFailure& failure);
bool ResolvePending(BiSymbol* constant, FoldFailure& failure);

// A constant of its module is handed to the declaration hook once, as a
// program read from its image hands it.
void AnnounceModuleConstant(BiSymbol* constant) {
  if ((constant->flags & kFlagDeclaredToHost) || DeclarationHookSuppressed()) return;
  constant->flags |= kFlagDeclaredToHost;
  CallDeclarationHook(constant->name, constant);
}

// A constant that used a name before any module declared it made a
// placeholder of that name, without an expression. Every module's
// declarations are read before any module's constants are computed: the
// Public Const of that name that another module declared since gives the
// placeholder its value and type. False with the failure set when there
// is none.
bool TakeDeclaredValue(BiSymbol* placeholder, FoldFailure& failure) {
  BiSymbol* declared =
      FindVisibleName(nullptr, placeholder->name, placeholder->registryOwner, nullptr);
  if (!declared || declared == placeholder || declared->kind != kSymbolConstant) {
    failure = {kConstantNotDefined, placeholder};
    return false;
  }
  if (IsPendingConstant(declared) && !ResolvePending(declared, failure)) return false;
  ValueCell value{};
  std::memcpy(&value, declared->kindWords.constant.value, sizeof(value));
  ValueCell copy = CopyConstantValue(value, declared->typeCode);
  ClearConstantValue(placeholder);
  SetConstantType(placeholder, declared->typeCode);
  std::memcpy(placeholder->kindWords.constant.value, &copy, sizeof(copy));
  placeholder->flags &= ~kFlagDeclaredOnly;
  // From now on a constant of its module like any other.
  AnnounceModuleConstant(placeholder);
  return true;
}

// The value of a pending constant, computed from a copy of its expression
// (the copy lives on the ring, so an abandoned compile frees it); the
// constant then takes the value and its type (the suffix's when it has
// one). False with the failure set.
bool ResolvePending(BiSymbol* constant, FoldFailure& failure) {
  VARIANT& value = ValueVariant(constant);
  if (value.wReserved2 == kResolvingMark) {
    failure = {kCircularReference, constant};
    return false;
  }
  ParseNode* expression = PendingConstantExpression(constant);
  if (!expression) return TakeDeclaredValue(constant, failure);
  value.wReserved2 = kResolvingMark;
  ParseNode* result = Fold(CopyTree(expression, true), failure);
  value.wReserved2 = 0;
  if (!failure.number && !IsConstantKind(result->kind)) failure = {kNotConstant, nullptr};
  if (!failure.number) failure.number = NormalizeConstant(result);
  const int32_t type = constant->suffixType ? constant->suffixType : result->type;
  unsigned char cell[16] = {};
  if (!failure.number && !StoreConstantValue(result, type, cell)) failure.number = kTypeMismatch;
  FreeNode(result, true);
  if (failure.number) return false;
  ClearConstantValue(constant);
  SetConstantType(constant, type);
  std::memcpy(constant->kindWords.constant.value, cell, sizeof(cell));
  constant->flags &= ~kFlagDeclaredOnly;
  return true;
}

ParseNode* Fold(ParseNode* node, FoldFailure& failure) {
  for (uint32_t i = 0; i < node->childCount && !failure.number; ++i)
    node->children[i] = Fold(node->children[i], failure);
  if (failure.number) return node;
  BiSymbol* symbol = node->symbol;
  if (node->kind == kNodeVariableRead && symbol && symbol->kind == kSymbolConstant) {
    if (IsPendingConstant(symbol) && !ResolvePending(symbol, failure)) return node;
    ParseNode* constant = ConstantNodeOf(symbol, &node->position);
    FreeNode(node, true);
    return constant;
  }
  if (node->childCount == 1) return FoldUnary(node);
  if (node->childCount == 2) return FoldBinary(node);
  return node;
}

// A Variant constant of a plain type becomes a constant of that type.
bool NormalizeVariant(ParseNode* node) {
  VARIANT& value = node->value.variant;
  int32_t type;
  switch (value.vt) {
    case VT_EMPTY:
      node->value = {};
      node->value.integer = 0;
      type = kTypeInteger;
      break;
    case VT_I2: node->value.integer = value.iVal; type = kTypeInteger; break;
    case VT_I4: node->value.longValue = value.lVal; type = kTypeLong; break;
    case VT_R4: node->value.single = value.fltVal; type = kTypeSingle; break;
    case VT_R8: node->value.doubleValue = value.dblVal; type = kTypeDouble; break;
    case VT_CY: node->value.currency = value.cyVal; type = kTypeCurrency; break;
    case VT_BSTR: {
      uint32_t length = 0;
      char* text = BstrToText(value.bstrVal, &length);
      ClearVariant(&value);
      if (!text) return false;
      // An empty String constant holds the shared empty text: a node owns
      // only a text that is not empty.
      if (length == 0) {
        FreeString(text, 0);
        text = SharedEmptyText();
      }
      node->value = {};
      node->value.string = {text, length, 0};
      type = kTypeString;
      break;
    }
    default: return false;
  }
  node->type = type;
  node->kind = ConstantKind(type);
  return true;
}

bool IsIntegral(double value) {
  return std::isfinite(value) && value == std::trunc(value) && value >= INT32_MIN &&
         value <= INT32_MAX;
}

bool VariantConstantsEqual(const VARIANT& v, const VARIANT& w) {
  if (v.vt != w.vt) return false;
  if (v.vt == VT_BSTR) {
    const uint32_t length = SysStringLen(v.bstrVal);
    return length == SysStringLen(w.bstrVal) &&
           std::memcmp(v.bstrVal, w.bstrVal, length * sizeof(char16_t)) == 0;
  }
  return std::memcmp(&v.lVal, &w.lVal, VariantValueBytes(v.vt)) == 0;
}

// The message for a value that does not convert to the suffix type.
int32_t ConversionFailure(const ParseNode* value, int32_t type) {
  if (value->type == kTypeDouble && type == kTypeSingle) {
    const double magnitude = std::fabs(value->value.doubleValue);
    if (magnitude > FLT_MAX) return kValueAboveRange;
    if (magnitude != 0 && magnitude < FLT_MIN) return kValueBelowRange;
  }
  return kTypeMismatch;
}

// Global constants live at program level, the others in their scope.
void PlaceConstant(BiSymbol* constant, bool global) {
  const int32_t level = global ? static_cast<int32_t>(kScopeProgram) : SymbolScopeState().declarationLevel;
  if (constant->scopeLevel != level) {
    UnlinkName(constant);
    constant->scopeLevel = level;
    LinkNameInLevelOrder(constant);
  }
  BiSymbol* procedure = CurrentProcedure();
  if (global) {
    constant->storageClass = kStoragePublic;
    // A Public Const written in a procedure lives as long as the module's
    // constants, after the procedure has gone: the module is its parent.
    if (procedure && constant->module) constant->parent = constant->module;
  } else if (!procedure) {
    constant->storageClass = kStorageModule;
  } else {
    constant->storageClass = kStorageFrame;
    if (!(constant->flags & kFlagLocal)) LinkProcedureLocal(constant, procedure);
  }
}

void RaiseFoldFailure(ParseNode* at, const FoldFailure& failure) {
  PointAt(at);
  CompileError(failure.number, failure.constant ? failure.constant->name : "");
}

}  // namespace

namespace decl_internal {

bool StoreConstantValue(ParseNode* constant, int32_t type, void* cell) {
  if (constant->type != type) {
    ParseNode* converted = ConvertConstant(constant, type);
    if (!converted || converted->type != type) return false;
  }
  ValueCell copy = CopyConstantValue(constant->value, type);
  if (type == kTypeString) copy.string.length &= BiStringLengthMask;
  std::memcpy(cell, &copy, sizeof(copy));
  return true;
}

bool ConstantValueKnown(BiSymbol* constant) {
  if (IsPendingConstant(constant)) return ResolveConstantValue(constant);
  return !(constant->flags & kFlagDeclaredOnly);
}

}  // namespace decl_internal

int32_t NormalizeConstant(ParseNode* constant) {
  for (;;) {
    switch (constant->type) {
      case kTypeVariant:
        if (!NormalizeVariant(constant)) return 0;
        continue;
      case kTypeLong:
        if (constant->value.longValue < INT16_MIN || constant->value.longValue > INT16_MAX) return 0;
        constant->value.integer = static_cast<int16_t>(constant->value.longValue);
        constant->type = kTypeInteger;
        break;
      case kTypeSingle:
      case kTypeDouble: {
        const double value = constant->type == kTypeSingle ? constant->value.single
                                                           : constant->value.doubleValue;
        if (!IsIntegral(value)) return 0;
        constant->value = {};
        constant->value.longValue = static_cast<int32_t>(value);
        constant->type = kTypeLong;
        break;
      }
      default: return 0;
    }
    constant->kind = ConstantKind(constant->type);
  }
}

ParseNode* FoldConstantTree(ParseNode* expression, int32_t* failure, BiSymbol** offending) {
  FoldFailure result;
  ParseNode* folded = Fold(expression, result);
  if (!result.number && !IsConstantKind(folded->kind)) result.number = kNotConstant;
  *failure = result.number;
  *offending = result.constant;
  return folded;
}

bool ConstantValuesEqual(int32_t typeCode, const void* a, const void* b) {
  ValueCell x{}, y{};
  std::memcpy(&x, a, sizeof(x));
  std::memcpy(&y, b, sizeof(y));
  switch (typeCode) {
    case kTypeVariant: return VariantConstantsEqual(x.variant, y.variant);
    case kTypeInteger: return x.integer == y.integer;
    case kTypeInt32:
    case kTypeLong: return x.longValue == y.longValue;
    case kTypeSingle: return std::fabs(x.single - y.single) <= std::ldexp(1.0, -23);
    case kTypeDouble: return std::fabs(x.doubleValue - y.doubleValue) <= std::ldexp(1.0, -52);
    case kTypeCurrency: return x.currency == y.currency;
    case kTypeString: {
      const uint32_t length = x.string.length & BiStringLengthMask;
      return length == (y.string.length & BiStringLengthMask) &&
             (length == 0 || std::memcmp(x.string.text, y.string.text, length) == 0);
    }
    default: InternalError(-1, __LINE__, "bidecl_constant");
  }
}

BiSymbol* DeclareConstant(TokenRecord* name, ParseNode* value, bool global, bool deferred) {
  deferred = deferred || (!value && ParseContext.constantValue);
  if (!value && !deferred) {
    PointAt(name);
    CompileError(kNotConstant);
    return nullptr;
  }
  if (!deferred) {
    if (!IsConstantKind(value->kind)) {
      int32_t failure = 0;
      BiSymbol* offending = nullptr;
      value = FoldConstantTree(value, &failure, &offending);
      if (failure) RaiseFoldFailure(value, {failure, offending});
    }
    if (!(value->flags & kNodeExplicitType)) {
      if (const int32_t failure = NormalizeConstant(value)) RaiseFoldFailure(value, {failure});
    }
  }
  const bool constantValue = value && IsConstantKind(value->kind);
  int32_t type = name->declaredType ? name->declaredType
                 : constantValue && !deferred ? value->type
                                              : static_cast<int32_t>(kTypeVariant);
  if (constantValue && value->type != type) {
    ParseNode* converted = ConvertConstant(value, type);
    if (!converted || converted->type != type) {
      PointAt(value);
      CompileError(ConversionFailure(value, type));
    }
  }
  PointAt(name);
  if (IsUsedInProcedure(NameOf(name))) CompileError(kDefinitionDuplicate);
  BiSymbol* created = nullptr;
  BiSymbol* constant =
      LookupNameInModule(NameOf(name), name->declaredType, true, !global, &created);
  if (!constant) return nullptr;
  if (!created && !(constant->flags & kFlagPublicDeclared)) {
    unsigned char cell[16] = {};
    const bool same = constant->kind == kSymbolConstant &&
                      constant->storageClass == kStoragePublic && global && constantValue &&
                      constant->typeSymbol == BuiltinTypeSymbol(type) &&
                      StoreConstantValue(value, type, cell) &&
                      ConstantValuesEqual(type, constant->kindWords.constant.value, cell);
    FreeStoredValue(type, cell);
    if (!same) {
      PointAt(name);
      CompileError(kAlreadyExists, NameOf(name));
      return nullptr;
    }
    FreeNode(value, true);
    return constant;
  }
  ClearConstantValue(constant);
  constant->kind = kSymbolConstant;
  constant->flags = deferred ? constant->flags | kFlagPublicDeclared
                             : constant->flags & ~kFlagPublicDeclared;
  constant->line = name->position.line;
  constant->column = name->position.column;
  PlaceConstant(constant, global);
  if (deferred && !constantValue) {
    // The tree outlives the statement: off the ring of live nodes.
    UnlinkTree(value, true);
    SetPending(constant, value);
    if (value) constant->flags &= ~kFlagDeclaredOnly;
    value = nullptr;
  } else {
    unsigned char cell[16] = {};
    if (!StoreConstantValue(value, type, cell)) {
      PointAt(value);
      CompileError(kTypeMismatch);
    }
    SetConstantType(constant, type);
    std::memcpy(constant->kindWords.constant.value, cell, sizeof(cell));
    constant->flags &= ~kFlagDeclaredOnly;
    // A Public Const written in a procedure is a name of its module all the
    // same (one outside a procedure was handed over when it was named).
    if (global && CurrentProcedure()) AnnounceModuleConstant(constant);
  }
  FreeNode(value, true);
  ReportDeclaration(constant, name->position);
  return constant;
}

bool ResolveConstantValue(BiSymbol* constant) {
  if (!IsPendingConstant(constant)) return false;
  FoldFailure failure;
  return ResolvePending(constant, failure);
}
