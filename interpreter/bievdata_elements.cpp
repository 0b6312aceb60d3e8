#include <cstring>

#include "foundation/zuerror.h"
#include "interpreter/bievdata_internal.h"
#include "interpreter/bivariant.h"
#include "runtime/biarray.h"
#include "symbols/bisym_objects.h"
#include "symbols/opcodes.h"

// Elements of one-dimensional arrays (opcodes 308 + t and 326 + t).

namespace {

constexpr int32_t kSubscriptOutOfRange = 9;
constexpr int32_t kInternalError = 51;

// The array operand: 0 frame offset, 1 through a reference in the frame,
// 2 module storage, 3 the descriptor's address in the cell below the
// subscript. Another mode is an internal error.
ArrayDescriptor* ArrayOperand(EvalRegisters& r, ValueCell* below) {
  int32_t mode = *r.pc++;
  void* address = nullptr;
  switch (mode) {
    case 0: address = r.locals + *r.pc++; break;
    case 1: std::memcpy(&address, r.locals + *r.pc++, sizeof(address)); break;
    case 2: address = ObjectStorage(*r.pc++); break;
    case 3: address = below->address; break;
    default: break;
  }
  if (!address) RaiseError(kInternalError);
  return static_cast<ArrayDescriptor*>(address);
}

// The element of a one-dimensional array with bounds; 9 otherwise.
void* Element(const ArrayDescriptor* array, int16_t subscript) {
  if (array->dimensionCount != 1 || !array->data || !array->bounds) RaiseError(kSubscriptOutOfRange);
  int64_t index = static_cast<int64_t>(subscript) - array->bounds[0].lower;
  if (index < 0 || index >= array->bounds[0].count) RaiseError(kSubscriptOutOfRange);
  return ArrayElementAddress(array, static_cast<size_t>(index));
}

bool LoadElement(EvalRegisters& r) {
  int32_t type = r.opcode - kOpFamilyLoadElement1;
  ValueCell* subscript = r.top - 1;
  bool popsAddress = *r.pc == 3;
  ArrayDescriptor* array = ArrayOperand(r, subscript - 1);
  if (type == kTypeVariant) ++r.pc;  // the default-member flag
  void* element = Element(array, subscript->integer);
  ValueCell* result = popsAddress ? subscript - 1 : subscript;
  LoadValue(result, element, type, 0);
  r.top = result + 1;
  return true;
}

// The value is on top, the subscript below it.
bool StoreElement(EvalRegisters& r) {
  int32_t type = r.opcode - kOpFamilyStoreElement1;
  ValueCell* value = r.top - 1;
  ValueCell* subscript = value - 1;
  bool popsAddress = *r.pc == 3;
  ArrayDescriptor* array = ArrayOperand(r, subscript - 1);
  r.top = popsAddress ? subscript - 1 : subscript;
  void* element = nullptr;
  try {
    element = Element(array, subscript->integer);
  } catch (...) {
    if (type == kTypeVariant) ClearVariant(&value->variant);
    throw;
  }
  StoreValue(element, value, type, 0);
  return true;
}

}  // namespace

void InstallElementInstructions() {
  constexpr auto V = kTypeVariant, I = kTypeInteger, L = kTypeLong, S = kTypeSingle,
                 D = kTypeDouble, C = kTypeCurrency;
  InstallFamily(kOpFamilyLoadElement1, {V, I, L, S, D, C}, LoadElement);
  InstallFamily(kOpFamilyStoreElement1, {V, I, L, S, D, C}, StoreElement);
}
