#pragma once

#include "interpreter/bithread.h"
#include "symbols/bisym_scope.h"

// Stores the running frame and declaration context in the state at a call
// out of the loop, and puts the running state, its frame and the module
// scope back as they were stored when it goes, whatever BASIC code the
// callee ran meanwhile (or whatever error left it).
class CallContext {
public:
  explicit CallContext(ThreadState* state) : state_(state) {
    state->frame = CurrentFrame();
    state->module = SymbolScopeState().declarationContext;
  }
  ~CallContext() {
    SetCurrentThreadState(state_);
    SetCurrentFrame(state_->frame);
    MakeModuleCurrent(state_->module);
  }
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

private:
  ThreadState* state_;
};
