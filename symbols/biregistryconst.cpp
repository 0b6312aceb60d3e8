/*
 * Gives registry constants a place among the program's variables. DeclareRegistryConstant is the
 * callback that sets up a variable's type and storage from what the registry reports, while
 * BindRegistryObjectConstant starts from a variable and asks the registry for an object of that
 * name. Both number new storage through NumberStorage, which tries to keep the number a variable
 * already has. Object variables hold a slot with an ObjectRef pointer, not the raw handle, and
 * that slot is what FreeRegistryObjectStorage gives back.
 */
#include "symbols/biregistryconst.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "symbols/biobjectref.h"
#include "symbols/biregistry.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "values/biarray.h"

namespace {

// The limit also keeps the count well inside the descriptor's uint8_t dimensionCount.
constexpr int32_t kMaxDimensions = 63;

// Declares at module level whatever the declaration level is.
class ModuleLevelDeclaration {
public:
  // The old level is saved before it is overwritten and restored by the destructor, so an early
  // return out of the scope restores it too.
  ModuleLevelDeclaration() : previous_(SymbolScopeState().declarationLevel) {
    SymbolScopeState().declarationLevel = kScopeModule;
  }
  ~ModuleLevelDeclaration() { SymbolScopeState().declarationLevel = previous_; }
  ModuleLevelDeclaration(const ModuleLevelDeclaration&) = delete;
  ModuleLevelDeclaration& operator=(const ModuleLevelDeclaration&) = delete;

private:
  int32_t previous_;
};

// The null block is returned after the error is raised, so every caller still has to test the
// result.
void* AllocateZeroed(uint32_t count, uint32_t size) {
  void* block = ZuCalloc(count, size);
  if (block == nullptr) RaiseError(kInsufficientMemory);
  return block;
}

// Null when the engine offers no such service; callers store that null in the slot.
ObjectRef* ObjectReference(uintptr_t handle, BiSymbol* classDeclaration) {
  auto find = ZuGetEngineServices().findOrCreateObjectRef;
  return find != nullptr ? find(handle, classDeclaration) : nullptr;
}

// Makes the block the variable's storage under the variable's storage
// number, or a new one.
void NumberStorage(BiSymbol* variable, void* block) {
  // The existing number is tried first, so that whatever holds it reaches the new block. A
  // variable with number 0, or one whose number PlaceObject does not accept, gets its number from
  // ObjectNumber.
  VariableWords& words = variable->kindWords.variable;
  words.storage = block;
  const int32_t number = static_cast<int32_t>(words.storageNumber);
  if (number != 0 && PlaceObject(number, kObjectStorage, block)) return;
  words.storageNumber = ObjectNumber(block, kObjectStorage, true);
}

// The type words of a registry constant's variable; the array type's
// descriptor over the constant's data for an array.
ArrayDescriptor* ArrayOverConstant(const char* typeName, void* value) {
  BiSymbol* arrayType = GetClassByName(typeName, false, false);
  if (arrayType == nullptr) return nullptr;
  int32_t dimensions = 0;
  // Starts at 1 because it is a product: dimensions of 3 and 4 elements give 12, and with an
  // element size of 8 the data size below becomes 96.
  int64_t elements = 1;
  for (const DimensionNode* node = arrayType->dimensions; node; node = node->next) {
    ++dimensions;
    elements *= node->elementCount;
  }
  if (dimensions > kMaxDimensions) {
    RaiseError(kWrongDimensions);
    return nullptr;
  }
  const BiSymbol* elementType = arrayType->typeSymbol;
  const int32_t elementSize = elementType != nullptr ? elementType->size : 0;
  auto* descriptor = static_cast<ArrayDescriptor*>(AllocateZeroed(1, sizeof(ArrayDescriptor)));
  if (descriptor == nullptr) return nullptr;
  // With no dimensions the bounds pointer stays null from the zeroed block.
  if (dimensions > 0) {
    descriptor->bounds = static_cast<ArrayBound*>(AllocateZeroed(dimensions, sizeof(ArrayBound)));
    if (descriptor->bounds == nullptr) {
      // The half-built descriptor goes first, so a failed allocation of the bounds leaves nothing
      // behind.
      ZuFree(descriptor);
      return nullptr;
    }
  }
  int32_t index = 0;
  for (const DimensionNode* node = arrayType->dimensions; node; node = node->next, ++index)
    descriptor->bounds[index] = {node->lowerBound, node->elementCount};
  // The data pointer set below is the constant's own memory, not a copy, and this flag marks it as
  // such.
  descriptor->flags = ArrayFlagRegistryConstantData;
  descriptor->dimensionCount = static_cast<uint8_t>(dimensions);
  descriptor->elementSize = static_cast<uint16_t>(elementSize);
  descriptor->dataSize = static_cast<uint32_t>(elements * elementSize);
  descriptor->data = value;
  descriptor->elementType = elementType;
  return descriptor;
}

// For an address the named type decides: the symbol takes that type's code and the size of a
// pointer. Other codes are kept and only the size and the fixed-string flag come from the type. A
// name that is not found leaves the size 0, or for an address the plain address code.
void TypeFromName(BiSymbol* symbol, int32_t typeCode, const char* typeName) {
  BiSymbol* type = GetClassByName(typeName, false, false);
  symbol->typeSymbol = type;
  if (typeCode == kTypeAddress) {
    symbol->typeCode = type != nullptr ? type->typeCode : kTypeAddress;
    symbol->size = kPointerLayout.size;
    return;
  }
  symbol->typeCode = typeCode;
  symbol->size = type != nullptr ? type->size : 0;
  if (type != nullptr) symbol->flags |= type->flags & kFlagFixedString;
}

}  // namespace

// A symbol can come back without storage: when an array descriptor or an object slot cannot be
// made, the function returns before it numbers storage or sets the registry owner.
BiSymbol* DeclareRegistryConstant(const char* name, int32_t typeCode, const char* typeName,
                                  ZuRefObject* registryConstant, void* value, int32_t,
                                  BiSymbol* symbol) {
  if (symbol == nullptr) {
    ModuleLevelDeclaration atModuleLevel;
    symbol = FindOrDeclareName(name, nullptr, 0, true, false, nullptr);
    if (symbol == nullptr) return nullptr;
  }
  symbol->kind = kSymbolVariable;
  symbol->storageClass = kStorageModule;
  symbol->flags |= kFlagDefined | kFlagExternal;
  void* storage = value;
  switch (typeCode) {
    case kTypeAddress:
    case kTypeUserType:
    case kTypeString: TypeFromName(symbol, typeCode, typeName); break;
    case kTypeArray:
      symbol->typeCode = typeCode;
      storage = ArrayOverConstant(typeName, value);
      if (storage == nullptr) return symbol;
      break;
    default:
      symbol->typeCode = typeCode;
      symbol->typeSymbol = BuiltinTypeSymbol(typeCode);
      symbol->size = TypeSize(typeCode);
      break;
  }
  // Tests the symbol's code and not the parameter, since TypeFromName may just have turned an
  // address into an object.
  if (symbol->typeCode == kTypeObject) {
    auto* slot = static_cast<ObjectRef**>(AllocateZeroed(1, kPointerLayout.size));
    if (slot == nullptr) return symbol;
    // The value points to the handle; a null value counts as handle 0.
    const uintptr_t handle = value != nullptr ? *static_cast<uintptr_t*>(value) : 0;
    ObjectRef* reference = ObjectReference(handle, symbol->typeSymbol);
    if (reference != nullptr) ObjectRefAddUse(reference);
    *slot = reference;
    storage = slot;
  }
  NumberStorage(symbol, storage);
  symbol->registryOwner = RegistryOwnerContainer(registryConstant);
  return symbol;
}

void FreeRegistryObjectStorage(BiSymbol* variable) {
  VariableWords& words = variable->kindWords.variable;
  // A null storage pointer also stops a second call, as the first one clears it after freeing the
  // slot.
  if (variable->typeCode != kTypeObject || words.storage == nullptr) return;
  ZuFree(words.storage);
  words.storage = nullptr;
  ClearObject(static_cast<int32_t>(words.storageNumber));
}

bool BindRegistryObjectConstant(BiSymbol* variable) {
  const char* className = nullptr;
  uintptr_t handle = 0;
  if (RegistryObjectConstant(variable, &className, &handle) != 0) return false;
  BiSymbol* classSymbol = GetClassByName(className, true, true);
  // A slot already there is reused, so its address and number stay the same and only the reference
  // in it changes.
  auto* slot = static_cast<ObjectRef**>(variable->kindWords.variable.storage);
  if (slot == nullptr) {
    slot = static_cast<ObjectRef**>(AllocateZeroed(1, kPointerLayout.size));
    if (slot == nullptr) return false;
    NumberStorage(variable, slot);
  }
  *slot = ObjectReference(handle, classSymbol);
  variable->flags |= kFlagRegistryObjectConstant;
  return true;
}
