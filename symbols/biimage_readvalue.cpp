#include "symbols/bibindkind.h"
#include "symbols/biimage_internal.h"
#include "symbols/biimage_reader.h"
#include "symbols/biregistry.h"
#include "symbols/bistorage.h"
#include "symbols/bitypes.h"
#include "symbols/bivalue_parts.h"

// Variables: their payload, their storage, and whether a value fits the
// bytes it is given.

void ImageReader::ReadVariablePayload(BiSymbol* variable, RecordForm form) {
  VariableWords& words = variable->kindWords.variable;
  if (form == kRecordReference) {
    variable->storageClass = stream_.GetInt32();
    if (variable->storageClass < kStorageNone || variable->storageClass > kStorageFrame)
      ImageReadFail("the variable %s has the storage class %d", PrintableText(variable->name),
                    variable->storageClass);
  }
  words.offset = stream_.GetInt32();
  if (words.offset < 0)
    ImageReadFail("the variable %s has the offset %d", PrintableText(variable->name),
                  static_cast<int32_t>(words.offset));
  // Only the fields of an object or a Type hold an array in place; the
  // storage of any other variable is made, and cleared, as a descriptor.
  if ((variable->flags & kFlagArrayInPlace) && variable->storageClass != kStorageMember)
    ImageReadFail("the variable %s is held in place outside an object or Type",
                  PrintableText(variable->name));
  switch (variable->storageClass) {
    case kStorageFrame:
      if (stream_.GetInt32() != words.offset)
        ImageReadFail("the two offsets of %s differ", PrintableText(variable->name));
      if (form == kRecordFull && (variable->flags & kFlagStoredValue))
        ReadConstantValue(stream_, variable->typeCode, words.storedValue);
      break;
    case kStorageMember: break;
    default:
      words.storageNumber = ReadNumber("a storage block", true, true);
      words.declaredName = stream_.GetString();
      if (!Repeating()) GiveStorage(variable);
      break;
  }
  const int8_t hasInitializer = stream_.GetByte();
  const bool mayHaveOne = (variable->flags & kFlagDefined) && !(variable->flags & kFlagStoredValue);
  if ((hasInitializer != 0 && hasInitializer != 1) || (hasInitializer && !mayHaveOne))
    ImageReadFail("the variable %s has the initializer mark %d", PrintableText(variable->name),
                  hasInitializer);
  if (hasInitializer) {
    BiSymbol* initializer =
        ReadSymbol(variable, form, Place::Nested, 0, KindBit(kSymbolCodeBlock));
    words.initializer = initializer;
    Own(initializer);
    initializer->module = variable->module;
    initializer->parent = variable->parent;
  }
  if (form == kRecordFull && !Repeating()) BindClassKind(variable);
}

// A module variable takes a new storage block under its stored number, of
// the storage class it had: a variable bound to the class registry takes
// the registry constant of its name instead.
void ImageReader::GiveStorage(BiSymbol* variable) {
  VariableWords& words = variable->kindWords.variable;
  if (variable->flags & kFlagExternal) {
    // A constant imported through its adapter is asked of that adapter.
    RegistryAdapterScope adapter(variable->registryOwner);
    if (RegistryImportConstant(variable->name, variable) != 0)
      ImageReadFail("the class registry has no constant %s", PrintableText(variable->name));
    return;
  }
  const auto number = static_cast<int32_t>(words.storageNumber);
  if (number && !ObjectSlotEmpty(number))
    ImageReadFail("the storage of %s takes the object number %d, which is in use",
                  PrintableText(variable->name), number);
  storageBytes_ += variable->size;
  if (!ValueFits(variable) || storageBytes_ > kMaxImageStorageBytes)
    ImageReadFail("the variable %s cannot have storage of %d bytes", PrintableText(variable->name),
                  variable->size);
  variable->flags &= ~kFlagDefined;
  SetStorageClass(variable->storageClass, variable);
  if (!words.storage)
    ImageReadFail("no storage for the variable %s", PrintableText(variable->name));
}

bool DeclaresObjectType(const BiSymbol* symbol) {
  return symbol->typeCode != kTypeObject || symbol->kind == kSymbolType || !symbol->typeSymbol ||
         symbol->typeSymbol->typeCode == kTypeObject;
}

bool ImageReader::ValueFits(const BiSymbol* symbol) const {
  if (!DeclaresObjectType(symbol)) return false;
  switch (symbol->typeCode) {
    case kTypeString:
      return IsFixedLengthString(symbol) || symbol->size == BuiltinTypeLayout(kTypeString).size;
    case kTypeUserType: {
      const BiSymbol* type = symbol->kind == kSymbolType ? symbol : symbol->typeSymbol;
      return type && type->kind == kSymbolType && type->typeCode == kTypeUserType &&
             !typesInProgress_.count(type) && symbol->size == type->size;
    }
    case kTypeArray: {
      const BiSymbol* element = symbol->typeSymbol;
      if (!element) return true;
      if (element->kind != kSymbolType || element->typeCode == kTypeArray || !ValueFits(element))
        return false;
      if (symbol->flags & kFlagDynamicArray) return true;
      // The data is exactly the elements the bounds count: a reset or a
      // teardown clears as many bytes as the array says it holds.
      int64_t bytes = element->size;
      for (const DimensionNode* node = symbol->dimensions; node; node = node->next) {
        if (node->elementCount < 0) return false;
        bytes *= node->elementCount;
        if (bytes > symbol->size) return false;
      }
      return bytes == symbol->size;
    }
    default: {
      const int32_t size = BuiltinTypeLayout(symbol->typeCode).size;
      return size == 0 || symbol->size == size;
    }
  }
}
