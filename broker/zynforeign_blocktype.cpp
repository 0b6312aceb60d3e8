#include "broker/zynforeign_blocktype.h"

#include "broker/zynforeign_signature.h"
#include "broker/zynstruct.h"

namespace {

bool IsPlainValue(uint32_t code) { return code >= ZynCodeInt8 && code <= ZynCodeFunctionPointer; }

size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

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
    ZynType* memberType = ZynStripAliases(member->type);
    if (!memberType) return nullptr;
    const uint32_t code = memberType->CodeWord();
    ffi_type* element = nullptr;
    if (ZynIsBlockCodeWord(code)) element = Describe(memberType);
    else if (IsPlainValue(code) && static_cast<uint32_t>(memberType->Size()) == ZynCodeWordSize(code))
      element = ZynFfiScalarType(code);
    if (!element) return nullptr;
    // libffi lays members out as C does: the broker's offsets must agree.
    const size_t memberAlignment = ZynCodeWordAlignment(code);
    offset = RoundUp(offset, memberAlignment);
    if (static_cast<size_t>(member->offset) != offset) return nullptr;
    offset += ZynCodeWordSize(code);
    if (memberAlignment > alignment) alignment = memberAlignment;
    block->elements.push_back(element);
  }
  if (RoundUp(offset, alignment) != ZynCodeWordSize(resolved->CodeWord()) ||
      alignment != ZynCodeWordAlignment(resolved->CodeWord()))
    return nullptr;
  block->elements.push_back(nullptr);
  block->type.type = FFI_TYPE_STRUCT;
  block->type.elements = block->elements.data();
  blocks_.push_back(std::move(block));
  return &blocks_.back()->type;
}
