/*
 * Drives one interpreter run through its states and turns the engine's outcome into a thread
 * state, an error or a converted result. Start builds an engine state for the procedure, and
 * Continue runs or steps it until it breaks, fails or finishes. A finished run goes through
 * ConvertResult, which uses what ExpectResult stored, so that request must be made before the run
 * ends. Failures pass through StopWithError, and the thread can then run again only after another
 * Start.
 */
#include "engine/zithread.h"

#include <cstring>

#include "engine/zimodule.h"
#include "engine/ziprogram.h"
#include "engine/zwbi_engine.h"
#include "engine/zwbi_run.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/bistringcell.h"
#include "foundation/zualloc.h"
#include "foundation/zuclass.h"
#include "foundation/zuerror.h"
#include "interpreter/bievprim.h"
#include "interpreter/bithread.h"
#include "symbols/biconstruct.h"
#include "symbols/zitrace.h"
#include "values/bistringvalue.h"

namespace {

int32_t g_lastThreadId = 0;

// Copies the bytes instead of casting the pointer, so the storage need not be aligned for T. T
// must be trivially copyable.
template <typename T>
T ReadValue(const void* value) {
  T result;
  memcpy(&result, value, sizeof result);
  return result;
}

// Writes the result into the VARIANT by its type code; false when the type
// has no VARIANT form.
// A String or _CString result is handed over and its slot cleared; a
// Variant result is copied and stays the caller's.
bool WriteVariant(VARIANT* destination, void* value, int32_t typeCode) {
  switch (typeCode) {
    case kTypeVariant:
      // VariantCopy clears its destination first, so the destination must already be a valid
      // VARIANT here; the other cases initialise it themselves.
      return VariantCopy(destination, static_cast<const VARIANT*>(value)) >= 0;
    case kTypeInteger:
      VariantInit(destination);
      destination->vt = VT_I2;
      destination->iVal = ReadValue<int16_t>(value);
      return true;
    case kTypeLong:
      VariantInit(destination);
      destination->vt = VT_I4;
      destination->lVal = ReadValue<int32_t>(value);
      return true;
    case kTypeSingle:
      VariantInit(destination);
      destination->vt = VT_R4;
      destination->fltVal = ReadValue<float>(value);
      return true;
    case kTypeDouble:
      VariantInit(destination);
      destination->vt = VT_R8;
      destination->dblVal = ReadValue<double>(value);
      return true;
    case kTypeCurrency:
      VariantInit(destination);
      destination->vt = VT_CY;
      destination->cyVal = ReadValue<int64_t>(value);
      return true;
    case kTypeString: {
      auto text = ReadValue<BiString>(value);
      // The slot is emptied because the text now goes with the VARIANT; a slot still pointing to
      // it would leave two owners.
      memset(value, 0, sizeof text);
      StringToVariant(destination, text.text, text.length | BiStringTemporary);
      return true;
    }
    case kTypeCString: {
      char* text = ReadValue<char*>(value);
      memset(value, 0, sizeof text);
      VariantInit(destination);
      destination->vt = VT_BSTR;
      // The BSTR is a new wide copy, so the narrow text is freed afterwards. A null text becomes
      // an empty string.
      destination->bstrVal = SysAllocString(ZuNarrowToWideTemp(text != nullptr ? text : ""));
      ZuFree(text);
      return true;
    }
    case kTypeNone:
      VariantInit(destination);
      return true;
    default:
      return false;
  }
}

}  // namespace

ZiThread::ZiThread(ZiProgramDecl* program)
    : error_(0, nullptr, 0, 0, 0, nullptr), id_(++g_lastThreadId), program_(program) {}

ZiThread::~ZiThread() { FreeThreadStateInRunMode(engineState_); }

ZuClassDescriptor* ZiThread::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZiThread", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZiThread::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZiThread::Start(ZiDecl* procedure, void** arguments, void* result, bool reset,
                        ZiThread* caller) {
  error_.Reset(this);
  FreeThreadStateInRunMode(engineState_);
  // This field is both input and output of PrepareProcedureCall: a code block finds its caller's
  // state in it, and the new state then replaces that pointer. If the call fails, the field must
  // be nulled, or the destructor would free a state that belongs to the caller.
  engineState_ = caller != nullptr ? caller->engineState_ : nullptr;
  BiSymbol* symbol = procedure != nullptr ? procedure->Symbol() : nullptr;
  if (PrepareProcedureCall(symbol, arguments, result, &engineState_, this) != 0) {
    engineState_ = nullptr;  // never the caller's state
    return StopWithError(kTypeMismatch);
  }
  // Modules are reset only once the call is prepared, so a refused start leaves their variables as
  // they were.
  if (reset) program_->InitialiseModules();
  return state_ = kThreadReady;
}


int32_t ZiThread::Continue(int32_t action) {
  if (state_ != kThreadReady && state_ != kThreadStepping) return state_;
  int32_t mode = action;
  if (action == kActionStepOverScope) {
    TraceNotImplemented("ZiThread::Continue (action=StepOverScope)", __LINE__, "zithread");
    mode = kActionStepOver;
  } else if (action < kActionRun || action > kActionStepOverScope) {
    InternalError(-1, __LINE__, "zithread");
  }
  // Set before the engine is entered, so a nested Continue on this thread returns at the state
  // check above.
  state_ = kThreadRunning;
  int32_t outcome = ContinueInRunMode(engineState_, mode);
  if (outcome == kRunUserBreak) {
    state_ = kThreadStepping;
  } else if (outcome == kRunBreak) {
    // A break after a step action leaves the thread stepping, after a run or step out ready; both
    // can be continued. Action 4 was turned into mode 3 above, so its break also gives stepping.
    state_ = mode == kActionStepInto || mode == kActionStepOver ? kThreadStepping : kThreadReady;
  } else if (outcome != kRunFinished) {
    // Any other outcome is the run-time error no handler took, the
    // compiler's and the general call's negative numbers included.
    StopWithError(outcome);
    // Must follow StopWithError, whose reset of the error would wipe the position.
    TakeErrorPosition(outcome);
  } else {
    state_ = ConvertResult();
  }
  return state_;
}

void ZiThread::ExpectResult(int32_t expectedKind, void* value, int32_t typeCode,
                            VARIANT* destination) {
  resultExpected_ = true;
  expectedKind_ = expectedKind;
  resultValue_ = value;
  resultType_ = typeCode;
  resultDestination_ = destination;
}

// The flag lives in the engine state, so the answer is false before the first start and after a
// start that failed.
bool ZiThread::Ended() const { return engineState_ != nullptr && engineState_->ended; }

int32_t ZiThread::ExitCode() const { return Ended() ? engineState_->exitCode : 0; }

int32_t ZiThread::StopWithError(int32_t number) {
  error_.Reset(this);
  error_.SetCode(number);
  return state_ = kThreadStopped;
}

void ZiThread::TakeErrorPosition(int32_t number) {
  const ZuPtrArray& errors = program_->Errors();
  if (errors.Count() == 0) return;
  const auto* last = static_cast<const ZiError*>(errors.GetAt(errors.Count() - 1));
  // The last recorded error may come from another failure. With number 13 and a last error of 9,
  // the position stays as the reset left it.
  if (last->Code() != number) return;
  const ZiLocation& where = last->Location();
  error_.Location().Set(where.Module(), where.Line(), where.Column());
  error_.SetLength(last->Length());
  // The thread stands as the error's source only when no module is known.
  error_.SetSource(where.Module() != nullptr ? nullptr : this);
}

int32_t ZiThread::ConvertResult() {
  if (!resultExpected_) return kThreadFinished;
  if (expectedKind_ == kResultKindVariant) {
    // A type without a VARIANT form falls through to the type mismatch below, so a run that
    // finished can still end as stopped.
    if (WriteVariant(resultDestination_, resultValue_, resultType_)) return kThreadFinished;
  } else if (expectedKind_ != 0 && resultType_ == kTypeNone) {
    return kThreadFinished;
  }
  return StopWithError(kTypeMismatch);
}
