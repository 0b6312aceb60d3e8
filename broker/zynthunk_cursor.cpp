/*
 * Steps through a native call's arguments for a thunk handler, passing over the hidden result
 * pointer.
 */
#include "broker/zyncodeword.h"
#include "broker/zynthunk.h"

void* ZynArgCursor::Next(uint32_t code) {
  // With the hidden pointer at index 0 of 3 arguments, successive calls reach arguments 1 and 2,
  // then answer null.
  if (static_cast<int32_t>(position_) == signature_.HiddenResultIndex()) ++position_;
  if (position_ >= signature_.ArgumentCount()) return nullptr;
  void* address = arguments_[position_++];
  return code == ZynCodeAddress ? *static_cast<void**>(address) : address;
}

void ZynArgCursor::NextMany(const uint32_t* codes, void** addresses, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) addresses[i] = Next(codes[i]);
}

void* ZynArgCursor::ResultSlot(uint32_t code) const {
  const int32_t hidden = signature_.HiddenResultIndex();
  if (ZynIsBlockCodeWord(code) && hidden >= 0) return *static_cast<void**>(arguments_[hidden]);
  return result_;
}
