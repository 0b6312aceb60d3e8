#include "compiler/bigen_internal.h"
#include "compiler/binodekinds.h"
#include "symbols/bisym_objects.h"

// Variables: reads, stores, constant stores, addresses, increments, values
// reached through an address, and by-reference conversions.

namespace {

// How an instruction finds a variable: through the reference a frame slot
// holds (a by-reference parameter), in the frame, or in module storage.
enum class Form { Reference, Frame, Module };

struct Location {
  Form form;
  int32_t first;  // frame offset or storage number
  int32_t memberOffset;
};

// A function's own name inside it is its result slot: stored, read, or
// addressed to reach an element of an array member.
Location Locate(const ParseNode* node, bool storesResult) {
  const BiSymbol* symbol = node->symbol;
  if (!symbol) EmitterFault(__LINE__);
  if (symbol->kind == kSymbolProcedure) {
    int32_t offset = static_cast<int32_t>(symbol->kindWords.procedure.resultOffset);
    return {Form::Frame, offset + (node->memberSymbol ? node->memberOffset : 0), 0};
  }
  // A native procedure has no result slot of its own.
  if (storesResult && symbol->kind == kSymbolNative) EmitterFault(__LINE__);
  if (symbol->storageClass == kStorageFrame && (symbol->flags & kFlagByRef))
    return {Form::Reference, FrameOffsetOf(symbol), node->memberOffset};
  if (symbol->storageClass == kStorageFrame)
    return {Form::Frame, FrameOffsetOf(symbol) + node->memberOffset, 0};
  return {Form::Module, StorageNumberOf(symbol), node->memberOffset};
}

int32_t BeginLocated(const Location& location, int32_t referenceOpcode, int32_t frameOpcode,
                     int32_t moduleOpcode) {
  int32_t start;
  switch (location.form) {
    case Form::Reference:
      start = BeginInstruction(referenceOpcode);
      EmitWord(location.first);
      EmitWord(location.memberOffset);
      break;
    case Form::Frame:
      start = BeginInstruction(frameOpcode);
      EmitWord(location.first);
      break;
    default:
      start = BeginInstruction(moduleOpcode);
      EmitWord(location.first);
      EmitWord(location.memberOffset);
      break;
  }
  return start;
}

// The object number of the user Type of a node's value.
int32_t UserTypeNumber(const ParseNode* node) {
  const BiSymbol* symbol = ValueSymbol(node);
  if (!symbol || !symbol->typeSymbol) EmitterFault(__LINE__);
  return ObjectNumberOf(symbol->typeSymbol);
}

int32_t VariantFlag(const ParseNode* node) { return (node->flags & kNodeVariantAsObject) ? 0 : 1; }

void EmitStore(ParseNode* node, StackEstimate& stack) {
  int32_t t = ValueTypeWord(node);
  Location location = Locate(node, true);
  int32_t start = BeginLocated(location, kOpFamilyStoreRef + t, kOpFamilyStoreFrame + t,
                               kOpFamilyStoreModule + t);
  if (t == kTypeFixedString) EmitWord(FixedLength(node));
  EndInstruction(start);
  stack.Pop(1);
}

// By-reference targets are never given constant stores (there is no such
// instruction).
void EmitConstantStore(ParseNode* node) {
  int32_t t = ValueTypeWord(node);
  Location location = Locate(node, true);
  if (location.form == Form::Reference) EmitterFault(__LINE__);
  int32_t start = BeginLocated(location, 0, kOpFamilySetFrame + t, kOpFamilySetModule + t);
  if (t == kTypeFixedString) EmitWord(FixedLength(node));
  EmitInlineConstant(t, node->value);
  EndInstruction(start);
}

void EmitRead(ParseNode* node, StackEstimate& stack) {
  int32_t t = node->type == kTypeCString ? kTypeAddress : ValueTypeWord(node);
  Location location = Locate(node, false);
  int32_t start = BeginLocated(location, kOpFamilyLoadRef + t, kOpFamilyLoadFrame + t,
                               kOpFamilyLoadModule + t);
  if (t == kTypeVariant) EmitWord(VariantFlag(node));
  if (t == kTypeFixedString) EmitWord(FixedLength(node));
  if (t == kTypeUserType) EmitWord(UserTypeNumber(node));
  EndInstruction(start);
  stack.Push(1);
}

void EmitAddress(ParseNode* node, StackEstimate& stack) {
  Location location = Locate(node, false);
  EndInstruction(BeginLocated(location, kOpAddressRef, kOpAddressFrame, kOpAddressModule));
  if (node->symbol->typeCode == kTypeObject) EndInstruction(BeginInstruction(kOpEnsureObjectRef));
  stack.Push(1);
}

void EmitStep(ParseNode* node) {
  int32_t t = node->type;
  bool increment = node->kind == kNodeIncrement;
  Location location = Locate(node, true);
  if (location.form == Form::Reference) EmitterFault(__LINE__);
  int32_t start = BeginLocated(location, 0,
                               (increment ? kOpFamilyIncFrame : kOpFamilyDecFrame) + t,
                               (increment ? kOpFamilyIncModule : kOpFamilyDecModule) + t);
  EndInstruction(start);
}

// 269 and 287: a value at an address plus the member offset. A fixed-length
// String read from a converted _CString reference is a plain String.
void EmitIndirect(ParseNode* node, StackEstimate& stack) {
  bool load = node->kind == kOpFamilyLoadIndirect;
  if (!load) stack.Pop(2);
  int32_t t = ValueTypeWord(node);
  if (load && t == kTypeFixedString && node->childCount > 0 && node->children[0] &&
      node->children[0]->kind == kOpConvertReference && node->children[0]->sourceType == kTypeCString)
    t = kTypeString;
  int32_t start = BeginInstruction(node->kind + t);
  EmitWord(node->memberOffset);
  if (load && t == kTypeVariant) EmitWord(VariantFlag(node));
  if (load && t == kTypeUserType) EmitWord(UserTypeNumber(node));
  if (t == kTypeFixedString) EmitWord(FixedLength(node));
  EndInstruction(start);
}

// An element of an array that is held by its descriptor goes back to its
// place in the array as the array is after the call; an element of an array
// with constant bounds (a member's) never moves, and goes back to its address.
void EmitConvertedReference(ParseNode* node) {
  bool element = node->symbol && node->symbol->typeCode == kTypeArray && node->childCount > 0 &&
                 node->children[0] && node->children[0]->kind != kNodeConstantBoundsElement;
  int32_t start = BeginInstruction(element ? kOpConvertElementReference : kOpConvertReference);
  EmitWord(node->sourceType);
  EmitWord(node->type);
  if (node->sourceType == kTypeFixedString) EmitWord(FixedLength(node));
  EndInstruction(start);
}

}  // namespace

int32_t ObjectNumberOf(BiSymbol* symbol) { return symbol ? SymbolObjectNumber(symbol) : 0; }

int32_t FrameOffsetOf(const BiSymbol* symbol) {
  return static_cast<int32_t>(symbol->kindWords.variable.offset);
}

int32_t StorageNumberOf(const BiSymbol* symbol) {
  return static_cast<int32_t>(symbol->kindWords.variable.storageNumber);
}

BiSymbol* ValueSymbol(const ParseNode* node) {
  return node->memberSymbol ? node->memberSymbol : node->symbol;
}

bool IsFixedLengthString(const ParseNode* node) {
  if (node->type != kTypeString) return false;
  const BiSymbol* symbol = ValueSymbol(node);
  if (symbol && symbol->typeCode == kTypeArray) symbol = symbol->typeSymbol;
  if (!symbol) return false;
  if (symbol->typeCode == kTypeString) return symbol->flags & kFlagFixedString;
  return symbol->typeCode == kTypeUserType && node->memberSymbol &&
         (node->memberSymbol->flags & kFlagFixedString);
}

int32_t ValueTypeWord(const ParseNode* node) {
  return IsFixedLengthString(node) ? kTypeFixedString : node->type;
}

int32_t FixedLength(const ParseNode* node) {
  const BiSymbol* symbol = node->symbol;
  if (symbol && symbol->typeCode == kTypeString) return symbol->size;
  if (symbol && symbol->typeCode == kTypeArray && symbol->typeSymbol &&
      symbol->typeSymbol->typeCode != kTypeUserType)
    return symbol->typeSymbol->size;
  if (!node->memberSymbol) EmitterFault(__LINE__);
  return node->memberSymbol->size;
}

bool EmitVariableNode(ParseNode* node, StackEstimate& stack) {
  switch (node->kind) {
    case kNodeAssignment:
      EmitStore(node, stack);
      return true;
    case kNodeConstantAssignment:
      EmitConstantStore(node);
      return true;
    case kNodeVariableRead:
      EmitRead(node, stack);
      return true;
    case kNodeVariableAddress:
      EmitAddress(node, stack);
      return true;
    case kNodeArrayByReference:
      if (node->symbol && node->symbol->storageClass == kStorageMember)
        stack.Push(1);  // its address is the child's
      else
        EmitAddress(node, stack);
      return true;
    case kNodeIncrement:
    case kNodeDecrement:
      EmitStep(node);
      return true;
    case kOpFamilyLoadIndirect:
    case kOpFamilyStoreIndirect:
      EmitIndirect(node, stack);
      return true;
    case kOpConvertReference:
      EmitConvertedReference(node);
      return true;
    case kOpEnsureObjectRef:
      EndInstruction(BeginInstruction(kOpEnsureObjectRef));
      return true;
    default:
      return false;
  }
}
