/*
 * Turns a broker structure type into a libffi structure description, or answers none when the
 * layouts do not match. Describe walks the members, and AppendMember adds the libffi elements of
 * each, calling itself for arrays and Describe for nested structures. The offsets are worked out
 * again by C's rules and compared with the broker's. Finished blocks go into blocks_, which owns
 * what the answers point at.
 */
#include "broker/zynforeign_blocktype.h"

#include "broker/zynarray.h"
#include "broker/zynforeign_signature.h"
#include "broker/zynstruct.h"
#include "foundation/zuclass.h"

namespace {

bool IsPlainValue(uint32_t code) { return code >= ZynCodeInt8 && code <= ZynCodeFunctionPointer; }

// The alignment must not be 0. For 5 and 4 the result is (5 + 3) / 4 * 4 = 8.
size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

ZynArray* FixedArray(ZynType* type) {
  return type->GetClassDescriptor()->DerivesFrom(ZynArray::ClassDescriptor())
             ? static_cast<ZynArray*>(type)
             : nullptr;
}

}  // namespace

bool ZynForeignBlockTypes::AppendMember(ZynType* type, std::vector<ffi_type*>& elements,
                                        size_t* size, size_t* alignment) {
  ZynType* resolved = ZynStripAliases(type);
  if (!resolved) return false;
  if (ZynArray* array = FixedArray(resolved)) {
    // C lays an array out as its elements one after the other, and the ABI
    // classes it as it classes them: libffi is given the element that many
    // times.
    std::vector<ffi_type*> element;
    size_t elementSize = 0;
    if (!array->Element() || !AppendMember(array->Element(), element, &elementSize, alignment) ||
        elementSize == 0 || array->Size() <= 0 ||
        static_cast<size_t>(array->Size()) % elementSize != 0)
      return false;
    // An array of 12 bytes with 4-byte elements adds its element 12 / 4 = 3 times.
    for (size_t k = static_cast<size_t>(array->Size()) / elementSize; k > 0; --k)
      elements.insert(elements.end(), element.begin(), element.end());
    *size = static_cast<size_t>(array->Size());
    return true;
  }
  const uint32_t code = resolved->CodeWord();
  ffi_type* element = nullptr;
  if (ZynIsBlockCodeWord(code)) element = Describe(resolved);
  else if (IsPlainValue(code) && static_cast<uint32_t>(resolved->Size()) == ZynCodeWordSize(code))
    element = ZynFfiScalarType(code);
  if (!element) return false;
  elements.push_back(element);
  *size = ZynCodeWordSize(code);
  *alignment = ZynCodeWordAlignment(code);
  return true;
}

ffi_type* ZynForeignBlockTypes::Describe(ZynType* type) {
  ZynType* resolved = ZynStripAliases(type);
  if (!resolved || resolved->Code() != ZynTypeStruct || !ZynIsBlockCodeWord(resolved->CodeWord()))
    return nullptr;
  auto* structure = static_cast<ZynStruct*>(resolved);
  if (structure->MemberCount() == 0) return nullptr;
  auto block = std::make_unique<Block>();
  size_t offset = 0;
  size_t alignment = 1;
  for (int32_t i = 0; i < structure->MemberCount(); ++i) {
    const ZynStructMember* member = structure->Member(i);
    size_t memberSize = 0;
    size_t memberAlignment = 1;
    if (!AppendMember(member->type, block->elements, &memberSize, &memberAlignment)) return nullptr;
    // libffi lays members out as C does: the broker's offsets must agree.
    offset = RoundUp(offset, memberAlignment);
    if (static_cast<size_t>(member->offset) != offset) return nullptr;
    offset += memberSize;
    if (memberAlignment > alignment) alignment = memberAlignment;
  }
  // Trailing padding counts: an 8-byte member and a 4-byte one end at 12, which rounds up to 16.
  if (RoundUp(offset, alignment) != ZynCodeWordSize(resolved->CodeWord()) ||
      alignment != ZynCodeWordAlignment(resolved->CodeWord()))
    return nullptr;
  // libffi stops at the null element. The data pointer is taken only afterwards, since push_back
  // may move the array.
  block->elements.push_back(nullptr);
  block->type.type = FFI_TYPE_STRUCT;
  block->type.elements = block->elements.data();
  // Blocks are held by pointer, so descriptions given out earlier stay in place when the vector
  // grows.
  blocks_.push_back(std::move(block));
  return &blocks_.back()->type;
}
