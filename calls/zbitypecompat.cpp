// Which registry types the interpreter takes as they are, and the
// replacement types for those it cannot.
#include <algorithm>
#include <vector>

#include "broker/zynarray.h"
#include "broker/zynfundamental.h"
#include "broker/zynreference.h"
#include "broker/zynsequence.h"
#include "broker/zynstring.h"
#include "broker/zynstruct.h"
#include "broker/zyntyperegistry.h"
#include "calls/zbiimporttypes.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "foundation/zutypedvalue.h"

namespace {

// The structures whose members are being walked: a structure that reaches
// itself through a pointer (a linked list) is walked once.
class StructureWalk {
public:
  // Only the first walk of a type puts it on the list. A nested walk of the same type finds it
  // there, and Entered() then tells the caller to go no deeper.
  explicit StructureWalk(ZynType* type) {
    entered_ = std::find(Walked().begin(), Walked().end(), type) == Walked().end();
    if (entered_) Walked().push_back(type);
  }
  ~StructureWalk() {
    // Removing the last element is right only because walks are local objects that end in reverse
    // order of their start; a walk that did not enter must leave the list alone.
    if (entered_) Walked().pop_back();
  }
  StructureWalk(const StructureWalk&) = delete;
  StructureWalk& operator=(const StructureWalk&) = delete;
  bool Entered() const { return entered_; }

private:
  static std::vector<ZynType*>& Walked() {
    static std::vector<ZynType*> walked;
    return walked;
  }
  bool entered_;
};

bool HasSize2Or4(ZynType* type) { return type->Size() == 2 || type->Size() == 4; }

bool IsVariant(ZynType* type) { return type->RegistryIndex() == ZynIndexVariant; }

// Takes a reference on the shared built-in type, so callers can release it just like a type that
// was newly made.
ZynType* HeldBuiltIn(int32_t index) { return ZynHold(ZynBuiltInType(index)); }

// The worse answer wins: ZbiUnsupported over ZbiNeedsReplacement over ZbiDirect.
ZbiConvertibility Both(ZbiConvertibility a, ZbiConvertibility b) {
  if (a == ZbiUnsupported || b == ZbiUnsupported) return ZbiUnsupported;
  return a == ZbiNeedsReplacement || b == ZbiNeedsReplacement ? ZbiNeedsReplacement : ZbiDirect;
}

ZbiConvertibility FundamentalConvertibility(ZynType* type) {
  switch (type->RegistryIndex()) {
    case ZynSubVoid:
    case ZynSubSignedLong:
    case ZynSubUnsignedLong:
    case ZynSubSignedShort:
    case ZynSubUnsignedShort:
    case ZynSubFloat:
    case ZynSubDouble: return ZbiDirect;
    // The size decides here because only integers of 2 or 4 bytes are taken directly.
    case ZynSubSignedInt:
    case ZynSubUnsignedInt: return HasSize2Or4(type) ? ZbiDirect : ZbiUnsupported;
    case ZynSubSignedByte:
    case ZynSubUnsignedByte:
    case ZynSubLongDouble: return ZbiNeedsReplacement;
    default: return ZbiUnsupported;
  }
}

// The dimension count of a sequence type, asked without a value; a
// sequence whose count only a value gives (a safe array) is refused.
int32_t DimensionsOrRaise(ZynSequence* sequence) {
  const int32_t dimensions = sequence->DimensionCount(nullptr);
  // Callers still handle a count of 0 after this, so they do not depend on the error ending the
  // call.
  if (dimensions == 0) RaiseError(kWrongDimensionCount);
  return dimensions;
}

// "_biboolean": a boolean over "SignedShort" whose true value is -1, made
// once and shared; the process keeps a reference to it.
ZynType* SharedBasicBoolean() {
  static ZynType* shared = [] {
    ZuTypedValue trueValue;
    // As a 16-bit value -1 has all bits set, so a bitwise Not turns true into 0, which is false.
    trueValue.SetShort(-1);
    auto* boolean = new ZynBoolean(
        ZuIntern("_biboolean"), static_cast<ZynFundamental*>(ZynBuiltInType(ZynSubSignedShort)),
        trueValue);
    boolean->SetState(ZynStateShared);
    boolean->AddRef();
    return static_cast<ZynType*>(boolean);
  }();
  return ZynHold(shared);
}

ZynType* CompatibleFundamental(ZynType* type) {
  const int32_t index = type->RegistryIndex();
  // A signed short holds the full range of both byte types, -128 to 127 and 0 to 255.
  if (index == ZynSubSignedByte || index == ZynSubUnsignedByte) return HeldBuiltIn(ZynSubSignedShort);
  if (index == ZynSubLongDouble) return HeldBuiltIn(ZynSubDouble);
  return index < ZynSubCount ? ZynHold(type) : nullptr;
}

// Builds an array with the sequence's name and bounds over the replaced element type. Gives null
// when the element has no replacement, otherwise an array with a reference for the caller.
ZynType* CompatibleSequence(ZynSequence* sequence) {
  const int32_t dimensions = DimensionsOrRaise(sequence);
  if (dimensions <= 0) return nullptr;
  ZynType* element = ZbiMakeCompatibleType(sequence->Element());
  if (!element) return nullptr;
  std::vector<int32_t> extents(dimensions), lowers(dimensions);
  const int32_t fixedMaximum = sequence->Bounds(nullptr, extents.data(), lowers.data());
  // A first extent of 0 leaves the size open, while the array needs a definite one, so the maximum
  // that Bounds returns is used: extents {0, 3} with a maximum of 10 become {10, 3}.
  if (extents[0] == 0) extents[0] = fixedMaximum;
  auto* array = new ZynArray(sequence->Name(), element, dimensions, lowers.data(), extents.data());
  array->AddRef();
  // Gives up the local reference on the element, which is needed only until the array has been
  // built.
  element->Release();
  return array;
}

ZynType* CompatibleStruct(ZynStruct* structure) {
  // A structure that needs a replacement of itself inside itself has none.
  StructureWalk walk(structure);
  // This null travels back up: in a structure Node with a pointer to Node, the inner walk fails,
  // then the pointer, then the member, and so the outer Node too.
  if (!walk.Entered()) return nullptr;
  // All member types are made before the structure itself, so a failure has only these references
  // to give back and no half-built structure.
  std::vector<ZynType*> types;
  for (int32_t i = 0; i < structure->MemberCount(); ++i) {
    ZynType* replacement = ZbiMakeCompatibleType(structure->Member(i)->type);
    if (!replacement) {
      for (ZynType* made : types) made->Release();
      return nullptr;
    }
    types.push_back(replacement);
  }
  auto* result = new ZynStruct(structure->Name());
  result->AddRef();
  int32_t offset = 0;
  for (int32_t i = 0; i < structure->MemberCount(); ++i) {
    ZynType* type = types[i];
    // Members follow each other; only a plain number is aligned, to its size.
    if (type->Code() == ZynTypeFundamental) {
      // At least 1, since the rounding below divides by it.
      const int32_t size = std::max(type->Size(), 1);
      // Rounds up to the next multiple of the size. After a 2-byte number at 0, a 4-byte one gets
      // (2 + 3) / 4 * 4 = 4, and the next free offset is 8.
      offset = (offset + size - 1) / size * size;
    }
    result->AddMember(ZynStructMember::Create(structure->Member(i)->name->Text(), type, offset));
    offset += type->Size();
    // The references collected in the first loop are dropped one by one here, each after its size
    // has been added to the offset.
    type->Release();
  }
  result->Layout(false, 0, 0, true);
  return result;
}

}  // namespace

// Composite types are judged by their parts, recursively. ZbiNeedsReplacement does not promise
// that a replacement exists: a boolean of 8 bytes gets this answer, yet ZbiMakeCompatibleType
// returns null for it.
ZbiConvertibility ZbiTypeConvertibility(ZynType* type) {
  switch (type->Code()) {
    case ZynTypeAlias: return ZbiTypeConvertibility(static_cast<ZynAlias*>(type)->Target());
    case ZynTypeCharacter: return ZbiDirect;
    case ZynTypeBoolean: return HasSize2Or4(type) ? ZbiDirect : ZbiNeedsReplacement;
    case ZynTypeFundamental: return FundamentalConvertibility(type);
    case ZynTypeAny:
      return HasSize2Or4(type) || IsVariant(type) ? ZbiDirect : ZbiUnsupported;
    case ZynTypeString:
      return type->RegistryIndex() == ZynIndexBString ? ZbiNeedsReplacement : ZbiDirect;
    case ZynTypeSequence: {
      auto* sequence = static_cast<ZynSequence*>(type);
      if (DimensionsOrRaise(sequence) == 0) return ZbiUnsupported;
      const ZbiConvertibility element = ZbiTypeConvertibility(sequence->Element());
      // Even with direct elements, a sequence without fixed bounds needs an array with definite
      // extents. Any other element answer already stands for the whole sequence.
      if (element == ZbiDirect && !sequence->HasTypeFlags(ZynTypeFixedBounds))
        return ZbiNeedsReplacement;
      return element;
    }
    case ZynTypeObjectRef:
    case ZynTypeFunctionPtr: return ZbiDirect;
    case ZynTypeReference:
    case ZynTypePointer: return ZbiTypeConvertibility(type->Referenced());
    case ZynTypeStruct: {
      auto* structure = static_cast<ZynStruct*>(type);
      StructureWalk walk(structure);
      // Met again inside itself, it adds nothing to the answer.
      if (!walk.Entered()) return ZbiDirect;
      // ZbiDirect leaves the other operand of Both unchanged, so it is the right start, and a
      // structure without members is direct.
      ZbiConvertibility answer = ZbiDirect;
      for (int32_t i = 0; i < structure->MemberCount(); ++i)
        answer = Both(answer, ZbiTypeConvertibility(structure->Member(i)->type));
      return answer;
    }
    default: return ZbiUnsupported;
  }
}

// Returns null when there is no replacement, otherwise a type with a reference that the caller
// must release, which may be the very type passed in. It does not ask ZbiTypeConvertibility first:
// a character, though direct, becomes a signed short.
ZynType* ZbiMakeCompatibleType(ZynType* type) {
  switch (type->Code()) {
    case ZynTypeAlias: {
      ZynType* target = static_cast<ZynAlias*>(type)->Target();
      ZynType* replacement = ZbiMakeCompatibleType(target);
      // An unchanged target means the alias can stay as it is. The reference on the target is then
      // given back and one on the alias is returned instead.
      if (replacement != target) return replacement;
      replacement->Release();
      return ZynHold(type);
    }
    case ZynTypeObjectRef:
    case ZynTypeFunctionPtr: return ZynHold(type);
    case ZynTypeCharacter: return HeldBuiltIn(ZynSubSignedShort);
    case ZynTypeBoolean:
      if (type->Size() == 1 || type->Size() == 2) return SharedBasicBoolean();
      return type->Size() == 4 ? HeldBuiltIn(ZynSubSignedLong) : nullptr;
    case ZynTypeFundamental: return CompatibleFundamental(type);
    case ZynTypeAny:
      if (type->Size() == 2) return HeldBuiltIn(ZynSubSignedShort);
      if (type->Size() == 4) return HeldBuiltIn(ZynSubSignedLong);
      return IsVariant(type) ? ZynHold(type) : nullptr;
    case ZynTypeString:
      switch (type->RegistryIndex()) {
        case ZynIndexString:
        case ZynIndexWideString: return ZynHold(type);
        case ZynIndexBString: return HeldBuiltIn(ZynIndexString);
        default: return nullptr;
      }
    case ZynTypeSequence: return CompatibleSequence(static_cast<ZynSequence*>(type));
    case ZynTypeReference:
    case ZynTypePointer: {
      ZynType* target = ZbiMakeCompatibleType(type->Referenced());
      if (!target) return nullptr;
      auto* reference = new ZynReference(type->Name(), target, nullptr);
      reference->AddRef();
      // The local reference on the target ends once the new reference type has been built around
      // it.
      target->Release();
      return reference;
    }
    case ZynTypeStruct: return CompatibleStruct(static_cast<ZynStruct*>(type));
    default: return nullptr;
  }
}
