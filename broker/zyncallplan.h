#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "broker/zynforeign_blocktype.h"
#include "broker/zynforeign_signature.h"
#include "broker/zynvector.h"

class ZynException;
class ZynFunction;
class ZynType;
class ZynObjectBinding;

// Source indexes of a step besides the caller's sources.
inline constexpr uint8_t ZynSourceReturnSlot = 254;
inline constexpr uint8_t ZynSourceNone = 255;
// The return-argument index when the implementation's own return value is
// received into a temporary buffer and dropped.
inline constexpr uint8_t ZynReturnIntoBuffer = 254;
inline constexpr uint8_t ZynNoIndex = 255;

// The storage of an argument slot (low three bits of a step's action).
inline constexpr uint8_t ZynSlotNull = 0;
inline constexpr uint8_t ZynSlotStaticValue = 2;
inline constexpr uint8_t ZynSlotBuffer = 3;
inline constexpr uint8_t ZynSlotCallerValue = 4;
inline constexpr uint8_t ZynSlotSelf = 5;
// The preparation before the call (high five bits).
inline constexpr uint8_t ZynPrepareNone = 0x00;
inline constexpr uint8_t ZynPrepareZero = 0x10;
inline constexpr uint8_t ZynPrepareConvert = 0x20;
inline constexpr uint8_t ZynPrepareInit = 0x30;
inline constexpr uint8_t ZynPrepareFree = 0x40;
inline constexpr uint8_t ZynPrepareConvertOwned = 0x50;
inline constexpr uint8_t ZynPrepareComputed = 0x60;
inline constexpr uint8_t ZynPrepareComputedReferring = 0x70;

// What happens to one argument of a call: where its slot's storage comes
// from, how it is prepared, and what runs after a successful and after a
// failed call. An after byte: bits 0-1 convert the target value back into
// the source (1), as an assignment (2), or zero the source (3); bits 4-5
// (1 or 2) free the source value; bits 6-7 (1 or 2) free the target value.
struct ZynCallStep {
  uint8_t source = ZynSourceNone;
  uint8_t action = 0;
  uint8_t afterSuccess = 0;
  uint8_t afterFailure = 0;
};

// How a caller's sources are matched once with a function's arguments,
// for any number of calls. A plan holds no state that changes while it
// runs, so one plan serves recursive calls.
struct ZynCallPlan {
  ZynCallPlan() = default;
  ~ZynCallPlan() { ReleaseReferences(); }
  ZynCallPlan(const ZynCallPlan&) = delete;
  ZynCallPlan& operator=(const ZynCallPlan&) = delete;

  // Gives back the references, vectors, steps and the prepared signature.
  void ReleaseReferences();

  uint8_t targetCount = 0;  // steps: the target arguments and extra variadic sources
  uint8_t sourcesAreObjects = 0;
  ZynFunction* function = nullptr;  // use reference
  ZynVector targets{false};
  ZynVector sourceObjects{false};
  ZynVector sourceTypes{false};
  ZynVector extraSourceTypes{true};
  ZynType* resultSourceType = nullptr;  // use reference
  std::vector<ZynCallStep> steps;
  std::vector<uint32_t> codes;  // one executor code word per step
  void* entry = nullptr;        // none: resolved per call
  int32_t selfOffset = 0;
  uint16_t callFlags = 0;
  uint8_t selfIndex = ZynNoIndex;
  uint8_t returnArgumentIndex = ZynNoIndex;
  uint8_t firstPostAction = ZynNoIndex;
  uint8_t endPostAction = 0;
  ZynCallStep returnStep;
  uint32_t returnCode = 0;
  ZynType* returnType = nullptr;  // use reference

  // The type of each step (TargetType), kept once the plan is built.
  std::vector<ZynType*> stepTypes;
  // Every step's slot is the caller's value as it is: nothing is prepared
  // or computed before the call. When step j takes source j for each j,
  // the caller's value pointers are the slots themselves.
  bool onlyCallerValues = false;
  bool slotsAreSources = false;

  // The native's C signature for the call flags, prepared once with the plan
  // (for a method resolved per call, with the flags of its implementation).
  ZynForeignBlockTypes blockTypes;
  std::unique_ptr<ZynForeignSignature> signature;

  int32_t SourceCount() const;
  // The type of a step's source: the result source type for the return
  // slot, the source's type, or beyond the sources the target argument's.
  ZynType* SourceType(int32_t index) const;
  // The type of step j: its target argument's, or the extra source's.
  ZynType* TargetType(int32_t step) const;
  // Prepares the C signature for the call flags (none for the generic
  // dispatcher and for code words that make no C signature); the
  // descriptions of its structures go to the holder, which must outlive it.
  std::unique_ptr<ZynForeignSignature> PrepareSignature(uint16_t flags,
                                                        ZynForeignBlockTypes& blocks) const;
};

// The record is the caller's (the plan out points at it).
inline constexpr uint32_t ZynPlanProvided = 0x1;

// Matches the caller's sources with the function's arguments and builds a
// plan. The sources are either broker objects (each with its passing flags
// and type) or a vector of types with an array of flags. The caller's
// return type, when given, receives the result. None on success, else the
// exception; a plan allocated here is freed then.
ZynException* ZynBuildCallPlan(ZynCallPlan** plan, ZynFunction* function,
                               const ZynObjectBinding* binding, const ZynVector* sourceTypes,
                               ZynType* returnType, const uint32_t* sourceFlags,
                               uint32_t returnFlags, const ZynVector* sourceObjects,
                               uint32_t planFlags);

// Frees a plan that ZynBuildCallPlan allocated; with ZynPlanProvided only
// what the caller's record holds is given back.
void ZynFreeCallPlan(ZynCallPlan* plan, uint32_t flags);
