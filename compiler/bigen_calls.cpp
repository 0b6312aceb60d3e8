/*
 * Writes the three call instructions with the words that describe their target, arguments and
 * result. EmitCallNode chooses the emitter by node kind, and a built-in call passes itself on to
 * the general form when its slot's shape asks for that. The routine a node names lies in the raw
 * bytes of its value: the two setters put it there and GetCallRoutine reads it back, so a setter
 * must run before the node is emitted. Each emitter closes its call instruction and then runs
 * FinishCall, which writes the write-back and restarts the stack estimate.
 */
#include <cstring>

#include "compiler/bigen.h"
#include "compiler/bigen_internal.h"
#include "compiler/binodekinds.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/builtin_slots.h"
#include "symbols/callkinds.h"

// Calls: built-in routines by slot (opcode 6), the general call (7) and
// BASIC procedures and properties by object number (8), each followed by
// the write-back of its by-reference conversions.

namespace {

// How a call node's value holds its routine.
struct CallRoutineValue {
  // Both members share the same bytes, so kind must be read first to know which one holds.
  union {
    int32_t slot;
    void* entry;
  };
  CallRoutineKind kind;
  int32_t unused;
};
// The struct is copied whole over the node's value and back. A larger one would run past the cell,
// and a smaller one would leave old bytes behind.
static_assert(sizeof(CallRoutineValue) == sizeof(ValueCell));

void StoreRoutine(ParseNode* call, const CallRoutineValue& routine) {
  std::memcpy(&call->value, &routine, sizeof routine);
}

const BuiltInSlotInfo& BuiltInOf(const ParseNode* call) {
  CallRoutine routine = GetCallRoutine(call);
  const BuiltInSlotInfo* info = BuiltInSlotLookup(routine.slot);
  // The lookup has already run by now, even for a node that names no built-in; a wrong kind and an
  // unknown slot both end in this fault.
  if (routine.kind != CallRoutineKind::BuiltIn || !info) EmitterFault(__LINE__);
  return *info;
}

// By-reference conversions whose copies go back to their sources after the
// call (a value read through an address counts by its address).
void EmitWriteBack(const ParseNode* call) {
  int32_t count = 0;
  for (uint32_t i = 0; i < call->childCount; ++i) {
    const ParseNode* argument = call->children[i];
    if (argument && argument->kind == kOpFamilyLoadIndirect && argument->childCount > 0)
      argument = argument->children[0];
    // A temporary is left out even when it has a source type. With three arguments of which one is
    // a converted variable, the count is 1.
    if (argument && argument->kind != kOpMakeTemporary && argument->sourceType != 0) ++count;
  }
  if (count == 0) return;
  int32_t start = BeginInstruction(kOpWriteBack);
  EmitWord(count);
  EndInstruction(start);
}

// The restart drops whatever the arguments added to the estimate, which is why the emitters do not
// pop them. Only a result is counted afterwards.
void FinishCall(const ParseNode* call, StackEstimate& stack) {
  EmitWriteBack(call);
  stack.Restart();
  if (call->type != kTypeNone) stack.Push(1);
}

// Strings cross to a Declare'd routine, or to a call marked late-bound and
// NUL-terminated, as NUL-terminated text. A built-in routine (whose symbol
// is of the Declare'd routines' kind too) takes String values.
bool PassesCText(const ParseNode* call) {
  constexpr uint32_t kCTextCall = kNodeLateBound | kNodeNulTerminated;
  bool declared = call->symbol && call->symbol->kind == kSymbolRoutine &&
                  GetCallRoutine(call).kind != CallRoutineKind::BuiltIn;
  return declared || (call->flags & kCTextCall) == kCTextCall;
}

bool IsSubscripted(const ParseNode* argument) {
  return argument->kind == kOpLoadElement || argument->kind == kOpElementAddress ||
         argument->kind == kNodeConstantBoundsElement;
}

// Describes what lies at the address, marked kTypeByRef, or kTypeByRefTemp for a temporary.
// Without a value symbol only a temporary can be described, by its child's type: a temporary made
// from a String gives kTypeCString with kTypeByRefTemp. Other nodes without one stay plain
// kTypeAddress.
int32_t AddressDescriptor(const ParseNode* argument) {
  const BiSymbol* symbol = ValueSymbol(argument);
  if (!symbol) {
    if (argument->kind != kOpMakeTemporary) return kTypeAddress;
    int32_t type = argument->childCount > 0 && argument->children[0] ? argument->children[0]->type
                                                                     : kTypeAddress;
    return (type == kTypeString ? kTypeCString : type) | kTypeByRefTemp;
  }
  // A subscripted array stands for one element, so the element's type symbol takes over: an
  // element address in a String array ends as kTypeCString with kTypeByRef.
  if (symbol->typeCode == kTypeArray && IsSubscripted(argument)) {
    symbol = symbol->typeSymbol;
    if (!symbol) EmitterFault(__LINE__);
  }
  // Has to precede the general return, which would describe a reference to an object as a
  // by-reference address or array.
  if ((symbol->typeCode == kTypeAddress || symbol->typeCode == kTypeArray) && symbol->typeSymbol &&
      symbol->typeSymbol->typeCode == kTypeObject)
    return kTypeObject | kTypeByRef;
  if (symbol->typeCode == kTypeString) {
    // A String that is read goes without the by-reference mark; one that is merely addressed keeps
    // it.
    bool read = argument->kind == kNodeVariableRead || argument->kind == kOpFamilyLoadIndirect ||
                argument->kind == kOpLoadElement;
    return read ? kTypeCString : kTypeCString | kTypeByRef;
  }
  return symbol->typeCode | kTypeByRef;
}

// The order of the tests matters. Omitted arguments and whole arrays are recognised by node kind
// before their type is looked at, and a String becomes NUL-terminated text only when the call
// itself passes such text.
int32_t ArgumentDescriptor(const ParseNode* call, const ParseNode* argument) {
  if (!argument) EmitterFault(__LINE__);
  if (argument->kind == kNodeMissingArgument) return kOmittedArgument;
  if (argument->kind == kNodeArrayByReference || argument->kind == kOpArrayReference) return kArrayDescriptorArgument;
  if (argument->type == kTypeString && PassesCText(call)) return kTypeCString;
  if (argument->type == kTypeAddress) return AddressDescriptor(argument);
  if (argument->type == kTypeArray) {
    if (!IsSubscripted(argument)) return kTypeArray;
    if (!argument->symbol || !argument->symbol->typeSymbol) EmitterFault(__LINE__);
    // An element that is itself typed as an array is described by the object number of its element
    // type, not by a type code.
    return ObjectNumberOf(argument->symbol->typeSymbol);
  }
  return argument->type;
}

// A registry-bound callee: a native procedure, or the accessor of a
// property whose native entry the call names.
void EmitRegistryTarget(ParseNode* call, void* entry) {
  BiSymbol* callee = call->symbol;
  if (!callee) EmitterFault(__LINE__);
  BiSymbol* bound = nullptr;
  if (callee->kind == kSymbolNative) {
    bound = callee;
  } else if (callee->kind == kSymbolProperty) {
    const PropertyWords& property = callee->kindWords.property;
    // The accessor is found by comparing native entries. Should two accessors share an entry, the
    // first in the order let, set, get is taken.
    for (BiSymbol* accessor : {property.letAccessor, property.setAccessor, property.getAccessor}) {
      if (accessor && accessor->kind == kSymbolNative && accessor->kindWords.native.entry == entry) {
        bound = accessor;
        break;
      }
    }
    if (!bound) EmitterFault(__LINE__);
    // Matching the let accessor without a let or set flag means the call reads the property, which
    // is refused.
    if (bound == property.letAccessor && !(call->flags & (kNodeLetAccessor | kNodeSetAccessor)))
      EmitterCompileError(call, kWriteOnlyReference);
  } else {
    EmitterFault(__LINE__);
  }
  EmitWord(kCallProcedure);
  // The entry number comes from the accessor that was matched, while the object number is that of
  // the property itself. For a native procedure both come from the same symbol.
  EmitWord(static_cast<int32_t>(bound->kindWords.native.entryNumber));
  EmitWord(ObjectNumberOf(callee));
}

void EmitCallTarget(ParseNode* call) {
  CallRoutine routine = GetCallRoutine(call);
  BiSymbol* callee = call->symbol;
  switch (routine.kind) {
    case CallRoutineKind::BuiltIn: {
      const BuiltInSlotInfo& info = BuiltInOf(call);
      EmitWord(kCallBuiltIn);
      EmitWord(routine.slot);
      if (info.shape == BuiltInShape::New) EmitWord(ObjectNumberOf(callee));
      return;
    }
    case CallRoutineKind::NativeEntry:
      EmitRegistryTarget(call, routine.entry);
      return;
    default:
      break;
  }
  // With neither a routine nor a symbol, the call is the default assignment, and the second word
  // tells whether the registry flag is set.
  if (!callee) {
    EmitWord(kCallDefaultAssignment);
    EmitWord((call->flags & kNodeRegistryDefaultCall) ? 1 : 0);
    return;
  }
  switch (callee->kind) {
    case kSymbolType:
      EmitWord(kCallClass);
      break;
    case kSymbolProcedure:
    case kSymbolNative:
    case kSymbolProperty:
      EmitWord(kCallMember);
      // Only a let access sets this word; a set access is written as 0, like a read.
      EmitWord((call->flags & kNodeLetAccessor) ? 1 : 0);
      break;
    case kSymbolRoutine:
      EmitWord(kCallDeclared);
      break;
    default:
      EmitterFault(__LINE__);
  }
  EmitWord(ObjectNumberOf(callee));
}

// Only these three result types get a size word from the callee's type. Others, and a callee
// without a type symbol, give 0.
int32_t ResultSize(const ParseNode* call) {
  int32_t t = call->type;
  if (t != kTypeUserType && t != kTypeAddress && t != kTypeFixedString) return 0;
  const BiSymbol* callee = call->symbol;
  return callee && callee->typeSymbol ? callee->typeSymbol->size : 0;
}

void EmitGeneralCall(ParseNode* call, StackEstimate& stack) {
  // Tested before any word is written: 253 values pass, 254 end the compile.
  if (call->childCount > kMostGeneralCallValues) EmitterCompileError(call, kTooManyArguments);
  int32_t start = BeginInstruction(kOpGeneralCall);
  EmitWord(static_cast<int32_t>(call->childCount));
  EmitCallTarget(call);
  // An Object passed by value (a function's result, say) is held by the
  // frame's temporaries through the call and goes when the statement ends.
  bool objectValue = false;
  for (uint32_t i = 0; i < call->childCount; ++i) {
    const int32_t descriptor = ArgumentDescriptor(call, call->children[i]);
    objectValue = objectValue || descriptor == kTypeObject;
    EmitWord(descriptor);
  }
  // The result follows the same text rule as the arguments, so a String returned by such a routine
  // is described as kTypeCString.
  EmitWord(call->type == kTypeString && PassesCText(call) ? kTypeCString : call->type);
  EmitWord(ResultSize(call));
  EndInstruction(start);
  FinishCall(call, stack);
  if (call->type == kTypeUserType || call->type == kTypeAddress || objectValue)
    MarkTemporariesPending();
}

void EmitBuiltInCall(ParseNode* call, StackEstimate& stack) {
  const BuiltInSlotInfo& info = BuiltInOf(call);
  // The general form reads the routine from the node again and writes kCallBuiltIn and the slot as
  // its target.
  if (info.shape == BuiltInShape::GeneralCall) {
    EmitGeneralCall(call, stack);
    return;
  }
  // A slot the compiler writes an opcode for has no routine to call.
  if (info.shape == BuiltInShape::Opcode) EmitterFault(__LINE__);
  int32_t slot = static_cast<int32_t>(info.slot);
  int32_t start = BeginInstruction(kOpCallBuiltIn);
  EmitWord(slot);
  if (BuiltInSlotTakesObjectNumber(slot)) EmitWord(ObjectNumberOf(call->symbol));
  EndInstruction(start);
  FinishCall(call, stack);
}

// A property is called through the accessor the flags select, which its
// read-only or write-only mark must allow.
void EmitProcedureCall(ParseNode* call, StackEstimate& stack) {
  BiSymbol* callee = call->symbol;
  if (!callee) EmitterFault(__LINE__);
  bool property = callee->kind == kSymbolProperty;
  // Let wins when both flags are set, and 0 means a read. The two checks below use this number: 1
  // on a read-only property is an error, as is 0 on a write-only one.
  int32_t accessor = (call->flags & kNodeLetAccessor) ? 1 : (call->flags & kNodeSetAccessor) ? 2 : 0;
  if (property && accessor != 0 && (callee->flags & kFlagReadOnly))
    EmitterCompileError(call, kReadOnlyReference);
  if (property && accessor == 0 && (callee->flags & kFlagWriteOnly))
    EmitterCompileError(call, kWriteOnlyReference);
  int32_t start = BeginInstruction(kOpCallProcedure);
  EmitWord(static_cast<int32_t>(call->childCount));
  EmitWord(ObjectNumberOf(callee));
  // The accessor word is present only for properties, so a property call is one word longer than a
  // procedure call.
  if (property) EmitWord(accessor);
  EndInstruction(start);
  FinishCall(call, stack);
  if (call->type == kTypeUserType) MarkTemporariesPending();
}

}  // namespace

// An unrecognised kind reads as None, so a zeroed value names no routine. The member that does not
// apply comes back as 0 or null.
CallRoutine GetCallRoutine(const ParseNode* call) {
  CallRoutineValue value;
  std::memcpy(&value, &call->value, sizeof value);
  switch (value.kind) {
    case CallRoutineKind::BuiltIn:
      return {value.kind, value.slot, nullptr};
    case CallRoutineKind::NativeEntry:
      return {value.kind, 0, value.entry};
    default:
      return {CallRoutineKind::None, 0, nullptr};
  }
}

// Replaces the node's whole value, so nothing else kept there survives; the same holds for
// SetCallNativeEntry.
void SetCallBuiltIn(ParseNode* call, int32_t slot) {
  CallRoutineValue value{};
  value.slot = slot;
  value.kind = CallRoutineKind::BuiltIn;
  StoreRoutine(call, value);
}

void SetCallNativeEntry(ParseNode* call, void* entry) {
  CallRoutineValue value{};
  value.entry = entry;
  value.kind = CallRoutineKind::NativeEntry;
  StoreRoutine(call, value);
}

bool EmitCallNode(ParseNode* node, StackEstimate& stack) {
  switch (node->kind) {
    case kOpCallBuiltIn:
      EmitBuiltInCall(node, stack);
      return true;
    case kOpGeneralCall:
      EmitGeneralCall(node, stack);
      return true;
    case kOpCallProcedure:
      EmitProcedureCall(node, stack);
      return true;
    default:
      return false;
  }
}
