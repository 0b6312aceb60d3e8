/*
 * Builds the call that ties a handler to an object's event. The object is resolved to a variable
 * and its class, then the handler to a procedure, then the event is sought in that class. The
 * event found decides the form: a registry event and an event of the program's own classes each go
 * to a built-in routine, while other external events go through the binding procedure the event
 * symbol names. A missing handler travels through all three forms as null and means that the
 * binding is removed.
 */
#include <string>

#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "symbols/biregistry.h"
#include "symbols/biresolve.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_table.h"
#include "symbols/builtin_slots.h"

// On Event: binds a handler procedure to an event of an object, or
// removes the binding.

using namespace stmt_internal;

namespace {

// Lookups and messages get a valid C string even when the token has no text.
const char* NameOf(const TokenRecord* token) {
  return token->payload.cString ? token->payload.cString : "";
}

bool IsObjectValued(const BiSymbol* symbol) {
  if (symbol->typeCode == kTypeObject) return true;
  // An array counts when its elements are objects; ObjectReference then demands an index.
  return symbol->typeCode == kTypeArray && symbol->typeSymbol &&
         symbol->typeSymbol->typeCode == kTypeObject;
}

// The object's variable, its class bound; the reference to it.
ParseNode* ObjectReference(TokenRecord* object, ParseNode* index, BiSymbol** classSymbol) {
  BiSymbol* implicitObject = nullptr;
  BiSymbol* symbol = ResolveIdentifier(NameOf(object), nullptr, object->declaredType, false, false,
                                       false, false, false, &implicitObject);
  BiSymbol* objectClass = symbol ? ClassOfValue(symbol) : nullptr;
  if (!symbol || symbol->kind != kSymbolVariable || !IsObjectValued(symbol) || !objectClass)
    ErrorAtToken(object, kInvalidObjectReference);
  // The class is bound here, before BuildOnEvent searches it for the event.
  BindDeclaredClass(objectClass);
  // An index must be present for an array and absent for a single object; either mismatch is an
  // error.
  if ((symbol->typeCode == kTypeArray) != (index != nullptr))
    ErrorAtToken(object, kInvalidObjectReference);
  // BuildOnEvent reads the symbol back from the token after this call, so it has to be stored
  // here.
  object->symbol = symbol;
  object->implicitObject = implicitObject;
  *classSymbol = objectClass;
  return BuildNameReference(object, index, nullptr, false);
}

BiSymbol* Handler(TokenRecord* handler) {
  // No handler token is the form that removes a binding, whereas a written name that is no
  // procedure is an error.
  if (!handler) return nullptr;
  BiSymbol* procedure = LookupName(NameOf(handler), nullptr, 0, false, nullptr);
  if (!procedure || procedure->kind != kSymbolProcedure)
    ErrorAtToken(handler, kUndeclaredFunction, NameOf(handler));
  return procedure;
}

// A registry class publishes the event itself: the imported event has no
// binding procedure of its own.
bool IsRegistryEvent(const BiSymbol* classSymbol, const BiSymbol* event) {
  return (classSymbol->flags & kFlagExternal) && (event->flags & kFlagExternal) &&
         !event->kindWords.property.letAccessor;
}

// A handler of a registry event takes the event's arguments as their
// values convert; a parameter that cannot is named.
void CheckRegistryHandler(BiSymbol* objectClass, TokenRecord* event, const BiSymbol* handler,
                          TokenRecord* handlerToken) {
  if (!handler) return;
  const BiSymbol* parameter = RegistryEventParameterMismatch(objectClass, NameOf(event), handler);
  if (parameter) ErrorAtToken(handlerToken, kEventParameterType, NameOf(event), parameter->name);
}

ParseNode* BindingCall(BuiltInSlot slot, ParseNode* reference, const char* eventName,
                       BiSymbol* handler, const BiSourcePosition* position) {
  ParseNode* call = NewBuiltInCall(static_cast<int32_t>(slot), kTypeNone, position,
                                                  {reference, NewStringConstant(eventName)});
  // The handler is not among the arguments: it rides on the call node's symbol, and null there
  // stands for removal.
  call->symbol = handler;
  return call;
}

// An external event: its binding procedure called on the object with the
// handler's address and name.
ParseNode* ExternalBinding(BiSymbol* event, BiSymbol* objectSymbol, BiSymbol* objectClass,
                           ParseNode* reference, BiSymbol* handler, TokenRecord* handlerToken) {
  const BiSourcePosition* position = &reference->position;
  ParseNode* address;
  ParseNode* name;
  if (!handler) {
    // Removal passes a zero address. The constant is made as a Long, then both its kind and its
    // type are changed so that it matches the binder's address argument.
    address = NewLongConstant(0, position);
    address->kind = ConstantKind(kTypeAddress);
    address->type = kTypeAddress;
    name = NewStringConstant("");
  } else {
    const bool member = objectSymbol->storageClass == kStorageMember;
    BiSymbol* owner = handler->parent;
    // A handler that belongs to a class is accepted for an ordinary variable only if that class is
    // the object's own. Member variables skip the test, as do handlers whose parent is not a
    // class.
    if (!member && owner && owner->kind == kSymbolType && owner != objectClass)
      ErrorAtToken(handlerToken, kHandlerNotCompatible);
    address = NewNode(kOpEventDispatcher, position, 0);
    address->type = kTypeAddress;
    // The text joins handler and event with a dollar sign, and a percent sign leads it when the
    // object is not a member variable: handler OnTick for event Tick gives "%OnTick$Tick".
    std::string text = member ? "" : "%";
    text += handler->name;
    text += "$";
    text += event->name;
    name = NewStringConstant(text.c_str());
  }
  BiSymbol* binder = event->kindWords.property.letAccessor;
  if (!binder) ErrorAtNode(reference, kEventNotFound);
  // The binder takes the address first and the name second, and is called on the object's
  // reference.
  ParseNode* arguments = expr_internal::AppendToChain(address, name);
  return BuildCall(NewVariableNode(binder, position), arguments, true, false, reference);
}

}  // namespace

ParseNode* BuildOnEvent(TokenRecord* event, TokenRecord* object, ParseNode* index,
                        TokenRecord* handler) {
  BiSymbol* objectClass = nullptr;
  ParseNode* reference = ObjectReference(object, index, &objectClass);
  BiSymbol* objectSymbol = object->symbol;
  BiSymbol* handlerSymbol = Handler(handler);
  BiSymbol* eventMember = FindEvent(objectClass, NameOf(event), true);
  // A member found under the name must also carry the event flag.
  if (!eventMember || !(eventMember->flags & kFlagEventOrParameterList))
    ErrorAtToken(event, kEventNotFound);
  const BiSourcePosition* position = &event->position;
  if (IsRegistryEvent(objectClass, eventMember)) {
    CheckRegistryHandler(objectClass, event, handlerSymbol, handler);
    return BindingCall(BuiltInSlot::BindEvents, reference, NameOf(event), handlerSymbol, position);
  }
  // The name passed is the event symbol's own, where the registry form passes it as the statement
  // spells it.
  if (!(eventMember->flags & kFlagExternal))
    return BindingCall(BuiltInSlot::BindEvent, reference, eventMember->name, handlerSymbol,
                       position);
  return ExternalBinding(eventMember, objectSymbol, objectClass, reference, handlerSymbol, handler);
}
