/*
 * Builds the nodes that create objects and that load or unload them. BuildNewObject checks and
 * binds the class, then takes the first case that fits: a form class without arguments becomes
 * kOpNew, an external class a general call through NewRegistryObject, a class with a constructor
 * an ordinary call of it, and what remains a call of the run-time New with the instance size. The
 * order matters, since a form class with arguments goes on to the later cases. BuildLoadUnload
 * wraps a reference to the object instead.
 */
#include <cstring>

#include "compiler/bicompiler.h"
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclass.h"
#include "symbols/biresolveclass.h"
#include "symbols/builtin_slots.h"
#include "symbols/zwbi_options.h"

// New, Load and Unload.

using namespace stmt_internal;

namespace {

bool IsClass(const BiSymbol* symbol) {
  return symbol && symbol->kind == kSymbolType && symbol->typeCode == kTypeObject;
}

// The sixth kind word (a property's required-parameter count) is 0.
bool SixthKindWordIsZero(const BiSymbol* symbol) {
  // The words are copied out so that they can be read by index whatever the symbol's kind; the
  // assertion stops the build if kindWords is no longer eight words long.
  intptr_t words[8];
  static_assert(sizeof words == sizeof symbol->kindWords);
  std::memcpy(words, &symbol->kindWords, sizeof words);
  return words[5] == 0;
}

// A default-member call that needs no argument stands for its object.
bool IsArgumentlessDefaultCall(const ParseNode* node) {
  return (node->kind == kOpGeneralCall || node->kind == kOpCallProcedure) && node->symbol &&
         (node->symbol->flags & kFlagDefaultMember) && SixthKindWordIsZero(node->symbol);
}

// Null both for a class without a constructor and for a constructor without parameters;
// NewRegistryObject then passes the arguments on unconverted.
BiSymbol* ConstructorParameters(const BiSymbol* classSymbol) {
  const BiSymbol* constructor = classSymbol->kindWords.type.constructor;
  if (!constructor) return nullptr;
  // Word 1 holds the parameter list of every procedure kind.
  return constructor->kindWords.procedure.parameters;
}

// An argument for an Object parameter of a registry constructor.
ParseNode* ObjectArgument(ParseNode* argument, BiSymbol* parameter) {
  if (argument->kind == kNodeConversion && (argument->flags & kNodeLateBound) &&
      argument->childCount == 1 && argument->children[0]->type == kTypeObject) {
    ParseNode* value = argument->children[0];
    // The Object value is detached first, so that FreeNode can't reach it through the conversion
    // being dropped.
    argument->children[0] = nullptr;
    argument->childCount = 0;
    FreeNode(argument, false);
    argument = value;
  }
  // Only a general call is reduced here. IsArgumentlessDefaultCall also accepts kOpCallProcedure,
  // which stays as it is.
  if (argument->kind == kOpGeneralCall && IsArgumentlessDefaultCall(argument))
    argument = ReduceToObject(argument, nullptr);
  if (argument->type == kTypeObject) {
    if (BiSymbol* target = ClassOfValue(parameter))
      argument = ConvertToBaseClass(argument, target, &argument->position);
  } else if (argument->type == kTypeVariant) {
    argument->flags |= kNodeVariantAsObject;
    // Saved because argument is about to be replaced by the unwrapping node, which carries the
    // Variant's symbol on.
    BiSymbol* symbol = argument->symbol;
    argument = NewNode(kOpUnwrapObject, nullptr, 1, {argument});
    argument->type = kTypeObject;
    argument->symbol = symbol;
  }
  return argument;
}

}  // namespace

// A general call of the registry class's constructor, the arguments last
// first.
ParseNode* stmt_internal::NewRegistryObject(BiSymbol* classSymbol, ParseNode* arguments,
                                            const BiSourcePosition* position) {
  const uint32_t count = expr_internal::ChainLength(arguments);
  ParseNode* call = NewNode(kOpGeneralCall, position, count);
  BiSymbol* parameter = ConstructorParameters(classSymbol);
  uint32_t index = count;
  for (ParseNode* argument = arguments; argument;) {
    // Read before the link is cut, and before ObjectArgument can put another node in this one's
    // place.
    ParseNode* next = argument->next;
    argument->next = nullptr;
    argument->previousStatement = nullptr;
    if (parameter && parameter->typeCode == kTypeObject) argument = ObjectArgument(argument, parameter);
    // With three arguments the index runs 2, 1, 0, so a, b, c become the children c, b, a.
    call->children[--index] = argument;
    // Arguments beyond the last parameter find it null and go unconverted.
    if (parameter) parameter = parameter->sibling;
    argument = next;
  }
  call->symbol = classSymbol;
  call->type = kTypeObject;
  return call;
}

ParseNode* BuildNewObject(TokenRecord* classToken, ParseNode* arguments) {
  BiSymbol* classSymbol = classToken->symbol;
  // Strict compatibility keeps New for the classes of this program.
  if (GetOptionCompatibility() && classSymbol && IsFormClass(classSymbol))
    ErrorAtToken(classToken, kNewNotAllowed);
  if (!IsClass(classSymbol)) ErrorAtToken(classToken, kNewNotAllowed);
  // Here the class has been checked but no node is built: the arguments are freed and the caller
  // has to accept null.
  if (ParseContext.preDeclaration) {
    FreeParseNodeList(arguments);
    return nullptr;
  }
  BindDeclaredClass(classSymbol);
  if (IsObjectType(classSymbol) && IsFormClass(classSymbol)) {
    // The lookup by name can give a different symbol, so the class test is repeated before
    // classSymbol is used again.
    classSymbol = GetClassByName(classSymbol->name, true, true);
    if (!IsClass(classSymbol)) ErrorAtToken(classToken, kNewNotAllowed);
  }
  const BiSourcePosition* position = &classToken->position;
  if (IsFormClass(classSymbol) && !arguments) {
    ParseNode* node = NewNode(kOpNew, position, 0);
    node->symbol = classSymbol;
    node->type = classSymbol->typeCode;
    return node;
  }
  if (classSymbol->flags & kFlagDeclaredOnly)
    ErrorAtToken(classToken, kClassNotDefined, classSymbol->name);
  if (classSymbol->flags & kFlagExternal) return NewRegistryObject(classSymbol, arguments, position);
  if (BiSymbol* constructor = classSymbol->kindWords.type.constructor)
    return BuildCall(NewVariableNode(constructor, position), arguments, false, true, nullptr);
  // Without a constructor there is nothing to take arguments.
  if (arguments) ErrorAtNode(arguments, kTooManyArguments);
  ParseNode* size = NewInt32Constant(
      static_cast<int32_t>(classSymbol->kindWords.type.instanceSize), position);
  ParseNode* call = NewBuiltInCall(static_cast<int32_t>(BuiltInSlot::New),
                                                  kTypeObject, position,
                                                  {NewNothingNode(position), size});
  // The call's type says only that it is an Object; the symbol tells which class.
  call->symbol = classSymbol;
  return call;
}

ParseNode* BuildLoadUnload(TokenRecord* keyword, ParseNode* object) {
  if (!object) return nullptr;  // the operand did not parse; its error stands
  // This has to come before MakeReferenceNode, so that the reference is made to the object and not
  // to the default member's result.
  if (IsArgumentlessDefaultCall(object)) object = ReduceToObject(object, nullptr);
  ParseNode* reference = MakeReferenceNode(object, nullptr);
  const int32_t kind = keyword->code == kTokenLoad ? kOpLoad : kOpUnload;
  ParseNode* node = NewNode(kind, &keyword->position, 1, {reference});
  node->symbol = reference->symbol;
  node->type = kTypeNone;
  return node;
}
