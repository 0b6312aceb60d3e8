// Running a call plan: the argument slots are filled and prepared, the
// implementation is called through the foreign-call executor, and the
// post-actions run with the success or the failure bytes.
#include "broker/zynexecuteplan.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "broker/zynargument.h"
#include "broker/zynobjectbinding.h"
#include "broker/zyncallplan.h"
#include "broker/zynclass.h"
#include "broker/zynexception.h"
#include "broker/zynforeign.h"
#include "broker/zynfunction.h"
#include "broker/zyntype.h"
#include "foundation/zulog.h"

namespace {

// The aligned operator new in Take and the delete in the destructor must both use this value.
constexpr std::align_val_t kBufferAlignment{16};

// The temporary buffers of one call: 8-byte multiples, 16-byte aligned,
// zero-filled, freed with the call.
class CallBuffers {
public:
  CallBuffers() = default;
  CallBuffers(const CallBuffers&) = delete;
  CallBuffers& operator=(const CallBuffers&) = delete;
  ~CallBuffers() {
    for (void* block : blocks_) ::operator delete(block, kBufferAlignment);
  }
  void* Take(ZynType* type) {
    const int32_t typeSize = type ? type->Size() : 0;
    // Rounds the size up to a multiple of 8: a 12-byte type takes (12 + 7) & ~7 = 16 bytes. A
    // missing type, or one with no positive size, still gets 8 bytes.
    const size_t size = typeSize > 0 ? (static_cast<size_t>(typeSize) + 7) & ~size_t{7} : 8;
    void* block = ::operator new(size, kBufferAlignment);
    std::memset(block, 0, size);
    blocks_.push_back(block);
    return block;
  }

private:
  std::vector<void*> blocks_;
};

// The argument slots of one call, none yet: inside the run for the usual
// few.
class CallSlots {
public:
  // Up to 16 slots live in the object; a count of 17 goes to the heap, where the trailing
  // parentheses null the array. data_ is set from heap_, so heap_ must stay declared before it.
  explicit CallSlots(size_t count)
      : heap_(count > kInline ? new void*[count]() : nullptr), data_(heap_ ? heap_.get() : inline_) {
    if (!heap_) std::fill_n(inline_, count, nullptr);
  }
  // A copy's data_ could still point at the inline array of the object it was copied from.
  CallSlots(const CallSlots&) = delete;
  CallSlots& operator=(const CallSlots&) = delete;
  void** data() { return data_; }
  void*& operator[](size_t i) { return data_[i]; }

private:
  static constexpr size_t kInline = 16;
  void* inline_[kInline];
  std::unique_ptr<void*[]> heap_;
  void** data_;
};

// One execution of a plan. The steps of Run share the slots, the buffers, the self pointer and the
// first exception. The object must last through the call, since slots may point at self_ or into
// buffers_.
class PlanRun {
public:
  // When the plan's slots are its sources, prepared_ gets no slots and slots_ is the caller's own
  // array, so nothing is copied. Otherwise slots_ points into prepared_, which must therefore be
  // declared before it.
  PlanRun(ZynCallPlan& plan, void* const* values, void* returnSlot, uint32_t flags)
      : plan_(plan), values_(values), returnSlot_(returnSlot), flags_(flags),
        sourceCount_(plan.SourceCount()), prepared_(plan.slotsAreSources ? 0 : plan.targetCount),
        slots_(plan.slotsAreSources ? values : prepared_.data()) {}

  ZynException* Run(const ZynObjectBinding* binding);

private:
  bool Resolve(const ZynObjectBinding* binding);
  void* SourceValue(uint8_t source) const {
    if (source == ZynSourceReturnSlot) return returnSlot_;
    // A computed argument's step names a target, not a source: no value.
    return source < sourceCount_ ? values_[source] : nullptr;
  }
  // Fills and prepares each slot; the count of steps prepared, all of
  // them when no conversion failed.
  int32_t Prepare();
  bool Compute();
  void* ReturnStorage();
  void Call(void* returnStorage);
  void PostAction(const ZynCallStep& step, uint8_t after, ZynType* target, void* targetValue);
  void RunPostActions(int32_t end, bool succeeded, bool called, void* returnStorage);
  // The first exception wins: a later failure does not replace it.
  void Raise(uint16_t code, int32_t argument) {
    if (!exception_) exception_ = ZynException::Create(code, argument, 0, 0);
  }

  ZynCallPlan& plan_;
  void* const* values_;
  void* returnSlot_;
  uint32_t flags_;
  int32_t sourceCount_;
  CallSlots prepared_;
  void* const* slots_;  // the prepared slots, or the caller's values themselves
  CallBuffers buffers_;
  void* entry_ = nullptr;
  uint16_t callFlags_ = 0;
  // A ZynSlotSelf slot holds the address of this field, so the executor finds the instance pointer
  // by reading through the slot.
  void* self_ = nullptr;
  ZynException* exception_ = nullptr;
};

// Settles the entry point, the call flags and the self pointer, from the plan when it holds an
// entry, otherwise from the function. On false no slot has been filled yet, so Run skips the
// post-actions altogether.
bool PlanRun::Resolve(const ZynObjectBinding* binding) {
  ZynFunction* function = plan_.function;
  entry_ = plan_.entry;
  callFlags_ = plan_.callFlags;
  const bool hasSelf = plan_.selfIndex != ZynNoIndex;
  if (hasSelf && (!binding || !binding->Instance())) {
    const std::string named = binding ? ZynDisplayName(binding->Class())
                                      : ZynFunctionDisplayName(function);
    ZuLog(ZU_LOG_ERROR, "%s: No object for method call", named.c_str());
    Raise(ZynExceptionInvalidObject, -1);
    return false;
  }
  if (entry_) {
    // The offset is in bytes: an instance at 0x1000 with an offset of 16 gives a self pointer of
    // 0x1010.
    if (hasSelf) self_ = static_cast<char*>(binding->Instance()) + plan_.selfOffset;
    return true;
  }
  // This gets the addresses of self_ and callFlags_, so both may differ afterwards from what the
  // plan holds; Call compares the flags for that reason.
  entry_ = function->GetImplementation(binding ? binding->Class() : nullptr,
                                       binding ? binding->Instance() : nullptr, &self_, &callFlags_);
  if (entry_) return true;
  ZuLog(ZU_LOG_ERROR, "%s does not have an implementation",
        ZynFunctionDisplayName(function).c_str());
  Raise(ZynExceptionNoMethod, -1);
  return false;
}

int32_t PlanRun::Prepare() {
  if (plan_.slotsAreSources) return plan_.targetCount;
  // Here each argument is a caller value passed on as it is, so the action bits are not looked at.
  // Compute returns early for the same plans.
  if (plan_.onlyCallerValues) {
    for (int32_t j = 0; j < plan_.targetCount; ++j) prepared_[j] = SourceValue(plan_.steps[j].source);
    return plan_.targetCount;
  }
  for (int32_t j = 0; j < plan_.targetCount; ++j) {
    const ZynCallStep& step = plan_.steps[j];
    ZynType* target = plan_.stepTypes[j];
    void*& slot = prepared_[j];
    // The low three bits of the action say where the slot comes from, the upper five how it is
    // prepared: 0x0A splits into 0x02 and 0x08.
    switch (step.action & 0x07) {
      case ZynSlotStaticValue:
        slot = static_cast<ZynArgument*>(plan_.targets.At(j))->StaticValue().Value();
        break;
      case ZynSlotBuffer: slot = buffers_.Take(target); break;
      case ZynSlotCallerValue: slot = SourceValue(step.source); break;
      case ZynSlotSelf: slot = &self_; break;
      default: slot = nullptr; break;
    }
    const uint8_t preparation = step.action & 0xF8;
    // Without a slot there is nowhere to write, and without a type no way to prepare it; the slot
    // is passed on as it stands, null included.
    if (!slot || !target) continue;
    if (preparation == ZynPrepareZero && target->Size() > 0) {
      std::memset(slot, 0, static_cast<size_t>(target->Size()));
    } else if (preparation == ZynPrepareConvert || preparation == ZynPrepareConvertOwned) {
      ZynType* source = plan_.SourceType(step.source);
      // A source without a type counts as incompatible and takes the same failure path as a
      // conversion that was refused.
      const int32_t kind = source ? target->ConvertFrom(source, SourceValue(step.source), slot, 0,
                                                        flags_, 0)
                                  : ZynConvertIncompatible;
      if (kind != 0) {
        ZynReportConversionFailure(kind, source, step.source, target, j, 1);
        Raise(static_cast<uint16_t>(ZynExceptionConversion + kind), step.source);
        // The failing slot is left out of the count: a failure at j = 2 answers 2, so at most the
        // steps 0 and 1 get post-actions.
        return j;
      }
    } else if (preparation == ZynPrepareInit) {
      target->InitValue(slot);
    } else if (preparation == ZynPrepareFree) {
      target->FreeValue(slot, 0);
    }
  }
  return plan_.targetCount;
}

// Runs after Prepare as a pass of its own, so that a computed argument can refer to one that
// stands later in the list and still find its slot filled.
bool PlanRun::Compute() {
  if (plan_.onlyCallerValues) return true;
  for (int32_t j = 0; j < plan_.targetCount; ++j) {
    const ZynCallStep& step = plan_.steps[j];
    const uint8_t preparation = step.action & 0xF8;
    if (preparation != ZynPrepareComputed && preparation != ZynPrepareComputedReferring) continue;
    auto* argument = static_cast<ZynArgument*>(plan_.targets.At(j));
    ZynType* referredType = nullptr;
    void* referredValue = nullptr;
    // The referred argument counts as given when the caller supplied a
    // source for it.
    if (preparation == ZynPrepareComputedReferring && step.source < plan_.targetCount &&
        plan_.steps[step.source].source < sourceCount_) {
      referredType = plan_.stepTypes[step.source];
      referredValue = slots_[step.source];
    }
    if (slots_[j] && argument->ComputeValue(referredType, referredValue, slots_[j]) != 0) {
      ZuLog(ZU_LOG_ERROR, "%s(%s): Could not compute argument value",
            ZynFunctionDisplayName(plan_.function).c_str(), ZynArgumentDesignation(j).c_str());
      // The exception names the target index j here, while a failed conversion in Prepare names
      // the source index.
      Raise(ZynExceptionInvalidParameter, j);
      return false;
    }
  }
  return true;
}

// A buffer holds a result that the return step's post-action can convert back; a caller value lets
// the implementation write straight into the caller's memory. With any other action there is no
// storage.
void* PlanRun::ReturnStorage() {
  switch (plan_.returnStep.action & 0x07) {
    case ZynSlotBuffer: return buffers_.Take(plan_.returnType);
    case ZynSlotCallerValue: return SourceValue(plan_.returnStep.source);
    default: return nullptr;
  }
}

// Takes one of three routes: the generic dispatcher, the function's own Invoke, or the foreign
// executor. Only the last goes on to AfterCall.
void PlanRun::Call(void* returnStorage) {
  ZynFunction* function = plan_.function;
  const uint32_t count = plan_.targetCount;
  if (callFlags_ == ZynCallGenericDispatcher) {
    exception_ = ZynInvokeGenericDispatcher(entry_, function, &plan_.extraSourceTypes,
                                            slots_, returnStorage);
    return;
  }
  if (function->Flags() & ZynFunctionInvokesItself) {
    exception_ = function->Invoke(entry_, plan_.codes.data(), slots_, count, callFlags_,
                                  plan_.returnCode, returnStorage);
    return;
  }
  // The plan's own signature, unless the implementation resolved for this
  // call takes other call flags than the plan was prepared for.
  ZynForeignBlockTypes blocks;
  std::unique_ptr<ZynForeignSignature> prepared;
  ZynForeignSignature* signature = plan_.signature.get();
  if (callFlags_ != plan_.callFlags) {
    prepared = plan_.PrepareSignature(callFlags_, blocks);
    signature = prepared.get();
  }
  // Without a signature the code words are prepared for this call alone, and a failure to do so
  // comes back as an error number too.
  const int32_t error = signature ? signature->Invoke(entry_, slots_, returnStorage)
                                  : ZynInvokeForeign(entry_, plan_.codes.data(), slots_,
                                                     count, callFlags_, plan_.returnCode,
                                                     returnStorage);
  // There is no return here: AfterCall still runs after a native error.
  if (error != 0) {
    exception_ = ZynException::Create(ZynExceptionNativeError, -1, 0, 0);
    if (exception_) exception_->SetSystemCode(static_cast<uint32_t>(error));
  }
  if (function->Flags() & ZynFunctionNoAfterCall) return;
  ZynException* after = function->AfterCall(slots_, count, returnStorage);
  // Only one exception can be handed back, so an earlier native error is kept and the one from
  // AfterCall is deleted; deleting a null pointer does nothing.
  if (!exception_) exception_ = after;
  else delete after;
}

// Decodes one byte: bits 0 and 1 write back to the source or zero it, bits 4 and 5 free the source
// value, bits 6 and 7 the target value. For 0x51 the three fields are each 1: convert back, free
// the source, free the target.
void PlanRun::PostAction(const ZynCallStep& step, uint8_t after, ZynType* target,
                         void* targetValue) {
  if (after == 0) return;
  ZynType* source = plan_.SourceType(step.source);
  void* sourceValue = SourceValue(step.source);
  const uint8_t back = after & 0x03;
  if (source && sourceValue) {
    if ((back == 1 || back == 2) && target && targetValue) {
      // The reverse of Prepare: the target's value is converted into the source's type and memory.
      const int32_t kind = source->ConvertFrom(target, targetValue, sourceValue, back == 2 ? 1 : 0,
                                               flags_, 0);
      // A failed write-back raises an exception only if there is none yet, and the freeing below
      // goes on regardless.
      if (kind != 0 && !exception_) {
        ZynReportConversionFailure(kind, source, step.source, target, -1, 0);
        Raise(static_cast<uint16_t>(ZynExceptionConversion + kind), step.source);
      }
    } else if (back == 3 && source->Size() > 0) {
      std::memset(sourceValue, 0, static_cast<size_t>(source->Size()));
    }
    const uint8_t freeSource = (after >> 4) & 0x03;
    if (freeSource == 1 || freeSource == 2) source->FreeValue(sourceValue, 0);
  }
  // The target is freed last, because the write-back above reads it. This stands outside the
  // source check, so a buffer without a source value is still released.
  const uint8_t freeTarget = (after >> 6) & 0x03;
  if ((freeTarget == 1 || freeTarget == 2) && target && targetValue) target->FreeValue(targetValue, 0);
}

// The parameter end is the number of steps prepared. The return step goes first, and only after a
// call was made.
void PlanRun::RunPostActions(int32_t end, bool succeeded, bool called, void* returnStorage) {
  if (called) {
    const ZynCallStep& step = plan_.returnStep;
    // The outcome was settled before this point: if writing the result back fails, the exception
    // is raised but the arguments still follow their success bytes.
    PostAction(step, succeeded ? step.afterSuccess : step.afterFailure, plan_.returnType,
               returnStorage);
  }
  if (plan_.firstPostAction == ZynNoIndex) return;
  // With a first post-action of 1, an end of 4 in the plan and 3 prepared steps, the steps 1 and 2
  // run.
  const int32_t last = end < plan_.endPostAction ? end : plan_.endPostAction;
  for (int32_t j = plan_.firstPostAction; j < last; ++j) {
    const ZynCallStep& step = plan_.steps[j];
    PostAction(step, succeeded ? step.afterSuccess : step.afterFailure, plan_.stepTypes[j],
               slots_[j]);
  }
}

// An exception alone does not mean failure: a nonzero completion from Query still selects the
// success bytes. The variable starts at 0, so failure is the default.
bool Completed(ZynException* exception) {
  if (!exception) return true;
  uint32_t completion = 0;
  exception->Query(nullptr, &completion, nullptr);
  return completion != 0;
}

ZynException* PlanRun::Run(const ZynObjectBinding* binding) {
  if (Resolve(binding)) {
    const int32_t prepared = Prepare();
    // Fewer steps than targets means that a conversion failed. Only the prepared steps are then
    // undone, and the return step is left out because nothing was called.
    if (prepared < plan_.targetCount) {
      RunPostActions(prepared, false, false, nullptr);
    } else if (!Compute()) {
      RunPostActions(plan_.targetCount, false, false, nullptr);
    } else {
      void* returnStorage = ReturnStorage();
      Call(returnStorage);
      RunPostActions(plan_.targetCount, Completed(exception_), true, returnStorage);
    }
  }
  // Reported last, so that an exception raised by a post-action is covered as well.
  if (exception_) ZynReportException(ZU_LOG_WARNING, plan_.function, exception_);
  return exception_;
}

}  // namespace

ZynException* ZynExecuteCallPlan(ZynCallPlan* plan, const ZynObjectBinding* binding,
                                 void* const* values, void* returnSlot, uint32_t convertFlags) {
  PlanRun run(*plan, values, returnSlot, convertFlags);
  return run.Run(binding);
}

ZynException* ZynCallFunction(ZynFunction* function, const ZynObjectBinding* binding,
                              const ZynVector* sourceTypes, void* const* values,
                              ZynType* returnType, void* returnSlot, const uint32_t* sourceFlags,
                              uint32_t returnFlags, uint32_t convertFlags) {
  ZynCallPlan plan;
  ZynCallPlan* provided = &plan;
  ZynException* exception = ZynBuildCallPlan(&provided, function, binding, sourceTypes, returnType,
                                             sourceFlags, returnFlags, nullptr, ZynPlanProvided);
  if (!exception) exception = ZynExecuteCallPlan(&plan, binding, values, returnSlot, convertFlags);
  // Done whether building, running or neither failed; the plan itself lives on this stack frame.
  plan.ReleaseReferences();
  return exception;
}
