/*
 * Decodes the array operand for the array instructions and runs the one-dimensional element loads
 * and stores. A handler takes the element type from its opcode, reads the location, resolves it to
 * a descriptor and checks the subscript before it touches the data. The operand words must be read
 * in code order, since r.pc has to end at the next instruction.
 */
#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievdata_internal.h"
#include "symbols/bisym_objects.h"
#include "symbols/opcodes.h"
#include "values/biarray.h"
#include "values/bivariant.h"

// Elements of one-dimensional arrays (opcodes 308 + t and 326 + t), and
// the array operand that every array instruction reads.

ArrayLocation ReadArrayLocation(int32_t*& pc) {
  ArrayLocation location{*pc++, 0};
  // Mode 3 takes one code word, the others two. An unknown mode is rejected later, by
  // LocatedArray.
  if (location.mode != kArrayOnStack) location.operand = *pc++;
  return location;
}

// The stacked cell is read in mode 3 alone, so callers may pass the cell below their operands even
// when it holds no array address.
ArrayDescriptor* LocatedArray(EvalRegisters& r, ArrayLocation location, const ValueCell* stacked) {
  void* address = nullptr;
  switch (location.mode) {
    case 0: address = r.locals + location.operand; break;
    case 1: std::memcpy(&address, r.locals + location.operand, sizeof(address)); break;
    case 2: address = ObjectStorage(location.operand); break;
    case kArrayOnStack: address = stacked->address; break;
    default: break;
  }
  if (!address) RaiseError(kInternalError);
  return static_cast<ArrayDescriptor*>(address);
}

namespace {

// The element of a one-dimensional array with bounds; 9 otherwise.
void* Element(const ArrayDescriptor* array, int16_t subscript) {
  if (array->dimensionCount != 1 || !array->data || !array->bounds) RaiseError(kSubscriptOutOfRange);
  // Widened so that the subtraction cannot overflow. With lower bound 1 and 10 elements, subscript
  // 10 gives index 9, while 0 gives -1 and 11 gives 10, which both raise.
  int64_t index = static_cast<int64_t>(subscript) - array->bounds[0].lower;
  if (index < 0 || index >= array->bounds[0].count) RaiseError(kSubscriptOutOfRange);
  return ArrayElementAddress(array, static_cast<size_t>(index));
}

bool LoadElement(EvalRegisters& r) {
  int32_t type = r.opcode - kOpFamilyLoadElement1;
  ValueCell* subscript = r.top - 1;
  ArrayLocation location = ReadArrayLocation(r.pc);
  bool popsAddress = location.mode == kArrayOnStack;
  ArrayDescriptor* array = LocatedArray(r, location, subscript - 1);
  if (type == kTypeVariant) ++r.pc;  // the default-member flag
  void* element = Element(array, subscript->integer);
  // The result overwrites the lowest operand cell: the address's cell in mode 3, so the stack
  // shrinks by one, else the subscript's. The subscript has been used by then.
  ValueCell* result = popsAddress ? subscript - 1 : subscript;
  LoadElementValue(result, element, type, 0);
  r.top = result + 1;
  return true;
}

// The value is on top, the subscript below it.
bool StoreElement(EvalRegisters& r) {
  int32_t type = r.opcode - kOpFamilyStoreElement1;
  ValueCell* value = r.top - 1;
  ValueCell* subscript = value - 1;
  ArrayLocation location = ReadArrayLocation(r.pc);
  bool popsAddress = location.mode == kArrayOnStack;
  ArrayDescriptor* array = LocatedArray(r, location, subscript - 1);
  // The operands leave the stack before the subscript check. The value then lies above the top, so
  // the catch below has to release it if the check raises.
  r.top = popsAddress ? subscript - 1 : subscript;
  void* element = nullptr;
  try {
    element = Element(array, subscript->integer);
  } catch (...) {
    DiscardValue(value, type);
    throw;
  }
  StoreElementValue(element, value, type, 0);
  return true;
}

}  // namespace

void InstallElementInstructions() {
  constexpr auto V = kTypeVariant, I = kTypeInteger, L = kTypeLong, S = kTypeSingle,
                 D = kTypeDouble, C = kTypeCurrency, O = kTypeObject;
  // Fixed-length Strings and user Types need an extra operand, which these handlers do not read;
  // the general element instructions registered below take it.
  InstallFamily(kOpFamilyLoadElement1, {V, I, L, S, D, C, O}, LoadElement);
  InstallFamily(kOpFamilyStoreElement1, {V, I, L, S, D, C, O}, StoreElement);
  InstallArrayElementInstructions();
  InstallArrayBoundsInstructions();
}
