// The type codes of registry types that need no replacement, and the
// compiler type symbols declared for them.
#include <cstddef>
#include <cstring>
#include <vector>

#include "broker/zynfundamental.h"
#include "broker/zynsequence.h"
#include "broker/zynstring.h"
#include "broker/zynstruct.h"
#include "broker/zyntyperegistry.h"
#include "calls/zbiimporttypes.h"
#include "calls/zbiimporttypes_internal.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/bistringcell.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bipredef.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"

namespace {

// An imported type stands for a replacement type (flag bit 29).
constexpr uint32_t kFlagRegistryReplacement = kFlagGlue29;

const char* NameOf(ZynType* type) { return ZynStripAliases(type)->Name()->Text(); }

// The compiler symbol that stands for a mapped type: the imported one of
// its name, else the built-in one of the code (NULL for none).
BiSymbol* SymbolOfMapped(ZynType* type, int32_t typeCode) {
  // Works only after the type has been mapped, because mapping is what enters its name in the
  // table. Aliases are stripped from the name just as ZbiMapRegistryType looks through them, so
  // both reach the same entry.
  if (BiSymbol* imported = ZbiImportedType(NameOf(type))) return imported;
  return PredefinedTypeSymbol(typeCode);
}

// Signed and unsigned types of one width share a code, so the bits stay and the reading changes:
// an UnsignedShort of 40000 reads as -25536 in an Integer. Subtypes not listed, the byte types
// among them, give 0.
int32_t FundamentalCode(int32_t index) {
  switch (index) {
    case ZynSubVoid: return kTypeNone;
    case ZynSubSignedLong:
    case ZynSubUnsignedLong:
    case ZynSubSignedInt:
    case ZynSubUnsignedInt: return kTypeLong;
    case ZynSubSignedShort:
    case ZynSubUnsignedShort: return kTypeInteger;
    case ZynSubFloat: return kTypeSingle;
    case ZynSubDouble: return kTypeDouble;
    default: return 0;
  }
}

// The width alone decides: 2 bytes give Integer, 4 give Long. Any other size gives 0, which
// ZbiMapRegistryType takes for ZynTypeAny as the cue to test for a VARIANT.
int32_t SizeCode(ZynType* type) {
  if (type->Size() == 2) return kTypeInteger;
  return type->Size() == 4 ? kTypeLong : 0;
}

int32_t ImportStringType(ZynString* type, bool replaced) {
  switch (type->RegistryIndex()) {
    case ZynIndexString:
    case ZynIndexBString: return kTypeCString;
    case ZynIndexWideString: return kTypeString;
    default: break;
  }
  // Any other string type is one of bounded length. It gets a type symbol of its own, sized by its
  // bound and flagged as fixed, since the type code alone could not tell it from a dynamic String.
  const char* name = type->Name()->Text();
  if (!ZbiImportedType(name)) {
    const int32_t length = type->Bounds(nullptr, nullptr, nullptr);
    BiSymbol* symbol = ZbiNewImportedType(name, kTypeString, length, 1, type, replaced);
    if (symbol) symbol->flags |= kFlagFixedString;
  }
  return kTypeString;
}

// The dimensions of an array type, first subscript fastest: each step of
// a subscript is the bytes of the steps before it times their extents.
DimensionNode* DimensionChain(const std::vector<int32_t>& lowers,
                              const std::vector<int32_t>& extents, int32_t elementSize,
                              int64_t* total) {
  DimensionNode* first = nullptr;
  DimensionNode* last = nullptr;
  // For 4-byte elements and extents {3, 5} the strides come out as 4 and 12, and the total as 60
  // bytes. The lower bounds are recorded but play no part in the sizes.
  int64_t size = elementSize;
  for (size_t d = 0; d < extents.size(); ++d) {
    auto* node = static_cast<DimensionNode*>(ZuCalloc(1, sizeof(DimensionNode)));
    if (!node) break;
    node->lowerBound = lowers[d];
    node->elementCount = extents[d];
    node->stride = static_cast<int32_t>(size);
    size *= extents[d];
    if (last) last->next = node;
    else first = node;
    last = node;
  }
  // Only the head node gets its last pointer set here; in the other nodes it stays zero from
  // ZuCalloc.
  if (first) first->last = last;
  *total = size;
  return first;
}

int32_t ImportSequenceType(ZynSequence* type, bool replaced) {
  ZynType* element = ZynStripAliases(type->Element());
  const int32_t dimensions = type->DimensionCount(nullptr);
  if (dimensions <= 0) {
    RaiseError(kWrongDimensionCount);
    return 0;
  }
  std::vector<int32_t> extents(dimensions), lowers(dimensions);
  type->Bounds(nullptr, extents.data(), lowers.data());
  const char* name = type->Name()->Text();
  // A sequence of one-byte fundamental elements is fixed-length text, not an array: 20 such
  // elements become a String type of size 20. Text has a single dimension, so more than one is
  // refused.
  const bool text = element->Family() == ZynTypeFundamental && element->Size() == 1;
  if (text && dimensions != 1) {
    RaiseError(kWrongDimensionCount);
    return 0;
  }
  if (ZbiImportedType(name)) return text ? kTypeString : kTypeArray;
  if (text) {
    BiSymbol* symbol = ZbiNewImportedType(name, kTypeString, extents[0], 1, type, replaced);
    if (symbol) symbol->flags |= kFlagFixedString;
    return kTypeString;
  }
  // The element is mapped first, as an argument, so that its name is already in the table when
  // SymbolOfMapped looks it up.
  BiSymbol* elementSymbol = SymbolOfMapped(element, ZbiMapRegistryType(element, replaced));
  int64_t total = 0;
  DimensionNode* chain = DimensionChain(lowers, extents, element->Size(), &total);
  BiSymbol* symbol = ZbiNewImportedType(name, kTypeArray, static_cast<int32_t>(total),
                                        element->Alignment(), type, replaced);
  // Without a symbol nothing owns the dimension nodes, so they are freed here; otherwise the
  // symbol takes them over below.
  if (!symbol) {
    while (chain) {
      DimensionNode* next = chain->next;
      ZuFree(chain);
      chain = next;
    }
    return kTypeArray;
  }
  symbol->typeSymbol = elementSymbol;
  symbol->dimensions = chain;
  symbol->flags |= kFlagArrayInPlace;
  return kTypeArray;
}

// The class symbol named like the object-reference type gets the type
// when it has none.
int32_t ImportObjectType(ZynType* type, bool replaced) {
  const char* name = type->Name()->Text();
  BiSymbol* classSymbol = GetClassByName(name, true, true);
  if (classSymbol == nullptr) return kTypeAddress;
  // The first registry type bound to a class symbol stays; a later one of the same name does not
  // displace it. The symbol keeps its own use reference.
  if (classSymbol->registryClass == nullptr) {
    classSymbol->registryClass = ZynHold(type);
    if (replaced) classSymbol->flags |= kFlagRegistryReplacement;
  }
  // The class symbol itself goes into the table, not a new type symbol. ZbiCvtToInterpType answers
  // kTypeAddress for an entry whose code is kTypeObject, which agrees with the result here.
  if (!ZbiImportedType(name)) ZbiRememberImportedType(classSymbol);
  return kTypeAddress;
}

int32_t ImportPointerType(ZynType* type, bool replaced) {
  ZynType* target = type->Referenced();
  const int32_t targetCode = ZbiMapRegistryType(target, replaced);
  const char* name = type->Name()->Text();
  // The test comes after the target is mapped because that may already have imported this very
  // pointer: for a pointer to a structure with a member of the same pointer type, the inner call
  // declares the symbol and the outer one must not declare it again.
  if (ZbiImportedType(name)) return kTypeAddress;
  BiSymbol* symbol = ZbiNewImportedType(name, kTypeAddress, kPointerLayout.size,
                                        kPointerLayout.alignment, type, replaced);
  if (symbol) symbol->typeSymbol = SymbolOfMapped(target, targetCode);
  return kTypeAddress;
}

// A member of an imported structure, as a member of a user Type. An array
// member is laid out in place over its element type, as the compiler lays
// out one it declares.
BiSymbol* NewTypeMember(const ZynStructMember& member, bool replaced, BiSymbol* type) {
  // Mapping comes before SymbolOfMapped below, which relies on the names it enters.
  const int32_t code = ZbiMapRegistryType(member.type, replaced);
  BiSymbol* symbol = NewSymbol(member.name->Text(), kSymbolTypeMember);
  if (!symbol) return nullptr;
  symbol->parent = type;
  symbol->typeCode = code;
  symbol->size = member.type->Size();
  symbol->kindWords.typeMember.offset = member.offset;
  BiSymbol* memberType = SymbolOfMapped(member.type, code);
  symbol->typeSymbol = memberType;
  if (memberType && (memberType->flags & kFlagFixedString)) symbol->flags |= kFlagFixedString;
  if (code == kTypeArray && memberType) {
    // The member points straight at the element's symbol, not at the array type's, and carries the
    // dimensions itself.
    symbol->typeSymbol = memberType->typeSymbol;
    symbol->flags |= kFlagArrayInPlace;
    std::vector<int32_t> lowers, extents;
    for (const DimensionNode* node = memberType->dimensions; node; node = node->next) {
      lowers.push_back(node->lowerBound);
      extents.push_back(node->elementCount);
    }
    int64_t total = 0;
    // The first stride of a chain is the element size, so strides of 4 and 12 give back 4 and the
    // copy gets the same strides. The nodes are copied so that the member and the array type each
    // have their own chain.
    const int32_t elementSize = memberType->dimensions ? memberType->dimensions->stride : 0;
    symbol->dimensions = DimensionChain(lowers, extents, elementSize, &total);
  }
  // The fixed-string flag has to be copied from the member's type before this test, or
  // fixed-length text would count as a dynamic String and mark the whole type as needing clearing.
  const bool dynamicString = code == kTypeString && !(symbol->flags & kFlagFixedString);
  if (code == kTypeVariant || dynamicString) type->flags |= kFlagTypeNeedsClearing;
  return symbol;
}

bool MemberIs(ZynStruct* type, int32_t index, const char* name, int32_t offset) {
  const ZynStructMember* member = type->Member(index);
  return std::strcmp(member->name->Text(), name) == 0 && member->offset == offset;
}

bool HasLayout(ZynStruct* type, const char* name, int32_t size, const char* first,
               const char* second, int32_t secondOffset) {
  // Name, size, member count and both members must all agree, with case significant. A structure
  // that merely shares the name "Currency" is therefore imported as an ordinary user Type. The
  // count is tested before the members, so neither index is read from a shorter structure.
  return std::strcmp(type->Name()->Text(), name) == 0 && type->Size() == size &&
         type->MemberCount() == 2 && MemberIs(type, 0, first, 0) &&
         MemberIs(type, 1, second, secondOffset);
}

int32_t ImportStructType(ZynStruct* type, bool replaced) {
  if (int32_t code = ZbiInterpreterStructureCode(type)) return code;
  const char* name = type->Name()->Text();
  if (ZbiImportedType(name)) return kTypeUserType;
  // The symbol enters the table before its members are mapped. A structure holding a pointer to
  // its own type then finds itself there, which ends the recursion.
  BiSymbol* symbol =
      ZbiNewImportedType(name, kTypeUserType, type->Size(), type->Alignment(), type, replaced);
  if (!symbol) return kTypeUserType;
  // tail addresses the link to fill next, first the list head and then each member's sibling, so
  // the members keep the order of the registry type.
  BiSymbol** tail = &symbol->kindWords.type.typeMembers;
  for (int32_t i = 0; i < type->MemberCount(); ++i) {
    BiSymbol* member = NewTypeMember(*type->Member(i), replaced, symbol);
    if (!member) break;
    *tail = member;
    tail = &member->sibling;
  }
  return kTypeUserType;
}

}  // namespace

int32_t ZbiInterpreterStructureCode(ZynType* type) {
  if (type->Code() != ZynTypeStruct) return 0;
  auto* structure = static_cast<ZynStruct*>(type);
  // Currency is 8 bytes with "hi" at offset 4; the BiString test takes its size and second offset
  // from the C++ structure itself.
  if (HasLayout(structure, "Currency", sizeof(int64_t), "lo", "hi", sizeof(int32_t)))
    return kTypeCurrency;
  if (HasLayout(structure, "BiString", sizeof(BiString), "pStr", "uLen",
                offsetof(BiString, length)))
    return kTypeString;
  return 0;
}

// Replaces whatever the table holds under the name, so callers first check ZbiImportedType. The
// symbol takes its own use reference on the registry type, and the caller's stays with the caller.
BiSymbol* ZbiNewImportedType(const char* name, int32_t typeCode, int32_t size, int32_t alignment,
                             ZynType* registryType, bool replaced) {
  BiSymbol* symbol = NewSymbol(name, kSymbolType);
  if (!symbol) return nullptr;
  symbol->program = CurrentProgram();
  symbol->typeCode = typeCode;
  symbol->size = size;
  symbol->kindWords.type.alignment = alignment;
  symbol->flags |= kFlagExternal | (replaced ? kFlagRegistryReplacement : 0);
  symbol->registryClass = ZynHold(registryType);
  RelinkName(symbol);
  ZbiRememberImportedType(symbol);
  return symbol;
}

// Recursive through aliases, elements, pointer targets and structure members, passing replaced
// along so that symbols declared on the way carry the same mark. A result of 0 means no type code
// fits.
int32_t ZbiMapRegistryType(ZynType* type, bool replaced) {
  switch (type->Code()) {
    case ZynTypeAlias: return ZbiMapRegistryType(type->Referenced(), replaced);
    case ZynTypeCharacter: return kTypeInteger;
    case ZynTypeBoolean: return SizeCode(type);
    case ZynTypeFundamental: return FundamentalCode(type->RegistryIndex());
    case ZynTypeAny:
      // The size is tried first, so a type of 2 or 4 bytes becomes Integer or Long, and only
      // another size can be a VARIANT.
      if (int32_t code = SizeCode(type)) return code;
      return type->RegistryIndex() == ZynIndexVariant ? kTypeVariant : 0;
    case ZynTypeString: return ImportStringType(static_cast<ZynString*>(type), replaced);
    case ZynTypeSequence: return ImportSequenceType(static_cast<ZynSequence*>(type), replaced);
    case ZynTypeObjectRef: return ImportObjectType(type, replaced);
    case ZynTypeFunctionPtr: return kTypeAddress;
    case ZynTypeReference:
    case ZynTypePointer: return ImportPointerType(type, replaced);
    case ZynTypeStruct: return ImportStructType(static_cast<ZynStruct*>(type), replaced);
    default: return 0;
  }
}
