/*
 * Prepares a signature for one foreign call, invokes it and drops it, answering kInternalError
 * without a call when no signature can be prepared.
 */
#include "broker/zynforeign.h"

#include "foundation/bimessagenumbers.h"

int32_t ZynInvokeForeign(void* entry, const uint32_t* codes, void* const* slots, uint32_t count,
                         uint16_t callFlags, uint32_t returnCode, void* returnStorage,
                         uint32_t fixedCount) {
  const auto signature =
      ZynForeignSignature::Prepare(codes, count, callFlags, returnCode, fixedCount);
  if (!signature) return kInternalError;
  return signature->Invoke(entry, slots, returnStorage);
}
