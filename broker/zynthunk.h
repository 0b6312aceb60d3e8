#pragma once
#include <cstdint>
#include <memory>

#include "broker/zynforeign_signature.h"

// The arguments of one call of a callback thunk, read in order by the
// thunk's handler. The instance of an instance-first signature is the
// first argument; a hidden result pointer is skipped (ResultSlot gives it).
class ZynArgCursor {
public:
  ZynArgCursor(const ZynForeignSignature& signature, void** arguments, void* result)
      : signature_(signature), arguments_(arguments), result_(result) {}

  // The address of the next argument's value; for ZynCodeAddress the
  // address the argument holds. None when every argument is taken.
  void* Next(uint32_t code);
  // Next for each of `count` code words, into `addresses`.
  void NextMany(const uint32_t* codes, void** addresses, uint32_t count);
  // Back to the first argument.
  void Reset() { position_ = 0; }
  // Where the handler stores the result of the code word: the storage that
  // a hidden result pointer names, else the thunk's own result.
  void* ResultSlot(uint32_t code) const;

private:
  const ZynForeignSignature& signature_;
  void** arguments_;
  void* result_;
  uint32_t position_ = 0;
};

// A thunk's handler: called with the thunk's user word and a cursor over
// the arguments of the native call it answers. A run-time error it raises
// stops at the thunk and is kept in the per-call native error slot.
using ZynThunkHandler = void (*)(void* user, ZynArgCursor& cursor);

// The facility's users (the broker takes one for its life); at its last
// user the facility frees every thunk it still holds.
void ZynThunkFacilityAcquire();
void ZynThunkFacilityRelease();

// A native function of the signature whose calls go to the handler with
// the user word, owned by the facility until ZynFreeThunk. None while the
// facility has no user, or when the signature cannot take a closure.
void* ZynMakeThunk(std::unique_ptr<ZynForeignSignature> signature, ZynThunkHandler handler,
                   void* user);
// Frees a thunk that ZynMakeThunk gave; anything else is left alone.
void ZynFreeThunk(void* thunk);
