#pragma once
#include <cstdint>

#include "engine/ziinterp_error.h"
#include "foundation/zuobject.h"
#include "platform/oleauto.h"

// One run of a procedure of a program on the p-code interpreter, and how it
// stands: started, continued until it finishes or stops, its error read.

class ZiDecl;
class ZiProgramDecl;
struct ThreadState;

enum ZiThreadState : int32_t {
  kThreadNew = 0,       // constructed, not started
  kThreadReady = 1,     // prepared, or stopped at a break
  kThreadFinished = 2,  // the procedure returned (or the run ended by End)
  kThreadStopped = 3,   // stopped by an error, which the thread's error holds
  kThreadStepping = 4,  // stopped after a step
  kThreadRunning = 5,
};

// The actions of Continue.
enum ZiThreadAction : int32_t {
  kActionRun = 0,
  kActionStepOut = 1,
  kActionStepInto = 2,
  kActionStepOver = 3,
  kActionStepOverScope = 4,  // run as a step over
};

// The broker type kind of a caller that expects the result as a VARIANT.
inline constexpr int32_t kResultKindVariant = 31;

class ZiThread : public ZuObject {
public:
  // Made by ZiProgramDecl::NewThread; ids count up from 1 and are never reused.
  explicit ZiThread(ZiProgramDecl* program);
  // Frees the thread state (in run mode).
  ~ZiThread() override;
  ZiThread(const ZiThread&) = delete;
  ZiThread& operator=(const ZiThread&) = delete;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Prepares a call of the procedure (or code block) declaration with the
  // arguments (pointers to the values, first first), its result going to
  // the result place. With reset, the program's modules are reset, their
  // module-level objects constructed and every file closed first. With a
  // caller, a code block borrows the caller's frame. Ready (1), or stopped
  // (3) with error 13 when the call cannot be prepared.
  int32_t Start(ZiDecl* procedure, void** arguments, void* result, bool reset, ZiThread* caller);
  // Runs or steps a thread that is ready or stepping; any other state is
  // returned unchanged. An action outside 0-4 is an internal error.
  int32_t Continue(int32_t action);

  // Asks for the result as the broker expects it: with kind 31, the value
  // at value (of the type code) is written into the VARIANT when the run
  // finishes; with any other nonzero kind only a procedure without result
  // is accepted. A result that cannot be given stops the thread with 13.
  // A String or _CString result passes to the VARIANT and its slot is
  // cleared; a Variant result is copied.
  void ExpectResult(int32_t expectedKind, void* value, int32_t typeCode, VARIANT* destination);

  int32_t Id() const { return id_; }
  int32_t State() const { return state_; }
  ZiProgramDecl* Program() const { return program_; }
  ZiError& Error() { return error_; }
  const ZiError& Error() const { return error_; }
  ThreadState* EngineState() const { return engineState_; }
  // Whether the run ended by End, and the code End gave (0 otherwise).
  bool Ended() const;
  int32_t ExitCode() const;

private:
  int32_t StopWithError(int32_t number);
  // The program's last recorded error lends its position when it has the number.
  void TakeErrorPosition(int32_t number);
  // The state after a finished run: finished, or stopped when the result
  // cannot be given as asked.
  int32_t ConvertResult();

  ZiError error_;
  int32_t id_;
  int32_t state_ = kThreadNew;
  ZiProgramDecl* program_;
  ThreadState* engineState_ = nullptr;
  bool resultExpected_ = false;
  int32_t expectedKind_ = 0;
  void* resultValue_ = nullptr;
  int32_t resultType_ = 0;
  VARIANT* resultDestination_ = nullptr;
};
