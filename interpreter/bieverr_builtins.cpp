#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bithread.h"
#include "symbols/builtin_slots.h"

// Err, the assignment to Err, and Erl: the error the current frame handles
// and the line it was reported at.

namespace {
}  // namespace

int16_t ZbiBuiltIn_Err() {
  const CallFrame* frame = CurrentFrame();
  return frame ? static_cast<int16_t>(frame->err) : 0;
}

// Sets the number only: nothing is raised.
void ZbiBuiltIn_ErrStmt(int32_t number) {
  if (number < 0) RaiseError(kInvalidArgument);
  if (CallFrame* frame = CurrentFrame()) frame->err = number;
}

int32_t ZbiBuiltIn_Erl() {
  const CallFrame* frame = CurrentFrame();
  return frame ? frame->erl : 0;
}
