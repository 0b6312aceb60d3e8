/*
 * Hands out, one per call, the object-holding locals of the running call chain, as each
 * procedure's clean-up table lists them. The position is kept in a heap cursor that the caller
 * carries from call to call. It points into live frames, so these must stay in place until the
 * walk has returned NULL.
 */
#include "interpreter/biobjectlocals.h"

#include "foundation/zualloc.h"
#include "interpreter/bithread.h"
#include "symbols/biobjectref.h"
#include "symbols/biproccleanup.h"
#include "symbols/bitypes.h"
#include "values/bivariant.h"

namespace {

struct ObjectLocalCursor {
  CallFrame* frame;
  int32_t index;  // next entry of the frame's local clean-up table
};

bool HasInstance(const ObjectRef* object) { return object && object->handle; }

bool HoldsObject(const BiSymbol* local, void* address) {
  switch (local->typeCode) {
    case kTypeArray:
      return HeldByDescriptor(local) && static_cast<ArrayDescriptor*>(address)->data;
    case kTypeVariant: {
      auto* variant = static_cast<VARIANT*>(address);
      // The tag is tested before byref is read, because other kinds of Variant keep plain values
      // in the same bytes.
      return variant->vt == VT_OBJECTREF && HasInstance(static_cast<ObjectRef*>(variant->byref));
    }
    case kTypeUserType:
      return true;
    default:
      // Any other type code is read as a slot holding an ObjectRef address, so the table must list
      // no plain numbers here.
      return HasInstance(*static_cast<ObjectRef**>(address));
  }
}

const LocalCleanupTable* CleanupTableOf(const CallFrame* frame) {
  CodeBlock* code = ProcedureCode(frame->procedure);
  return code ? static_cast<const LocalCleanupTable*>(code->localCleanupTable) : nullptr;
}

}  // namespace

void* NextObjectLocal(void** cursor, BiSymbol** local) {
  auto* walk = static_cast<ObjectLocalCursor*>(*cursor);
  if (!walk) {
    walk = static_cast<ObjectLocalCursor*>(ZuCalloc(1, sizeof(ObjectLocalCursor)));
    if (!walk) return nullptr;
    walk->frame = CurrentFrame();
    *cursor = walk;
  }
  for (; walk->frame; walk->frame = walk->frame->caller, walk->index = 0) {
    const LocalCleanupTable* table = CleanupTableOf(walk->frame);
    if (!table || !walk->frame->locals) continue;
    while (walk->index < table->count) {
      // The index moves on before the test, so the next call resumes behind the local returned:
      // after entry 2 it stands at 3.
      BiSymbol* symbol = table->locals[walk->index++];
      void* address = walk->frame->locals + symbol->kindWords.variable.offset;
      if (HoldsObject(symbol, address)) {
        *local = symbol;
        return address;
      }
    }
  }
  // Also reached in the first call when no frame is running; the cursor just made is then freed at
  // once.
  ZuFree(walk);
  *cursor = nullptr;
  return nullptr;
}
