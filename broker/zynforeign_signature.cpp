/*
 * Turns executor code words into a libffi call description that can then serve many calls. Prepare
 * orders the arguments, chooses how each is passed, lets libffi complete the description and lays
 * out the scratch memory; where the signature allows, it also plans a direct call. Invoke takes
 * the direct route when one is planned, and otherwise builds the value array in a scratch buffer
 * and goes through ffi_call. Structure types given by the caller are only pointed at, so they must
 * outlive the signature.
 */
#include "broker/zynforeign_signature.h"

#include <algorithm>
#include <cstring>

#include "broker/zyncodeword.h"
#include "broker/zynforeign_buffer.h"
#include "foundation/zunativecallerror.h"

namespace {

// Rounds up to a multiple of 16: 20 gives 35 & ~15 = 32.
constexpr size_t RoundedTo16(size_t size) { return (size + 15) & ~static_cast<size_t>(15); }

ffi_type* UnsignedOfSize(uint32_t size) {
  switch (size) {
    case 8: return &ffi_type_uint64;
    case 4: return &ffi_type_uint32;
    case 2: return &ffi_type_uint16;
    default: return &ffi_type_uint8;
  }
}

// A small integer of a variadic call, as C's default promotions pass it.
int32_t PromotedInteger(uint32_t code, const void* slot) {
  if (slot == nullptr) return 0;
  switch (code) {
    case ZynCodeInt8: return *static_cast<const int8_t*>(slot);
    case ZynCodeUInt8: return *static_cast<const uint8_t*>(slot);
    case ZynCodeInt16: return *static_cast<const int16_t*>(slot);
    default: return *static_cast<const uint16_t*>(slot);
  }
}

bool IsSmallInteger(uint32_t code) { return code >= ZynCodeInt8 && code <= ZynCodeUInt16; }

using DirectLoad = ZynDirectCall::Load;

// How a value of a scalar libffi type goes into a direct call; none for a
// structure.
std::optional<DirectLoad> DirectValueLoad(const ffi_type* type) {
  // Scalar types are recognised by the address of libffi's own objects, so a structure description
  // matches none of them.
  if (type == &ffi_type_sint8) return DirectLoad::Int8;
  if (type == &ffi_type_uint8) return DirectLoad::UInt8;
  if (type == &ffi_type_sint16) return DirectLoad::Int16;
  if (type == &ffi_type_uint16) return DirectLoad::UInt16;
  if (type == &ffi_type_sint32) return DirectLoad::Int32;
  if (type == &ffi_type_uint32) return DirectLoad::UInt32;
  if (type == &ffi_type_pointer || type == &ffi_type_sint64 || type == &ffi_type_uint64)
    return DirectLoad::Word;
  if (type == &ffi_type_float) return DirectLoad::Float;
  if (type == &ffi_type_double) return DirectLoad::Double;
  return std::nullopt;
}

std::optional<DirectLoad> DirectArgumentLoad(ZynForeignPass pass, const ffi_type* type) {
  switch (pass) {
    case ZynForeignPass::Value: return DirectValueLoad(type);
    case ZynForeignPass::Address: return DirectLoad::SlotItself;
    case ZynForeignPass::Instance: return DirectLoad::Word;
    case ZynForeignPass::WidenedFloat: return DirectLoad::WidenedFloat;
    default: return std::nullopt;  // the promoted values of a variadic call, a hidden result
  }
}

std::optional<ZynDirectCall::Result> DirectResult(const ffi_type* type) {
  if (type == &ffi_type_void) return ZynDirectCall::Result::None;
  const std::optional<DirectLoad> load = DirectValueLoad(type);
  if (!load) return std::nullopt;
  return *load == DirectLoad::Float || *load == DirectLoad::Double
             ? ZynDirectCall::Result::Floating
             : ZynDirectCall::Result::Word;
}

}  // namespace

ffi_type* ZynFfiScalarType(uint32_t code) {
  switch (code) {
    case ZynCodeInt8: return &ffi_type_sint8;
    case ZynCodeUInt8: return &ffi_type_uint8;
    case ZynCodeInt16: return &ffi_type_sint16;
    case ZynCodeUInt16: return &ffi_type_uint16;
    case ZynCodeInt32: case ZynCodeLong32: return &ffi_type_sint32;
    case ZynCodeFloat: return &ffi_type_float;
    case ZynCodeDouble: case ZynCodeLongDouble: return &ffi_type_double;
    case ZynCodePointer: case ZynCodeFunctionPointer: case ZynCodeAddress: return &ffi_type_pointer;
    default: return &ffi_type_uint32;  // the 32-bit words and any other code: one 32-bit word
  }
}

std::unique_ptr<ZynForeignSignature> ZynForeignSignature::Prepare(
    const uint32_t* codes, uint32_t count, uint16_t callFlags, uint32_t returnCode,
    uint32_t fixedCount, ffi_type* const* blockTypes, ffi_type* resultBlockType) {
  if (callFlags == ZynCallGenericDispatcher) return nullptr;  // called directly, never through libffi
  std::unique_ptr<ZynForeignSignature> signature(new ZynForeignSignature);
  ZynForeignSignature& s = *signature;
  s.slotCount_ = count;
  s.returnCode_ = returnCode;
  s.codes_.assign(codes, codes + count);
  // A fixed count equal to the number of slots makes an ordinary call.
  const bool variadic = fixedCount < count;
  const bool hidden = ZynHasHiddenResult(returnCode, callFlags);

  uint32_t slot = 0;
  // The instance comes before the hidden result pointer. With three slots and both present, libffi
  // sees slot 0, the result pointer, slot 1 and slot 2.
  if ((callFlags & ZynCallInstanceFirst) != 0 && count > 0)
    s.AddArgument(ZynForeignPass::Instance, slot++, &ffi_type_pointer);
  if (hidden) {
    s.hiddenIndex_ = static_cast<int32_t>(s.passes_.size());
    // The hidden pointer has no slot of its own. It gets the index count, one past the last slot,
    // which Invoke checks before it reads the slots.
    s.AddArgument(ZynForeignPass::HiddenResult, count, &ffi_type_pointer);
  }
  // Counts libffi arguments rather than slots: with one fixed slot, no leading instance and a
  // hidden result, it ends at 2.
  uint32_t fixedArguments = static_cast<uint32_t>(s.passes_.size());
  for (; slot < count; ++slot) {
    const uint32_t code = codes[slot];
    const bool promoted = variadic && slot >= fixedCount;
    if (code == ZynCodeAddress) {
      s.AddArgument(ZynForeignPass::Address, slot, &ffi_type_pointer);
    } else if (code == ZynCodeFloat && (promoted || (callFlags & ZynCallWidenFloat) != 0)) {
      s.AddArgument(ZynForeignPass::WidenedFloat, slot, &ffi_type_double);
    } else if (promoted && IsSmallInteger(code)) {
      s.AddArgument(ZynForeignPass::PromotedInt, slot, &ffi_type_sint32);
    } else {
      ffi_type* type = s.TypeOf(code, blockTypes != nullptr ? blockTypes[slot] : nullptr);
      if (type == nullptr) return nullptr;
      s.AddArgument(ZynForeignPass::Value, slot, type);
    }
    if (!promoted) fixedArguments = static_cast<uint32_t>(s.passes_.size());
  }

  ffi_type* result = &ffi_type_void;
  // With a hidden result the native writes through the pointer it was passed, so libffi is told
  // that nothing is returned.
  if (!hidden && returnCode != ZynCodeVoid) result = s.TypeOf(returnCode, resultBlockType);
  if (result == nullptr) return nullptr;
  const uint32_t total = static_cast<uint32_t>(s.types_.size());
  const ffi_status status =
      variadic ? ffi_prep_cif_var(&s.cif_, FFI_DEFAULT_ABI, fixedArguments, total, result,
                                  s.types_.data())
               : ffi_prep_cif(&s.cif_, FFI_DEFAULT_ABI, total, result, s.types_.data());
  if (status != FFI_OK) return nullptr;
  // Must follow the preparation above, in which libffi works out the size of a structure. A given
  // description whose size differs from its code word's would make the call pass the wrong number
  // of bytes.
  for (size_t i = 0; i < s.givenTypes_.size(); ++i)
    if (s.givenTypes_[i]->size != s.givenSizes_[i]) return nullptr;
  // Needs the result type's size, which is settled only once the description is prepared.
  s.PlanScratch();
  if (!variadic) s.PlanDirect();
  return signature;
}

void ZynForeignSignature::AddArgument(ZynForeignPass pass, uint32_t slot, ffi_type* type) {
  passes_.push_back(pass);
  slotOf_.push_back(slot);
  types_.push_back(type);
}

ffi_type* ZynForeignSignature::TypeOf(uint32_t code, ffi_type* given) {
  if (ZynIsBlockCodeWord(code)) {
    if (given == nullptr) return BlockType(code);
    // The size the code word asks for is noted beside the type, for Prepare to compare once libffi
    // has computed its own.
    givenTypes_.push_back(given);
    givenSizes_.push_back(ZynCodeWordSize(code));
    return given;
  }
  return ZynFfiScalarType(code);
}

// A structure without a member description: the widest unsigned integers
// that its alignment (at most 8) and its size allow, so that the C ABI
// classes it as integer words.
ffi_type* ZynForeignSignature::BlockType(uint32_t code) {
  const uint32_t size = ZynCodeWordSize(code);
  if (size == 0) return nullptr;
  // Starts from the alignment and halves until the size divides evenly: 12 bytes aligned to 8 give
  // 8, then 4, hence three 32-bit words.
  uint32_t element = std::min<uint32_t>(ZynCodeWordAlignment(code), 8);
  while (element > 1 && size % element != 0) element /= 2;
  auto owned = std::make_unique<OwnedBlockType>();
  owned->elements.assign(size / element, UnsignedOfSize(element));
  owned->elements.push_back(nullptr);
  owned->type.type = FFI_TYPE_STRUCT;
  owned->type.elements = owned->elements.data();
  ownedTypes_.push_back(std::move(owned));
  return &ownedTypes_.back()->type;
}

// Lays out one block: the value pointers, an 8-byte holder per argument, the result, then zeros.
// With three arguments, 8-byte pointers and an 8-byte result, the holders start at 32, the result
// at 64 and the zeros at 80.
void ZynForeignSignature::PlanScratch() {
  const size_t count = passes_.size();
  holdersOffset_ = RoundedTo16(count * sizeof(void*));
  resultOffset_ = RoundedTo16(holdersOffset_ + count * 8);
  // libffi may widen a small integer result to a full ffi_arg, so the room is never less than
  // that.
  size_t resultBytes = std::max<size_t>(cif_.rtype->size, sizeof(ffi_arg));
  // When the caller gives no storage, Invoke points the native at this area, which must then hold
  // the whole structure.
  if (hiddenIndex_ >= 0) resultBytes = std::max<size_t>(resultBytes, ZynCodeWordSize(returnCode_));
  zerosOffset_ = RoundedTo16(resultOffset_ + resultBytes);
  // One zero area as large as the largest value serves all null slots, since it is only a source
  // to read from.
  size_t zeroBytes = 0;
  for (size_t k = 0; k < count; ++k)
    if (passes_[k] == ZynForeignPass::Value) zeroBytes = std::max(zeroBytes, types_[k]->size);
  scratchSize_ = zerosOffset_ + zeroBytes;
}

void ZynForeignSignature::PlanDirect() {
  const std::optional<ZynDirectCall::Result> result = DirectResult(cif_.rtype);
  if (!result) return;
  // Built in a local and moved in only once all arguments fit, so direct_ never holds a partial
  // plan.
  ZynDirectCall direct;
  direct.SetResult(*result);
  for (size_t k = 0; k < passes_.size(); ++k) {
    const std::optional<DirectLoad> load = DirectArgumentLoad(passes_[k], types_[k]);
    if (!load || !direct.Add(*load, slotOf_[k])) return;
  }
  direct_ = std::move(direct);
}

bool ZynForeignSignature::ResultIsSmallInteger() const {
  switch (cif_.rtype->type) {
    case FFI_TYPE_SINT8: case FFI_TYPE_UINT8: case FFI_TYPE_SINT16: case FFI_TYPE_UINT16:
    case FFI_TYPE_SINT32: case FFI_TYPE_UINT32:
      return true;
    default:
      return false;
  }
}

int32_t ZynForeignSignature::Invoke(void* entry, void* const* slots, void* returnStorage) const {
  // A hidden result is not copied, because the native has already written it to its storage.
  const bool answers = returnStorage != nullptr && hiddenIndex_ < 0 && returnCode_ != ZynCodeVoid;
  if (direct_) {
    // The answer is dropped on purpose: a number left from before must not be taken for an error
    // of this call.
    ZuTakeNativeCallError();
    direct_->Call(entry, slots, answers ? returnStorage : nullptr, cif_.rtype->size);
    return ZuTakeNativeCallError();
  }
  // The buffer belongs to this call; the signature itself is not changed by invoking it.
  ZynTemporaryBuffer scratch(scratchSize_);
  unsigned char* base = scratch.Data();
  void** values = reinterpret_cast<void**>(base);
  unsigned char* result = base + resultOffset_;
  unsigned char* zeros = base + zerosOffset_;
  for (size_t k = 0; k < passes_.size(); ++k) {
    unsigned char* holder = base + holdersOffset_ + k * 8;
    void* slot = slotOf_[k] < slotCount_ ? slots[slotOf_[k]] : nullptr;
    values[k] = holder;
    switch (passes_[k]) {
      case ZynForeignPass::Value:
        // A value is read straight from its slot without a copy. libffi reads through the pointer,
        // so a null slot is replaced by the zeros.
        values[k] = slot != nullptr ? slot : zeros;
        break;
      case ZynForeignPass::Address:
        std::memcpy(holder, &slot, sizeof slot);
        break;
      case ZynForeignPass::Instance: {
        // The slot points at the instance pointer, so one level is read here and the pointer
        // itself is passed.
        void* instance = slot != nullptr ? *static_cast<void**>(slot) : nullptr;
        std::memcpy(holder, &instance, sizeof instance);
        break;
      }
      case ZynForeignPass::WidenedFloat: {
        const double widened = slot != nullptr ? *static_cast<const float*>(slot) : 0.0;
        std::memcpy(holder, &widened, sizeof widened);
        break;
      }
      case ZynForeignPass::PromotedInt: {
        const int32_t promoted = PromotedInteger(codes_[slotOf_[k]], slot);
        std::memcpy(holder, &promoted, sizeof promoted);
        break;
      }
      case ZynForeignPass::HiddenResult: {
        void* storage = returnStorage != nullptr ? returnStorage : result;
        std::memcpy(holder, &storage, sizeof storage);
        break;
      }
    }
  }
  ZuTakeNativeCallError();
  // The cast is needed because ffi_call takes a non-const description.
  ffi_call(const_cast<ffi_cif*>(&cif_), reinterpret_cast<void (*)()>(entry), result, values);
  const int32_t error = ZuTakeNativeCallError();
  if (answers) std::memcpy(returnStorage, result, cif_.rtype->size);
  return error;
}
