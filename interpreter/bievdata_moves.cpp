/*
 * Moves typed values between storage and the evaluation stack, and does checked arithmetic with
 * small constants in place. Each typed family has one handler, which gets the type by subtracting
 * the family's base from the opcode. An address helper consumes the location's words first; then
 * Load, Store or SetConstant consumes the type's extra word, if it has one, and moves the value.
 * InstallDataInstructions enters the handlers in the table and must run before such code is
 * evaluated.
 */
#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievdata.h"
#include "interpreter/bievdata_internal.h"
#include "interpreter/bievfor_internal.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievsupport.h"
#include "symbols/bisym_objects.h"
#include "symbols/opcodes.h"
#include "values/bicheckedarith.h"
#include "values/bivariant.h"

namespace {

// A number that names no module storage is an internal error.
uint8_t* ModuleAddress(int32_t*& pc) {
  // Two words: the storage number, then a byte offset into that storage. The storage is checked
  // before the offset is added, since a null base plus an offset would no longer look null.
  auto* storage = static_cast<uint8_t*>(ObjectStorage(pc[0]));
  if (!storage) RaiseError(kInternalError);
  int32_t offset = pc[1];
  pc += 2;
  return storage + offset;
}

uint8_t* FrameAddress(EvalRegisters& r) { return r.locals + *r.pc++; }

// The first word is the frame offset of a slot that holds a pointer, the second a byte offset from
// where it points. Operands 24 and 8 read the pointer at locals + 24 and return that pointer plus
// 8.
uint8_t* RefAddress(EvalRegisters& r) {
  uint8_t* base;
  std::memcpy(&base, r.locals + r.pc[0], sizeof(base));
  int32_t offset = r.pc[1];
  r.pc += 2;
  return base + offset;
}

// The operand a load of that type takes after its address: the Variant
// flag (the default-member read is not made here), the fixed length or
// the user Type's object number.
int32_t LoadExtra(EvalRegisters& r, int32_t type) {
  if (type == kTypeVariant || type == kTypeFixedString || type == kTypeUserType) return *r.pc++;
  return 0;
}

// Unlike a load, a store has no extra word for a Variant or a user Type. Reading one here would
// swallow the next instruction's opcode.
int32_t StoreExtra(EvalRegisters& r, int32_t type) {
  return type == kTypeFixedString ? *r.pc++ : 0;
}

void Load(EvalRegisters& r, uint8_t* address, int32_t type) {
  // The top moves up only after the load, so a load that raises leaves no half-made cell counted
  // on the stack.
  LoadValue(r.top, address, type, LoadExtra(r, type));
  ++r.top;
}

void Store(EvalRegisters& r, uint8_t* address, int32_t type) {
  int32_t extra = StoreExtra(r, type);
  // The cell is popped before StoreValue consumes it, so it is no longer on the stack if the store
  // raises.
  StoreValue(address, --r.top, type, extra);
}

// Stores the inline constant that follows the operands.
void SetConstant(EvalRegisters& r, uint8_t* address, int32_t type) {
  // The fixed length stands before the constant in the code, so it must be read first. The
  // constant itself is encoded as a plain String, and the length is applied by the store.
  int32_t extra = StoreExtra(r, type);
  ValueCell value;
  r.pc = ReadInlineConstant(r.pc, type == kTypeFixedString ? kTypeString : type, &value);
  StoreValue(address, &value, type, extra);
}

bool LoadModule(EvalRegisters& r) {
  // The address argument is evaluated before Load's body runs, so the location's words are
  // consumed ahead of the extra word. The other frame, reference and module handlers rely on the
  // same order.
  Load(r, ModuleAddress(r.pc), r.opcode - kOpFamilyLoadModule);
  return true;
}
bool LoadFrame(EvalRegisters& r) {
  Load(r, FrameAddress(r), r.opcode - kOpFamilyLoadFrame);
  return true;
}
bool LoadRef(EvalRegisters& r) {
  Load(r, RefAddress(r), r.opcode - kOpFamilyLoadRef);
  return true;
}
bool LoadIndirect(EvalRegisters& r) {
  int32_t type = r.opcode - kOpFamilyLoadIndirect;
  // The address is taken out of its cell before Load writes the value into that same cell, so the
  // stack depth ends as it began.
  auto* address = static_cast<uint8_t*>((--r.top)->address) + *r.pc++;
  Load(r, address, type);
  return true;
}

bool StoreModule(EvalRegisters& r) {
  Store(r, ModuleAddress(r.pc), r.opcode - kOpFamilyStoreModule);
  return true;
}
bool StoreFrame(EvalRegisters& r) {
  Store(r, FrameAddress(r), r.opcode - kOpFamilyStoreFrame);
  return true;
}
bool StoreRef(EvalRegisters& r) {
  Store(r, RefAddress(r), r.opcode - kOpFamilyStoreRef);
  return true;
}
// The value is on top, the address below it.
bool StoreIndirect(EvalRegisters& r) {
  int32_t type = r.opcode - kOpFamilyStoreIndirect;
  int32_t offset = *r.pc++;
  int32_t extra = StoreExtra(r, type);
  // Both cells are popped together, but they keep their contents: the address is now at top[0] and
  // the value at top[1], where StoreValue consumes it.
  r.top -= 2;
  StoreValue(static_cast<uint8_t*>(r.top[0].address) + offset, &r.top[1], type, extra);
  return true;
}

bool SetModule(EvalRegisters& r) {
  SetConstant(r, ModuleAddress(r.pc), r.opcode - kOpFamilySetModule);
  return true;
}
bool SetFrame(EvalRegisters& r) {
  SetConstant(r, FrameAddress(r), r.opcode - kOpFamilySetFrame);
  return true;
}

bool PushConstant(EvalRegisters& r) {
  r.pc = ReadInlineConstant(r.pc, r.opcode - kOpFamilyConstant, r.top);
  ++r.top;
  return true;
}

// Opcode 255: the routine that passes raised events to their handlers.
bool PushEventDispatcher(EvalRegisters& r) {
  *r.top = {};
  // Without a registered dispatcher the instruction still pushes a cell, holding NULL, so the
  // stack depth does not depend on the services.
  auto dispatcher = GetEvalServices().eventDispatcher;
  (r.top++)->address = dispatcher ? dispatcher() : nullptr;
  return true;
}

bool PushAddress(EvalRegisters& r, uint8_t* address) {
  *r.top = {};
  (r.top++)->address = address;
  return true;
}
bool AddressFrame(EvalRegisters& r) { return PushAddress(r, FrameAddress(r)); }
// Pushes the address of the variable referred to, not that of the frame slot. A by-reference
// parameter passed on therefore still reaches the original variable.
bool AddressRef(EvalRegisters& r) { return PushAddress(r, RefAddress(r)); }
bool AddressModule(EvalRegisters& r) { return PushAddress(r, ModuleAddress(r.pc)); }

// Adds delta to the Integer or Long at address; an overflow leaves it as
// it was and raises 6.
void AddInPlace(void* address, int32_t type, int32_t delta) {
  if (type == kTypeInteger) {
    // Copied out and back because storage offsets need not be aligned. The sum goes to the local
    // first: 32767 plus 1 raises before anything is written back.
    int16_t value;
    std::memcpy(&value, address, 2);
    if (CheckedIntegerAdd(value, static_cast<int16_t>(delta), &value)) RaiseError(kValueAboveRange);
    std::memcpy(address, &value, 2);
  } else {
    // Whatever is not an Integer is treated as a four-byte Long, so the families that come here
    // must be registered for these two types only, apart from the addresses that AddImmediate
    // handles itself.
    int32_t value;
    std::memcpy(&value, address, 4);
    if (CheckedLongAdd(value, delta, &value)) RaiseError(kValueAboveRange);
    std::memcpy(address, &value, 4);
  }
}

bool IncModule(EvalRegisters& r) {
  AddInPlace(ModuleAddress(r.pc), r.opcode - kOpFamilyIncModule, 1);
  return true;
}
bool IncFrame(EvalRegisters& r) {
  AddInPlace(FrameAddress(r), r.opcode - kOpFamilyIncFrame, 1);
  return true;
}
bool DecModule(EvalRegisters& r) {
  AddInPlace(ModuleAddress(r.pc), r.opcode - kOpFamilyDecModule, -1);
  return true;
}
bool DecFrame(EvalRegisters& r) {
  AddInPlace(FrameAddress(r), r.opcode - kOpFamilyDecFrame, -1);
  return true;
}

// Immediate arithmetic on the top value: Integer and Long checked, an
// address advanced by a member offset.
bool AddImmediate(EvalRegisters& r) {
  int32_t type = r.opcode - kOpFamilyAddImmediate;
  int32_t constant = *r.pc++;
  if (type == kTypeAddress) {
    // The constant is a count of bytes and the sum is not checked against the size of what the
    // address points into.
    r.top[-1].address = static_cast<uint8_t*>(r.top[-1].address) + constant;
  } else {
    AddInPlace(&r.top[-1], type, constant);
  }
  return true;
}
bool SubtractImmediate(EvalRegisters& r) {
  int32_t type = r.opcode - kOpFamilySubtractImmediate;
  int32_t constant = *r.pc++;
  // The constant is subtracted as it stands, not negated and added, because -32768 has no Integer
  // negative: -1 minus -32768 is 32767, which fits.
  if (type == kTypeInteger) {
    int16_t& value = r.top[-1].integer;
    if (CheckedIntegerSubtract(value, static_cast<int16_t>(constant), &value)) RaiseError(kValueAboveRange);
  } else {
    int32_t& value = r.top[-1].longValue;
    if (CheckedLongSubtract(value, constant, &value)) RaiseError(kValueAboveRange);
  }
  return true;
}

// Opcode 81: lets go of the value on top; user Types, Objects and arrays
// are never discarded this way.
bool Discard(EvalRegisters& r) {
  int32_t type = *r.pc++;
  // Checked before the pop, so a refused value is still on the stack when the error is raised.
  if (type == kTypeUserType || type == kTypeObject || type == kTypeArray)
    RaiseError(kInternalError);
  DiscardCell(--r.top, type);
  return true;
}

}  // namespace

void InstallFamily(int32_t base, std::initializer_list<int32_t> types, InstructionHandler handler) {
  // A type code serves as the offset from the base, so base + type must be a valid opcode. Setting
  // an opcode again replaces its earlier handler.
  for (int32_t type : types) SetInstructionHandler(base + type, handler);
}

void InstallDataInstructions() {
  constexpr auto V = kTypeVariant, I = kTypeInteger, K = kTypeInt32, L = kTypeLong,
                 S = kTypeSingle, D = kTypeDouble, C = kTypeCurrency, A = kTypeAddress,
                 T = kTypeString, F = kTypeFixedString, Z = kTypeCString, U = kTypeUserType;
  // The lists decide which opcodes exist here: an opcode left without a handler raises an internal
  // error if it reaches the table. A type may be added only if the handler reads exactly the
  // operand words that the code holds for it.
  InstallFamily(kOpFamilyLoadModule, {V, I, L, S, D, C, A, T, F, U}, LoadModule);
  InstallFamily(kOpFamilyLoadFrame, {V, I, L, S, D, C, A, T, F, U}, LoadFrame);
  InstallFamily(kOpFamilyLoadRef, {V, I, L, S, D, C, A, T, F, U}, LoadRef);
  InstallFamily(kOpFamilyLoadIndirect, {V, I, K, L, S, D, C, A, T, F, U}, LoadIndirect);
  InstallFamily(kOpFamilyStoreModule, {V, I, L, S, D, C, T, F, U}, StoreModule);
  InstallFamily(kOpFamilyStoreFrame, {V, I, L, S, D, C, T, F, Z, U}, StoreFrame);
  InstallFamily(kOpFamilyStoreRef, {V, I, L, S, D, C, T, F, U}, StoreRef);
  InstallFamily(kOpFamilyStoreIndirect, {V, I, K, L, S, D, C, A, T, F, U}, StoreIndirect);
  InstallFamily(kOpFamilySetModule, {V, I, L, S, D, C, T, F}, SetModule);
  InstallFamily(kOpFamilySetFrame, {V, I, L, S, D, C, T, F}, SetFrame);
  InstallFamily(kOpFamilyConstant, {V, I, K, L, S, D, C, A, T, U}, PushConstant);
  SetInstructionHandler(kOpEventDispatcher, PushEventDispatcher);
  SetInstructionHandler(kOpAddressFrame, AddressFrame);
  SetInstructionHandler(kOpAddressRef, AddressRef);
  SetInstructionHandler(kOpAddressModule, AddressModule);
  // Only Integer and Long, the two widths AddInPlace knows.
  InstallFamily(kOpFamilyIncModule, {I, L}, IncModule);
  InstallFamily(kOpFamilyIncFrame, {I, L}, IncFrame);
  InstallFamily(kOpFamilyDecModule, {I, L}, DecModule);
  InstallFamily(kOpFamilyDecFrame, {I, L}, DecFrame);
  InstallFamily(kOpFamilyAddImmediate, {I, L, A}, AddImmediate);
  InstallFamily(kOpFamilySubtractImmediate, {I, L}, SubtractImmediate);
  SetInstructionHandler(kOpDiscard, Discard);
  // Element, bounds, control-array and For instructions are registered from here too, so one call
  // sets up all of these groups.
  InstallElementInstructions();
  InstallForInstructions();
}
