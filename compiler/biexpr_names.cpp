#include "compiler/bicompiler.h"
#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/biexpr_reference.h"
#include "compiler/binodekinds.h"
#include "compiler/biparse.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclass.h"
#include "symbols/bipredef.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_scope.h"

// Names: what a name stands for in an expression or statement target, and
// the default member of the object it yields.

using namespace expr_internal;

namespace {

const char* NameOf(const TokenRecord* token) { return token->payload.cString; }

// Set while a default member is being applied: its result is not replaced
// by its own default member in turn (a class whose default property returns
// its own class would otherwise be followed for ever).
bool ApplyingDefaultMember = false;

struct DefaultMemberApplication {
  bool saved = ApplyingDefaultMember;
  DefaultMemberApplication() { ApplyingDefaultMember = true; }
  ~DefaultMemberApplication() { ApplyingDefaultMember = saved; }
};

// A member of Me or of the form being compiled, reached by its name alone.
bool IsImplicitMember(const BiSymbol* symbol) {
  const BiSymbol* parent = symbol->parent;
  if (symbol->kind == kSymbolProperty) return true;
  if (!parent) return false;
  if (parent->kind == kSymbolType) return true;
  return parent->kind == kSymbolModule && parent->typeCode == kTypeObject;
}

ParseNode* ProcedureReference(TokenRecord* name, ParseNode* arguments, TokenRecord* openParen) {
  BiSymbol* symbol = name->symbol;
  ParseNode* node = NewVariableNodeFromToken(name);
  if (symbol->typeCode == kTypeNone) {
    AttachSubArguments(node, arguments);
    return node;
  }
  if (symbol->kind == kSymbolNative && !(symbol->flags & kFlagDefined))
    return BuildCall(node, arguments, false, false, nullptr);
  if (symbol->flags & kFlagDeclaredOnly) ErrorAtToken(name, kUndeclaredFunction, NameOf(name));
  if (!openParen) {
    // Inside a function its name is its return value; named as a statement
    // it is called by the statement.
    if (symbol == CurrentProcedure() || (name->flags & kTokenFlagCallStatement)) return node;
    ErrorAtToken(name, kMissingParentheses);
  }
  return BuildCall(node, arguments, false, false, nullptr);
}

ParseNode* PropertyReference(TokenRecord* name, ParseNode* arguments) {
  BiSymbol* property = name->symbol;
  const PropertyWords& words = property->kindWords.property;
  if (words.getAccessor && words.getAccessor == CurrentProcedure())
    return NewVariableNode(words.getAccessor, &name->position);
  if (!words.getAccessor && !words.letAccessor && !words.setAccessor)
    ErrorAtToken(name, kPropertyNotAccessible, NameOf(name));
  BiSymbol* module = CurrentModule();
  BiSymbol* form = module ? module->kindWords.module.formVariable : nullptr;
  return BuildPropertyRead(name, nullptr, form, arguments);
}

ParseNode* VariableReference(TokenRecord* name, ParseNode* arguments, TokenRecord* openParen) {
  BiSymbol* symbol = name->symbol;
  if (symbol->typeCode == kTypeArray && arguments)
    return BuildArrayElement(nullptr, name, arguments);
  // An array followed by empty parentheses is the whole array, as its
  // parameter declarations write it; a scalar takes none.
  if (openParen && !arguments && symbol->typeCode != kTypeArray)
    ErrorAtToken(openParen, kUnexpected, TokenName(openParen));
  // Subscripts on a scalar are refused rather than dropped.
  if (arguments) ErrorAtToken(name, kArrayNameExpected);
  return NewVariableNodeFromToken(name);
}

ParseNode* ReferenceBySymbolKind(TokenRecord* name, ParseNode* arguments, TokenRecord* openParen) {
  BiSymbol* symbol = name->symbol;
  switch (symbol->kind) {
    case kSymbolModule:
      return NewVariableNodeFromToken(name);
    case kSymbolConstant:
      if (ParseContext.declaring) return NewVariableNodeFromToken(name);
      [[fallthrough]];
    case kSymbolType:
      if (!ReferenceFlags.typeNamesAsValues) ErrorAtToken(name, kUnexpected, TokenName(name));
      return NewVariableNodeFromToken(name);
    case kSymbolVariable:
      return VariableReference(name, arguments, openParen);
    case kSymbolProcedure:
    case kSymbolRoutine:
    case kSymbolNative:
      return ProcedureReference(name, arguments, openParen);
    case kSymbolProperty:
      return PropertyReference(name, arguments);
    default:
      ErrorAtToken(name, kUnexpected, TokenName(name));
  }
}

}  // namespace

ParseNode* NewVariableNode(BiSymbol* symbol, const BiSourcePosition* position) {
  ParseNode* node = NewNode(kNodeVariableRead, position, 0);
  node->symbol = symbol;
  node->type = symbol ? symbol->typeCode : kTypeNone;
  return node;
}

ParseNode* NewVariableNodeFromToken(TokenRecord* token) {
  return NewVariableNode(token->symbol, &token->position);
}

ParseNode* BuildNameReference(TokenRecord* name, ParseNode* arguments, TokenRecord* openParen,
                              bool valueContext) {
  if (name->implicitObject && name->symbol && IsImplicitMember(name->symbol)) {
    ParseNode* object = NewVariableNode(name->implicitObject, &name->position);
    return BuildMemberAccess(object, name, arguments, openParen, valueContext);
  }
  LastReferencedVariable = nullptr;
  if (!name->symbol) ResolveOrDeclareName(name);
  BiSymbol* symbol = name->symbol;
  if (!symbol) ErrorAtToken(name, kUnexpected, TokenName(name));
  if (BiSymbol* classSymbol = ClassOfValue(symbol)) BindDeclaredClass(classSymbol);
  ParseNode* deferred = TakeDefaultMemberArguments(name, symbol, &arguments);
  ParseNode* node = ReferenceBySymbolKind(name, arguments, deferred ? nullptr : openParen);
  RecordReferencedVariable(node, symbol, valueContext);
  return ApplyDefaultMember(node, name, symbol, deferred, valueContext);
}

ParseNode* ApplyDefaultMember(ParseNode* node, TokenRecord* token, BiSymbol* symbol,
                              ParseNode* deferredArguments, bool valueContext) {
  if (node->type != kTypeObject) return node;
  BiSymbol* defaultMember = FindDefaultMember(ClassOfValue(symbol), true);
  if (deferredArguments) {
    if (!defaultMember || !TakesIndex(defaultMember)) {
      if (valueContext) LastReferencedVariable = nullptr;
      ErrorAtNode(deferredArguments, kIndexNotExpected);
    }
  } else if (!valueContext || ReferenceFlags.defaultMembersOff || !defaultMember ||
             ApplyingDefaultMember) {
    return node;
  }
  LastReferencedVariable = nullptr;
  ParseNode* result;
  {
    DefaultMemberApplication once;
    result = AccessMemberByName(node, defaultMember, token, deferredArguments, valueContext);
  }
  if (IsCallKind(result->kind) && result->kind != kOpCallBuiltIn)
    result->flags |= kNodeDefaultMemberCall;
  return result;
}
