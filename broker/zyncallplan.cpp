// Building a call plan: each target argument of the function is matched
// with the caller's next source, and the decision tables give the step.
#include "broker/zyncallplan.h"

#include <string>

#include "broker/zynargument.h"
#include "broker/zynobjectbinding.h"
#include "broker/zyncallplan_tables.h"
#include "broker/zynclass.h"
#include "broker/zynexception.h"
#include "broker/zynfunction.h"
#include "broker/zyntype.h"
#include "broker/zyntyperegistry.h"
#include "foundation/zulog.h"

namespace {

constexpr uint32_t kModeBits = ZynArgOut | ZynArgByReference;
constexpr uint32_t kClassResolvesOnce = 0x08 | 0x10;

// No type counts as index 0, which the plan treats as no value.
int32_t IndexOf(ZynType* type) { return type ? type->RegistryIndex() : 0; }

// The mode as a table digit: 0 in, 1 out, 2 by reference. Out wins when both bits are set.
int32_t ModeOf(uint32_t flags) {
  if (flags & ZynArgOut) return 1;
  return (flags & ZynArgByReference) ? 2 : 0;
}

// Whether a source of type U converts into a target of type T: their
// indexes differ, unless T is the plain object reference and U a class's.
bool Converts(ZynType* source, ZynType* target) {
  if (!source) return false;
  const int32_t targetIndex = IndexOf(target);
  if (IndexOf(source) == targetIndex) return false;
  return !(targetIndex == ZynIndexObjectReference && source->Code() == ZynTypeObjectRef);
}

// Adjusts a decided step to what the types need: a type that needs no
// initialisation is zeroed instead, and flat values are never freed.
void AdjustForTypes(ZynCallStep& step, ZynType* target, ZynType* source) {
  // The upper five bits of an action say how the slot is prepared; the lower three are kept when
  // initialising becomes zeroing.
  if ((step.action & 0xF8) == ZynPrepareInit && target && !target->HasTypeFlags(ZynTypeNeedsInit))
    step.action = static_cast<uint8_t>(ZynPrepareZero | (step.action & 0x07));
  if (target && target->IsFlat()) {
    // The two top bits of the after-call actions concern the target and the two below them the
    // source, so each flat type clears only its own pair.
    step.afterSuccess &= 0x3F;
    step.afterFailure &= 0x3F;
  }
  if (source && source->IsFlat()) {
    step.afterSuccess &= 0xCF;
    step.afterFailure &= 0xCF;
  }
}

void LogArgumentFailure(ZynFunction* function, int32_t index, const char* text) {
  ZuLog(ZU_LOG_ERROR, text, ZynFunctionDisplayName(function).c_str(),
        ZynArgumentDesignation(index).c_str());
}

// Ends a failed build: a plan made by the build is deleted, while one provided by the caller is
// only emptied, since its storage is not ours.
ZynException* Fail(ZynCallPlan* plan, bool allocated, uint16_t code, int32_t argument) {
  if (allocated) delete plan;
  else plan->ReleaseReferences();
  return ZynException::Create(code, argument, 0, 0);
}

// The source a computed argument with a static value refers to: the
// previous target (-2), the next (-1), else the index itself.
uint8_t ReferredIndex(ZynArgument* argument, int32_t target) {
  void* value = argument->StaticValue().Value();
  const int16_t word = value ? static_cast<int16_t>(*static_cast<intptr_t*>(value)) : 0;
  // For target 3, the word -2 gives 2, -1 gives 4, and 5 stays 5. For target 0, -2 gives -1, which
  // is out of range and becomes no source.
  const int32_t index = word == -2 ? target - 1 : word == -1 ? target + 1 : word;
  return index < 0 || index > 253 ? ZynSourceNone : static_cast<uint8_t>(index);
}

}  // namespace

int32_t ZynCallPlan::SourceCount() const {
  return sourcesAreObjects ? sourceObjects.Count() : sourceTypes.Count();
}

// The return slot is not part of the source list, so it is tested first. An index past the given
// sources falls back to the type of the target at that index, or to none.
ZynType* ZynCallPlan::SourceType(int32_t index) const {
  if (index == ZynSourceReturnSlot) return resultSourceType;
  if (sourcesAreObjects && index < sourceObjects.Count()) return sourceObjects.At(index)->Type();
  if (!sourcesAreObjects && index < sourceTypes.Count())
    return static_cast<ZynType*>(sourceTypes.At(index));
  return index < targets.Count() ? targets.At(index)->Type() : nullptr;
}

ZynType* ZynCallPlan::TargetType(int32_t step) const {
  if (step < targets.Count()) return targets.At(step)->Type();
  // Steps past the declared targets belong to the extra values of a variadic call: with two
  // targets, step 3 reads extra type 1.
  const int32_t extra = step - targets.Count();
  return extra < extraSourceTypes.Count() ? static_cast<ZynType*>(extraSourceTypes.At(extra)) : nullptr;
}

std::unique_ptr<ZynForeignSignature> ZynCallPlan::PrepareSignature(
    uint16_t flags, ZynForeignBlockTypes& blocks) const {
  // The generic dispatcher is called without a prepared signature, so a null result is not a
  // failure here.
  if (flags == ZynCallGenericDispatcher) return nullptr;
  std::vector<ffi_type*> described(targetCount, nullptr);
  // Only values passed as blocks need a description of their layout; for the others the code word
  // is enough.
  for (int32_t j = 0; j < targetCount; ++j)
    if (ZynIsBlockCodeWord(codes[j])) described[j] = blocks.Describe(TargetType(j));
  ffi_type* result = ZynIsBlockCodeWord(returnCode) ? blocks.Describe(returnType) : nullptr;
  // A variadic function must be prepared with the number of its declared arguments, because a
  // platform may pass the extra ones differently.
  const uint32_t fixed = function && (function->Flags() & ZynFunctionVariadic)
                             ? static_cast<uint32_t>(targets.Count())
                             : ZynNotVariadic;
  return ZynForeignSignature::Prepare(codes.data(), targetCount, flags, returnCode, fixed,
                                      described.data(), result);
}

void ZynCallPlan::ReleaseReferences() {
  // The signature goes before the block types, as it was prepared with the descriptions they gave
  // out.
  signature.reset();
  blockTypes = ZynForeignBlockTypes();
  ZynRelease(function);
  function = nullptr;
  ZynRelease(resultSourceType);
  resultSourceType = nullptr;
  ZynRelease(returnType);
  returnType = nullptr;
  targets.Clear();
  sourceObjects.Clear();
  sourceTypes.Clear();
  extraSourceTypes.Clear();
  steps.clear();
  codes.clear();
  stepTypes.clear();
  onlyCallerValues = false;
  slotsAreSources = false;
  targetCount = 0;
}

void ZynFreeCallPlan(ZynCallPlan* plan, uint32_t flags) {
  if (!plan) return;
  if (flags & ZynPlanProvided) plan->ReleaseReferences();
  else delete plan;
}

namespace {

// The plan's implementation entry, or a failure (50).
bool ResolveImplementation(ZynCallPlan& plan, ZynFunction* function,
                           const ZynObjectBinding* binding) {
  // A method may leave the entry empty and still succeed, since it can be looked up per call. Any
  // other function must have its entry now, or the build fails.
  if (function->Flags() & ZynFunctionMethod) {
    // Binding the entry early takes a bound class with at least one of the two flags and a
    // function whose implementation is fixed.
    if (binding && binding->Class() && (binding->Class()->Flags() & kClassResolvesOnce) &&
        (function->Flags() & ZynFunctionFixedImplementation)) {
      void* self = nullptr;
      plan.entry = function->GetImplementation(binding->Class(), binding->Instance(), &self,
                                               &plan.callFlags);
      // Kept as a distance rather than an address: if the instance is at 0x1000 and the
      // implementation wants 0x1010, the offset is 16.
      plan.selfOffset = static_cast<int32_t>(static_cast<char*>(self) -
                                             static_cast<char*>(binding->Instance()));
    } else {
      // Resolved per call; the call flags of its implementation are known
      // now, so that the C signature is prepared once for them.
      function->GetImplementation(nullptr, nullptr, nullptr, &plan.callFlags);
    }
    return true;
  }
  plan.entry = function->GetImplementation(binding ? binding->Class() : nullptr, nullptr,
                                           nullptr, &plan.callFlags);
  if (plan.entry) return true;
  ZuLog(ZU_LOG_ERROR, "%s does not have an implementation",
        ZynFunctionDisplayName(function).c_str());
  return false;
}

}  // namespace

// Builds in a fixed order: copy the inputs, resolve the implementation, choose where result and
// return value go, decide one step per target, then the return step, then the variadic extras, and
// last the signature. Every failure after the plan exists leaves through Fail, so references must
// be stored in the plan as soon as they are taken.
ZynException* ZynBuildCallPlan(ZynCallPlan** planOut, ZynFunction* function,
                               const ZynObjectBinding* binding, const ZynVector* sourceTypes,
                               ZynType* returnType, const uint32_t* sourceFlags,
                               uint32_t returnFlags, const ZynVector* sourceObjects,
                               uint32_t planFlags) {
  const bool allocated = (planFlags & ZynPlanProvided) == 0;
  ZynCallPlan* plan = allocated ? new ZynCallPlan : *planOut;
  if (allocated) *planOut = plan;
  ZynCallPlan& p = *plan;

  // Taken at once, so that the cleanup in Fail has a reference to give back.
  function->AddRef();
  p.function = function;
  p.targets = function->Arguments();
  if (sourceObjects) {
    p.sourceObjects = ZynVector(*sourceObjects, false);
    p.sourcesAreObjects = 1;
  } else if (sourceTypes) {
    p.sourceTypes = ZynVector(*sourceTypes, false);
  }
  const int32_t sourceCount = p.SourceCount();
  // Source objects carry their own flags; plain types use the parallel array, and without one
  // every source has flags 0.
  auto flagsOf = [&](int32_t i) -> uint32_t {
    return p.sourcesAreObjects ? p.sourceObjects.At(i)->Flags() : sourceFlags ? sourceFlags[i] : 0;
  };
  const int32_t targetCount = p.targets.Count();
  // Source and target indexes are stored in single bytes, next to special values such as
  // ZynSourceNone, so larger counts are refused before any narrowing.
  if (targetCount > 253 || sourceCount > 253) {
    ZuLog(ZU_LOG_ERROR, "%s(%s): Number of source and target arguments does not match",
          ZynFunctionDisplayName(function).c_str(), ZynArgumentDesignation(-1).c_str());
    return Fail(plan, allocated, ZynExceptionParameterCount, -1);
  }
  p.targetCount = static_cast<uint8_t>(targetCount);
  p.steps.assign(targetCount, ZynCallStep{});
  p.codes.assign(targetCount, 0);

  if (!ResolveImplementation(p, function, binding))
    return Fail(plan, allocated, ZynExceptionNoMethod, -1);

  // The result and return sources.
  uint8_t resultSource = ZynSourceNone;
  uint8_t returnSource = ZynSourceNone;
  // Hidden sources are searched too, and the first one marked wins. They are skipped only when
  // sources are matched with targets in order.
  for (int32_t i = 0; i < sourceCount; ++i) {
    const uint32_t flags = flagsOf(i);
    if ((flags & ZynArgResult) && resultSource == ZynSourceNone) resultSource = static_cast<uint8_t>(i);
    if ((flags & ZynArgReturn) && returnSource == ZynSourceNone) returnSource = static_cast<uint8_t>(i);
  }
  // Without a marked source, the return slot takes the return value if the caller's flags ask for
  // it.
  if (returnSource == ZynSourceNone && (returnFlags & ZynArgReturn)) returnSource = ZynSourceReturnSlot;
  uint32_t resultFlags = resultSource != ZynSourceNone ? flagsOf(resultSource) : 0;
  ZynType* resultType = resultSource != ZynSourceNone ? p.SourceType(resultSource) : nullptr;
  // If no source is marked for the result, the return slot becomes its destination, unless it
  // already serves as the return source or there is no return type. It then acts as an out source
  // with the caller's ownership flag.
  if (resultSource == ZynSourceNone && returnSource != ZynSourceReturnSlot && IndexOf(returnType) != 0) {
    resultSource = ZynSourceReturnSlot;
    resultFlags = (returnFlags & ZynArgOwnership) | ZynArgOut;
    p.resultSourceType = ZynHold(returnType);
    resultType = returnType;
  }

  auto skipHidden = [&](int32_t i) {
    while (i < sourceCount && (flagsOf(i) & ZynArgHidden)) ++i;
    return i;
  };
  int32_t cursor = skipHidden(0);
  bool targetIsResult = false;

  // A visible target takes the next visible source. A hidden target, or a visible one left without
  // a source, must get its value from its own flags, and the order of the tests below sets which
  // flag wins.
  for (int32_t j = 0; j < targetCount; ++j) {
    auto* argument = static_cast<ZynArgument*>(p.targets.At(j));
    const uint32_t F = argument->Flags();
    ZynType* T = argument->Type();
    if (F & ZynArgSelf) p.selfIndex = static_cast<uint8_t>(j);
    if (F & ZynArgReturn) p.returnArgumentIndex = static_cast<uint8_t>(j);
    // The ownership digit is 0 when the flag is set and 1 when it is not; s below follows the same
    // rule.
    const int32_t t = (F & ZynArgOwnership) ? 0 : 1;
    const int32_t b = ModeOf(F);
    ZynCallStep& step = p.steps[j];
    p.codes[j] = (F & ZynArgViaPointer) ? ZynCodeAddress : T ? T->CodeWord() : ZynCodeNotPassable;

    const bool hidden = (F & ZynArgHidden) != 0;
    bool decide = !hidden && cursor < sourceCount;
    uint32_t S = F & kModeBits;
    ZynType* U = nullptr;
    if (decide) {
      step.source = static_cast<uint8_t>(cursor);
      S = flagsOf(cursor);
      U = p.SourceType(cursor);
    } else if (F & ZynArgComputed) {
      // The return argument and owned arguments outlive the call, so they get no after-call
      // action.
      const bool kept = j == p.returnArgumentIndex || (F & ZynArgOwnership);
      // Computed is tested ahead of the plain static value because here the static value refers to
      // another argument and is not itself passed.
      step.source = (F & ZynArgStaticValue) ? ReferredIndex(argument, j) : ZynSourceNone;
      step.action = (F & ZynArgStaticValue) ? 0x73 : 0x63;
      step.afterSuccess = step.afterFailure = kept ? 0 : 0x40;
    } else if (F & ZynArgStaticValue) {
      step.action = ZynSlotStaticValue;
    } else if (F & ZynArgSelf) {
      step.action = ZynSlotSelf;
    } else if ((F & ZynArgResult) && resultSource != ZynSourceNone) {
      // The result now arrives through this argument, so the implementation's own return value
      // gets no step further down.
      targetIsResult = true;
      decide = true;
      step.source = resultSource;
      // Whatever mode the result source declares, it is treated as out here; its other flags,
      // ownership among them, are kept.
      S = (resultFlags & ~kModeBits) | ZynArgOut;
      U = resultType;
    } else if (F & ZynArgReturn) {
      step.action = ZynSlotBuffer | ZynPrepareZero;
    } else if (F & ZynArgWithoutValue) {
      step.action = ZynSlotNull;
    } else {
      LogArgumentFailure(function, j, "%s(%s): Hidden argument does not have a value");
      return Fail(plan, allocated, ZynExceptionInvalidParameter, j);
    }

    if (decide) {
      const int32_t s = (S & ZynArgOwnership) ? 0 : 1;
      const int32_t a = ModeOf(S);
      const int32_t c = Converts(U, T) ? 1 : 0;
      // The digits t, s, b, a and c have 2, 2, 3, 3 and 2 values, hence the weights 1, 2, 4, 12
      // and 36. Neither side owning, a by-reference target, an in source and a conversion give 1 +
      // 2 + 8 + 0 + 36 = 47.
      const ZynStepDecision& decision = ZynStepDecisions[t + 2 * s + 4 * b + 12 * a + 36 * c];
      if (decision.refused) {
        LogArgumentFailure(function, j, "%s(%s): 'in' argument cannot match 'out' argument");
        return Fail(plan, allocated, ZynExceptionInvalidParameter, j);
      }
      step.action = decision.action;
      step.afterSuccess = decision.afterSuccess;
      step.afterFailure = decision.afterFailure;
      // The caller's slot is passed as it is when no conversion is needed, the target is an in
      // argument and both sides agree on ownership. A target with the copy mark prevents this
      // unless the source carries the mark too.
      if (c == 0 && b == 0 && s == t && !((F & ZynArgCopyMark) && !(S & ZynArgCopyMark))) {
        step.action = ZynSlotCallerValue;
        step.afterSuccess = step.afterFailure = 0;
      }
      // Runs after the shortcut above, so it adjusts the step that was finally chosen.
      AdjustForTypes(step, T, U);
    }
    // Narrows the work after the call to one range: if only targets 1 and 3 have an action, first
    // is 1 and end is 4. Steps inside the range may still have nothing to do.
    if (step.afterSuccess != 0) {
      if (p.firstPostAction == ZynNoIndex) p.firstPostAction = static_cast<uint8_t>(j);
      p.endPostAction = static_cast<uint8_t>(j + 1);
    }
    // Hidden targets use up no source, so the cursor stays for the next visible one.
    if (!hidden && cursor < sourceCount) cursor = skipHidden(cursor + 1);
  }

  // The implementation's return value.
  ZynType* functionType = function->Type();
  // Applies only when no target is marked as the return argument; otherwise that argument already
  // provides the place.
  if (p.returnArgumentIndex == ZynNoIndex && (function->Flags() & ZynFunctionReturnIntoBuffer)) {
    p.returnArgumentIndex = ZynReturnIntoBuffer;
    p.returnType = ZynHold(functionType);
    p.returnCode = functionType ? functionType->CodeWord() : 0;
    p.returnStep = ZynCallStep{ZynSourceNone, ZynSlotBuffer, 0, 0};
  } else if (!targetIsResult && IndexOf(functionType) != 0) {
    p.returnType = ZynHold(functionType);
    p.returnCode = functionType->CodeWord();
    const int32_t resultIndex = IndexOf(resultType);
    // As in Converts, a class's object reference fits a plain object reference without conversion.
    const bool classReference = resultIndex == ZynIndexObjectReference &&
                                functionType->Code() == ZynTypeObjectRef;
    const int32_t c = resultIndex != IndexOf(functionType) && !classReference ? 1 : 0;
    const int32_t O = (function->Flags() & ZynFunctionOwnsReturn) ? 0 : 1;
    // Three cases: 0 when the caller takes ownership, 1 when it does not, 2 when there is no
    // result type to deliver to.
    const int32_t Q = resultIndex == 0 ? 2 : (returnFlags & ZynArgOwnership) ? 0 : 1;
    // Weights 1, 3 and 6: a caller that does not take ownership (1), a function that owns its
    // return (0) and a conversion (1) give entry 7.
    const ZynStepDecision& decision = ZynReturnDecisions[Q + 3 * O + 6 * c];
    p.returnStep = ZynCallStep{resultSource, decision.action, decision.afterSuccess,
                               decision.afterFailure};
    AdjustForTypes(p.returnStep, functionType, resultType);
  }

  // Sources beyond the targets: extra values of a variadic function.
  cursor = skipHidden(cursor);
  if (cursor < sourceCount) {
    // Visible sources left over are an error unless the function is variadic.
    if ((function->Flags() & ZynFunctionVariadic) == 0) {
      LogArgumentFailure(function, -1, "%s(%s): Number of source and target arguments does not match");
      return Fail(plan, allocated, ZynExceptionParameterCount, -1);
    }
    for (; cursor < sourceCount; cursor = skipHidden(cursor + 1)) {
      ZynType* U = p.SourceType(cursor);
      // An extra value has no declared target to convert to, so it is passed unchanged under the
      // code of its own type.
      p.steps.push_back(ZynCallStep{static_cast<uint8_t>(cursor), ZynSlotCallerValue, 0, 0});
      p.codes.push_back((flagsOf(cursor) & ZynArgViaPointer) ? ZynCodeAddress
                        : U                                  ? U->CodeWord()
                                                             : ZynCodeNotPassable);
      p.extraSourceTypes.Append(U);
      ++p.targetCount;
    }
  }

  // Both shortcuts start out true and a single unsuitable step clears them, so a call without
  // arguments keeps both.
  p.onlyCallerValues = true;
  p.slotsAreSources = p.targetCount <= sourceCount;
  for (int32_t j = 0; j < p.targetCount; ++j) {
    p.stepTypes.push_back(p.TargetType(j));
    if (p.steps[j].action != ZynSlotCallerValue) p.onlyCallerValues = false;
    // Step j must read source j. A hidden source 0 moves the first step to source 1, and the
    // caller's slots can then no longer stand in for the argument slots.
    if (p.steps[j].source != j) p.slotsAreSources = false;
  }
  p.slotsAreSources = p.slotsAreSources && p.onlyCallerValues;
  // Comes last because it reads the finished codes, the count with the extras, the return type and
  // the call flags.
  p.signature = p.PrepareSignature(p.callFlags, p.blockTypes);
  return nullptr;
}
