#include "calls/zbiinterptypes.h"

#include <vector>

#include "broker/zynarray.h"
#include "broker/zynbroker.h"
#include "broker/zynfundamental.h"
#include "broker/zynstruct.h"
#include "broker/zyntyperegistry.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bisym.h"
#include "values/biarray.h"

namespace {

// The built-in type of a registry slot; the broker (and with it the table
// of built-in types, which only a broker's registry fills) is made on
// first use.
ZynType* BuiltIn(int32_t index) {
  if (ZynType* type = ZynBuiltInType(index)) return type;
  ZynBroker::Acquire();
  return ZynBuiltInType(index);
}

// A structure laid out at the offsets its members name, its size padded
// to its alignment; one use reference is kept for the process, and no
// function or argument that names it adopts it.
ZynType* SharedStructure(const char* name, std::initializer_list<ZynStructMember*> members) {
  auto* structure = new ZynStruct(ZuIntern(name), members);
  structure->Layout(false, 0, 0, true);
  structure->SetState(ZynStateShared);
  structure->AddRef();
  return structure;
}

}  // namespace

ZynType* ZbiCurrencyType() {
  static ZynType* const currency = SharedStructure(
      "Currency", {ZynStructMember::Create("lo", BuiltIn(ZynSubSignedLong), 0),
                   ZynStructMember::Create("hi", BuiltIn(ZynSubSignedLong), 4)});
  return currency;
}

ZynType* ZbiBiStringType() {
  static ZynType* const biString = SharedStructure(
      "BiString", {ZynStructMember::Create("pStr", BuiltIn(ZynIndexString), 0),
                   ZynStructMember::Create("uLen", BuiltIn(ZynSubSignedLong), 8)});
  return biString;
}

ZynType* ZbiCvtFromInterpType(int32_t typeCode) {
  switch (typeCode) {
    case kTypeVariant: return BuiltIn(ZynIndexVariant);
    case kTypeInteger: return BuiltIn(ZynSubSignedShort);
    case kTypeInt32:
    case kTypeLong: return BuiltIn(ZynSubSignedLong);
    case kTypeSingle: return BuiltIn(ZynSubFloat);
    case kTypeDouble: return BuiltIn(ZynSubDouble);
    case kTypeCurrency: return ZbiCurrencyType();
    case kTypeString: return ZbiBiStringType();
    case kTypeCString: return BuiltIn(ZynIndexString);
    case kTypeObject: return BuiltIn(ZynIndexObjectReference);
    case kTypeNone: return BuiltIn(ZynSubVoid);
    case kTypeAddress:
    case kTypeUserType:
    case kTypeArray: return BuiltIn(ZynIndexGenericPointer);
    default:
      RaiseError(kInternalError);
      return nullptr;
  }
}

uint16_t ZbiCvtFromInterpCallConv(int32_t convention) {
  switch (convention) {
    case 1:
    case 2:
    case 6: return 0x41;
    case 3: return 0xFFFE;
    case 4: return 0xFFFF;
    case 5: return 0x16A;
    default:
      RaiseError(kInternalError);
      return 0;
  }
}

int32_t ZbiCvtToInterpCallConv(uint32_t callFlags) {
  switch (callFlags) {
    case 0xFFFE: return 3;
    case 0xFFFF: return 4;
    case 0x16A: return 5;
    default: return 1;  // 0x41, 0x8041 and anything unknown
  }
}

namespace {

// The registry type of an array's elements, with a use reference.
ZynType* HeldElementType(BiSymbol* element) {
  return element->typeCode == kTypeUserType ? ZbiMakeStructForRecord(element)
                                            : ZynHold(ZbiCvtFromInterpType(element->typeCode));
}

// An array of the extents and lower bounds, holding its element type's use.
ZynType* HeldArray(ZuAtom* name, ZynType* element, const std::vector<int32_t>& lowers,
                   const std::vector<int32_t>& extents) {
  auto* array = new ZynArray(name, element, static_cast<int32_t>(lowers.size()), lowers.data(),
                             extents.data());
  array->AddRef();
  element->Release();
  return array;
}

bool IsFixedText(const BiSymbol* symbol) {
  return symbol && symbol->typeCode == kTypeString && (symbol->flags & kFlagFixedString);
}

// The registry type of one member of a user Type. Fixed-length text, and
// an array of it, is bytes in place; any other array in place has its
// element type and bounds.
ZynType* MemberType(BiSymbol* member, std::vector<ZynType*>& made) {
  if (member->registryClass) return member->registryClass;
  const bool array = member->typeCode == kTypeArray && (member->flags & kFlagArrayInPlace) &&
                     member->typeSymbol && member->dimensions;
  ZynType* type = nullptr;
  if (IsFixedText(member) || (array && IsFixedText(member->typeSymbol))) {
    type = HeldArray(ZuIntern(member->name), ZynHold(BuiltIn(ZynSubUnsignedByte)), {0},
                     {member->size});
  } else if (array) {
    std::vector<int32_t> lowers, extents;
    for (const DimensionNode* node = member->dimensions; node; node = node->next) {
      lowers.push_back(node->lowerBound);
      extents.push_back(node->elementCount);
    }
    type = HeldArray(ZuIntern(member->name), HeldElementType(member->typeSymbol), lowers, extents);
  } else if (member->typeCode == kTypeUserType && member->typeSymbol) {
    type = ZbiMakeStructForRecord(member->typeSymbol);
  } else {
    return ZbiCvtFromInterpType(member->typeCode);
  }
  made.push_back(type);
  return type;
}

}  // namespace

ZynType* ZbiMakeStructForRecord(BiSymbol* typeSymbol) {
  if (typeSymbol && typeSymbol->kind != kSymbolType) typeSymbol = typeSymbol->typeSymbol;
  if (!typeSymbol || typeSymbol->typeCode != kTypeUserType) {
    RaiseError(kInternalError);
    return nullptr;
  }
  if (typeSymbol->registryClass) return ZynHold(typeSymbol->registryClass);
  auto* structure = new ZynStruct(ZuIntern(typeSymbol->name));
  structure->AddRef();
  // The structure links its members' types; the use references taken
  // while it was built go.
  std::vector<ZynType*> made;
  for (BiSymbol* member = typeSymbol->kindWords.type.typeMembers; member; member = member->sibling) {
    ZynType* type = MemberType(member, made);
    structure->AddMember(ZynStructMember::Create(
        member->name, type, static_cast<int32_t>(member->kindWords.typeMember.offset)));
  }
  structure->Layout(false, 0, 0, true);
  for (ZynType* type : made) type->Release();
  return structure;
}

ZynType* ZbiMakeArrayType(const ArrayDescriptor* descriptor) {
  const BiSymbol* elementSymbol = descriptor->elementType;
  if (!elementSymbol || descriptor->dimensionCount == 0) {
    RaiseError(kInternalError);
    return nullptr;
  }
  std::vector<int32_t> lowers;
  std::vector<int32_t> extents;
  for (int32_t i = 0; i < descriptor->dimensionCount; ++i) {
    lowers.push_back(descriptor->bounds[i].lower);
    extents.push_back(descriptor->bounds[i].count);
  }
  return HeldArray(nullptr, HeldElementType(const_cast<BiSymbol*>(elementSymbol)), lowers, extents);
}
