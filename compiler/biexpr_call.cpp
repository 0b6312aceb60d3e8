/*
 * Turns a callee node and a chain of arguments into a finished call node. BuildCall drives the
 * work through one CallPlan that the helpers read and change in order: the object is settled
 * first, then the use of the result is checked, then arguments are matched to parameters and the
 * node is filled. Arguments are stored last first, and the object, when it has a place, is the
 * last child. A callee that is already a call can be extended, its children moving to the new
 * node.
 */
#include <algorithm>
#include <vector>

#include "compiler/biexpr.h"
#include "compiler/biexpr_args.h"
#include "compiler/biexpr_internal.h"
#include "compiler/bigen.h"
#include "compiler/binodekinds.h"
#include "compiler/bistmt.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bimodulename.h"

// Calls of procedures, routines, methods and property accessors: the
// object that travels with the call, the arguments matched to the
// parameters, and the kind of call node.

using namespace expr_internal;

namespace {

bool IsCallable(int32_t kind) {
  return kind == kSymbolProcedure || kind == kSymbolRoutine || kind == kSymbolNative ||
         kind == kSymbolProperty;
}

// A hidden parameter that also has a stored value is not the object but one that may be left out;
// the Me flag decides on its own.
bool IsObjectParameter(const BiSymbol* parameter) {
  bool hidden = (parameter->flags & kFlagHidden) && !(parameter->flags & kFlagStoredValue);
  return hidden || (parameter->flags & kFlagMe);
}

bool MayBeLeftOut(const BiSymbol* parameter) {
  return parameter->flags & (kFlagOptional | kFlagStoredValue);
}

// A range test, so it depends on the numeric order of the type constants: a new type placed
// between Variant and CString becomes a value type here.
bool IsValueType(int32_t type) {
  return type >= kTypeVariant && type <= kTypeCString && type != kTypeAddress;
}

// The object child of a call: an instance, or a base part of one.
bool IsInstance(const ParseNode* node) {
  return node && (node->kind == kOpMemberObject ||
                  (node->kind == kOpFamilyLoadIndirect && (node->flags & kNodeBasePart)));
}

// Cuts the chain into single nodes, first argument first, so that none drags its old siblings into
// the call. A null chain gives an empty list.
std::vector<ParseNode*> Detach(ParseNode* chain) {
  std::vector<ParseNode*> nodes;
  while (chain) {
    ParseNode* next = chain->next;
    chain->next = nullptr;
    chain->previousStatement = nullptr;
    nodes.push_back(chain);
    chain = next;
  }
  return nodes;
}

// The call being built.
struct CallPlan {
  BiSymbol* callee;
  CallMatch match;
  bool accessorCall;          // a Let or Set accessor of a property
  bool deferredValue;         // its value parameter is left for the assignment
  bool untyped;               // declared only and still without a type
  bool objectParameter;       // the first parameter receives the object
  bool objectPlace;           // the object is passed as the last child
  // Held by the plan until PlaceObject moves it into the call; BuildCall frees it if it was not
  // used.
  ParseNode* object;          // the implicit object, or NULL
  ParseNode* existingObject;  // the object child of a call being extended
  // Counted without the object. New arguments start at this index in the passed list.
  uint32_t existingArguments;
};

// Every accessor except the getter counts, so Let and Set are not told apart here.
bool IsAccessorOfProperty(const BiSymbol* callee) {
  const BiSymbol* property = callee->parent;
  return property && property->kind == kSymbolProperty &&
         !(property->flags & kFlagEventOrParameterList) &&
         property->kindWords.property.getAccessor != callee;
}

// Whether a callee without an object parameter takes its object in an
// extra argument place.
bool TakesObjectPlace(const BiSymbol* callee) {
  if (callee->kind != kSymbolNative && callee->kind != kSymbolProperty) return false;
  const BiSymbol* parent = callee->parent;
  if (!parent) return false;
  if (parent->typeCode == kTypeVariant) return true;
  if (parent->kind == kSymbolType && parent->typeCode == kTypeObject)
    return parent->kindWords.type.constructor != callee;
  // The parent of an accessor is its property, so the class is found one level higher.
  return parent->kind == kSymbolProperty && parent->parent &&
         parent->parent->typeCode == kTypeObject;
}

bool IsModuleLevel(const BiSymbol* callee) {
  return callee->parent && callee->parent->kind == kSymbolModule &&
         callee->parent->typeCode != kTypeObject;
}

// A method of the class being compiled is called on Me.
ParseNode* ImplicitMe(const BiSymbol* callee, const ParseNode* calleeNode) {
  // Gives null outside a class, for a callee of another owner, or where there is no Me; otherwise
  // a new node at the callee's position.
  BiSymbol* accessing = AccessingClass();
  if (!accessing || callee->parent != accessing) return nullptr;
  BiSymbol* me = FindOwnMe();
  return me ? NewVariableNode(me, &calleeNode->position) : nullptr;
}

// Must run before the arguments are matched: the first free parameter depends on objectParameter,
// and MatchArgument is handed the plan's match with objectStyle already set.
void DecideObjectStyle(CallPlan& plan, ParseNode* calleeNode, bool constructor) {
  BiSymbol* callee = plan.callee;
  bool nativeOrProperty = callee->kind == kSymbolNative || callee->kind == kSymbolProperty;
  bool basic = callee->kind == kSymbolProcedure ||
               (callee->kind == kSymbolRoutine && !callee->kindWords.routine.libraryName);
  // A Sub reached as a member keeps its object on its node.
  if (!plan.object && calleeNode->kind == kNodeVariableRead && calleeNode->value.address) {
    // The object moves to the plan, and the field is cleared so that the callee node no longer
    // refers to it when it is freed.
    plan.object = static_cast<ParseNode*>(calleeNode->value.address);
    calleeNode->value.address = nullptr;
  }
  if (basic && !plan.object) plan.object = ImplicitMe(callee, calleeNode);
  // Natives and properties use the object style even without an object; procedures and routines
  // without a library name need one.
  plan.match.objectStyle = nativeOrProperty || (basic && plan.object);
  if (!plan.match.objectStyle && !IsCallable(callee->kind))
    ErrorAtNode(calleeNode, kProcedureExpected);
  if (!plan.match.objectStyle) return;
  const BiSymbol* first = callee->kindWords.procedure.parameters;
  plan.objectParameter = first && IsObjectParameter(first);
  bool place = plan.objectParameter || TakesObjectPlace(callee);
  bool haveObject = plan.object || plan.existingObject;
  // An object already in the call keeps its place whatever the callee. A new one needs a callee
  // that takes it, and is refused for constructors and module-level callees.
  plan.objectPlace =
      plan.existingObject || (place && haveObject && !constructor && !IsModuleLevel(callee));
}

// A callee without a type is a Sub. Constructors and Let or Set accessors are exempt from the
// second error, because they have no result yet appear where a value is expected.
void CheckValueUse(const CallPlan& plan, ParseNode* calleeNode, bool noValue, bool constructor) {
  bool isSub = plan.callee->typeCode == kTypeNone;
  if (noValue && !isSub) ErrorAtNode(calleeNode, kReturnValueUnused);
  if (!noValue && isSub && !constructor && !plan.accessorCall)
    ErrorAtNode(calleeNode, kSubHasNoValue);
}

ParseNode* PlaceObject(CallPlan& plan, const BiSourcePosition* position) {
  // The object of an extended call is reused as it stands, without a second instance access.
  if (plan.existingObject) return plan.existingObject;
  ParseNode* object = plan.object;
  plan.object = nullptr;
  if (object->type == kTypeVariant) {
    object->flags |= kNodeVariantAsObject;
    ParseNode* unwrapped = NewNode(kOpUnwrapObject, nullptr, 1, {object});
    unwrapped->type = kTypeObject;
    object = unwrapped;
  }
  return BuildInstanceAccess(object, plan.callee, position);
}

}  // namespace

// Callers must go on with the returned node only: the callee is freed, or is itself returned when
// an existing call has nothing to add.
ParseNode* BuildCall(ParseNode* callee, ParseNode* arguments, bool noValue, bool constructor,
                     ParseNode* object) {
  BiSymbol* symbol = callee->symbol;
  if (!symbol) ErrorAtNode(callee, kProcedureExpected);
  // The attached list is used only when the caller passes no arguments, and is unhooked so that it
  // has one owner.
  if (!arguments && callee->attachedList) {
    arguments = callee->attachedList;
    callee->attachedList = nullptr;
  }
  bool existingCall = IsCallKind(callee->kind);
  CallPlan plan{};
  plan.callee = symbol;
  plan.object = object;
  plan.match = {symbol, IsForeignCallee(symbol), (symbol->flags & kFlagExternal) != 0, false,
                false};
  plan.accessorCall = IsAccessorOfProperty(symbol);
  plan.deferredValue = plan.accessorCall && !noValue;
  // Recorded before the type may be set to none below, since the late-bound step still needs to
  // know that the callee had no type.
  plan.untyped = (symbol->flags & kFlagDeclaredOnly) && symbol->typeCode == 0;
  // Called as a statement, a routine known by name only is a Sub.
  if (plan.untyped && noValue) {
    symbol->typeCode = kTypeNone;
    callee->type = kTypeNone;
  }
  bool ofProperty = symbol->kind == kSymbolProperty ||
                    (symbol->parent && symbol->parent->kind == kSymbolProperty);
  if (existingCall && !arguments && !ofProperty) {
    // A call already made is still refused as a statement when it would
    // drop an object or a Type (-109).
    if (noValue && symbol->typeCode != kTypeNone) ErrorAtNode(callee, kReturnValueUnused);
    return callee;
  }
  // A call being extended keeps its arguments and, last, its object.
  std::vector<ParseNode*> passed;
  if (existingCall) {
    uint32_t count = callee->childCount;
    if (count > 0 && IsInstance(callee->children[count - 1]))
      plan.existingObject = callee->children[--count];
    // Children are stored last first, so reading them downwards restores the written order.
    for (uint32_t i = count; i > 0; --i) passed.push_back(callee->children[i - 1]);
    plan.existingArguments = count;
  }
  DecideObjectStyle(plan, callee, constructor);
  CheckValueUse(plan, callee, noValue, constructor);

  std::vector<BiSymbol*> parameters;
  for (BiSymbol* parameter = symbol->kindWords.procedure.parameters; parameter;
       parameter = parameter->sibling)
    parameters.push_back(parameter);
  // Skips the object parameter and those already filled: with Me and two kept arguments, matching
  // starts at index 3. The cap keeps extra variadic arguments from running past the list.
  size_t firstParameter =
      std::min(parameters.size(), (plan.objectParameter ? 1 : 0) + passed.size());
  // The deferred value is the last parameter. For Me, index and value, matching covers index 1
  // only and the assignment supplies the value.
  size_t lastParameter = parameters.size() - (plan.deferredValue && !parameters.empty() ? 1 : 0);
  // Keeps the unsigned subtraction below from wrapping when the kept arguments already reach past
  // the shortened end.
  lastParameter = std::max(lastParameter, firstParameter);

  std::vector<ParseNode*> actuals = Detach(arguments);
  size_t matched = std::min(actuals.size(), lastParameter - firstParameter);
  for (size_t i = 0; i < matched; ++i)
    passed.push_back(MatchArgument(plan.match, parameters[firstParameter + i], actuals[i], callee));
  if (actuals.size() > matched) {
    bool variadic = symbol->flags & kFlagVariadic;
    // Surplus arguments go in unmatched for a variadic callee, but not when the call being
    // extended already has arguments.
    if (!variadic || plan.existingArguments > 0) ErrorAtNode(actuals[matched], kTooManyArguments);
    for (size_t i = matched; i < actuals.size(); ++i) passed.push_back(actuals[i]);
  }
  for (size_t i = firstParameter + matched; i < lastParameter; ++i) {
    BiSymbol* parameter = parameters[i];
    // A callee that is not foreign gets a default for each missing parameter, so its argument
    // count is complete. A foreign one gets nothing added, and a parameter that may not be left
    // out is an error.
    if (!plan.match.foreign) {
      passed.push_back(
          DefaultArgument(parameter, callee, actuals.empty() ? nullptr : actuals.back()));
      if (parameter->typeCode == kTypeCString && plan.match.objectStyle)
        plan.match.nulTerminated = true;
      continue;
    }
    bool valueOfAccessor = plan.accessorCall && i + 1 == parameters.size();
    if (!MayBeLeftOut(parameter) && !valueOfAccessor) ErrorAtNode(callee, kArgumentExpected);
  }
  if (plan.untyped && !(symbol->flags & kFlagStatementMethod)) {
    // Starts after the kept arguments, so that only the new ones are converted.
    for (size_t i = plan.existingArguments; i < passed.size(); ++i)
      passed[i] = LateBoundArgument(plan.match, passed[i]);
  }

  bool generalCall = plan.match.objectStyle
                         ? (symbol->flags & (kFlagDeclaredOnly | kFlagExternal)) != 0
                         : symbol->kind == kSymbolRoutine && (symbol->flags & kFlagExternal);
  uint32_t count = static_cast<uint32_t>(passed.size()) + (plan.objectPlace ? 1 : 0);
  int32_t kind = generalCall ? kOpGeneralCall : kOpCallProcedure;
  // A built-in stays a built-in when extended, and its value word is carried over with the kind.
  if (callee->kind == kOpCallBuiltIn) kind = kOpCallBuiltIn;
  ParseNode* call = NewNode(kind, &callee->position, count);
  if (kind == kOpCallBuiltIn) call->value = callee->value;
  if (plan.objectPlace) call->children[count - 1] = PlaceObject(plan, &callee->position);
  // With arguments a and b and an object, the children are b, a, object.
  for (size_t i = 0; i < passed.size(); ++i) call->children[passed.size() - 1 - i] = passed[i];
  call->symbol = symbol;
  call->type = symbol->typeCode;
  call->flags = callee->flags & (kNodeDefaultMemberCall | kNodeParenthesised);
  if (plan.match.objectStyle && !constructor) call->flags |= kNodeLateBound;
  // The caller sees a String; the flag records that the text came as a CString.
  if (plan.match.objectStyle && symbol->typeCode == kTypeCString) {
    call->type = kTypeString;
    plan.match.nulTerminated = true;
  }
  if (plan.match.nulTerminated) call->flags |= kNodeNulTerminated;
  if (plan.match.objectStyle && plan.match.external && symbol->kind == kSymbolNative &&
      symbol->kindWords.native.entry)
    SetCallNativeEntry(call, symbol->kindWords.native.entry);
  if (plan.object) FreeNode(plan.object, true);
  // The children belong to the new call now, so the count is cleared to keep them from being freed
  // with the old node.
  callee->childCount = 0;
  FreeNode(callee, true);
  CheckExpressionDepth(call);
  return call;
}

// A callee with a value type is built as if its value were used, which avoids the unused-value
// error, and goes into an expression statement. Other types are built with noValue, where only a
// Sub passes.
void BuildCallStatement(ParseNode* callee, ParseNode* arguments) {
  const BiSymbol* symbol = callee->symbol;
  int32_t type = symbol ? symbol->typeCode : callee->type;
  if (IsValueType(type)) {
    AppendExpressionStatement(BuildCall(callee, arguments, false, false, nullptr));
    return;
  }
  AppendStatement(BuildCall(callee, arguments, true, false, nullptr));
}
