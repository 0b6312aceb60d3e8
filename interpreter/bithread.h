#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/bisym.h"
#include "symbols/codeblock.h"
#include "values/biarray.h"
#include "values/bivaluecell.h"

// One run of p-code: a ThreadState with its value stack of 16-byte cells and
// its chain of CallFrames, one per active BASIC procedure. The running
// state, frame and scope are process-wide and unguarded: one run at a time
// per process, nested runs stacking on the state chain.

class ZiThread;
struct CallFrame;
struct FrameChunk;  // biframestack.cpp

// Each state reserves the cells below the value stack's limit once, so the
// stack never moves while pointers into it live.
inline constexpr uint32_t kValueStackCells = kValueStackLimit - 1;
inline constexpr int32_t kMaxFrames = 4096;
inline constexpr int32_t kFrameNumberTemporaries = 2;

// Where an array element lives, found again after a call even when the
// array's data moved: descriptor, linear element index, member offset.
struct ElementReference {
  ArrayDescriptor* descriptor;
  uint32_t index;
  int32_t memberOffset;
};

// One temporary value of a frame (statement temporaries, by-reference
// write-backs, blocks of user-Type results).
struct TemporaryRecord {
  ValueCell value;
  int32_t typeCode;
  bool ownedString;  // a String copy the record made and frees
  // By-reference write-back (MakeWriteBack): the variable it goes back to,
  // or, without one, the array element; the source type and its fixed length.
  int32_t sourceType;
  int32_t fixedLength;
  void* target;
  ElementReference element;
  TemporaryRecord* next;
};

// Grouped for the short road's entry (bievshortroad_internal.h): what the
// procedure's code gives, what the call gives, then the fields every new
// frame starts at zero, in one run.
struct CallFrame {
  CallFrame* caller;          // NULL for the bottom frame
  BiSymbol* procedure;
  int32_t* codeBase;          // word 0 of the procedure's code
  int32_t* statementPc;       // start of the statement being executed
  int32_t* currentPc;         // saved when this frame calls out
  int32_t* returnPc;          // in a caller: where it goes on after the callee returns
  int32_t codeWords;          // words from codeBase
  int32_t resultType;         // the TypeCode the caller expects (19 none); see ExpectedResultType
  int32_t argumentCount;      // cells the caller pushed, popped on return
  int32_t err;
  int32_t erl;
  int32_t lineLabel;          // last BASIC line number passed
  uint32_t frameDepth;        // cells in use at entry; also the GoSub chain word
  uint32_t entryDepth;        // frameDepth at entry, below which no GoSub record lies
  uint8_t* locals;            // zero-filled locals block, or NULL
  FrameChunk* chunk;          // the state's frame chunk it lives in, NULL for a heap frame
  uintptr_t dispatchBias;     // finds the handler of the word at pc (bievprim.h), 0 without code
  // Zero in a new frame, from here to the number temporaries; the short
  // road leaves out the error handler's four (see kErrorFieldsPending).
  int32_t onErrorMode;        // 0 none, 1 jump to the handler, -2 Resume Next
  int32_t handlerIndex;       // code index of the active handler label
  int32_t handledError;       // the error whose handler runs (Resume Next past the end raises it)
  uint32_t depthAtCall;       // cells in use when this frame made its call
  int32_t* resumeTarget;      // where Resume Next continues, or NULL
  TemporaryRecord* temporaries;
  TemporaryRecord* writeBacks;
  int32_t pendingTemporaries; // records the general call made for a BASIC callee
  bool inHandler;
  bool boundary;              // borrowed by an expression state; unwinding stops here
  bool enteredFromOutside;    // entered by an explicit procedure, not a call instruction
  uint8_t entryRoad;          // the road it was entered by (bientryroad.h), 0 the general one,
                              // with its mark (kRoadNumberResult), kErrorFieldsPending and
                              // kCallerInOtherModule
  // The first number temporaries of a statement (opcode 175) live here, not
  // in records: they need no release, only room until the statement ends.
  // Last, so that a new frame need not clear them.
  int32_t numberTemporaryCount;
  ValueCell numberTemporaries[kFrameNumberTemporaries];
};
// The short road writes the flags, its road and the count of number
// temporaries as one word, and its return reads the flags and road as one.
static_assert(offsetof(CallFrame, boundary) == offsetof(CallFrame, inHandler) + 1 &&
              offsetof(CallFrame, enteredFromOutside) == offsetof(CallFrame, inHandler) + 2 &&
              offsetof(CallFrame, entryRoad) == offsetof(CallFrame, inHandler) + 3 &&
              offsetof(CallFrame, numberTemporaryCount) == offsetof(CallFrame, inHandler) + 4);

struct ThreadState {
  ThreadState* previous;  // the state that was current when this one was pushed
  ThreadState* parent;    // an expression state's caller, whose stack and frame it shares
  ZiThread* thread;
  BiSymbol* module;       // declaration context, saved while not running
  CallFrame* frame;       // innermost frame, saved while not running
  int32_t* pc;            // where the loop resumes
  CallFrame* stepOverFrame;
  void* resultLocation;   // receives the bottom procedure's value, or NULL
  ValueCell* stackBase;
  ValueCell* stackTop;    // the next free cell
  uint32_t stackCapacity; // in cells
  uint8_t* locals;        // innermost frame's locals, saved while not running
  bool running;
  bool stepRequested;
  bool resultWanted;      // a creation procedure takes the result location's word
  CallFrame* borrowedFrame;
  int32_t* borrowedStatementPc;
  int32_t* borrowedCurrentPc;
  int32_t* borrowedCodeBase;  // the borrowed frame runs this state's code meanwhile
  int32_t borrowedCodeWords;
  uintptr_t borrowedDispatchBias;
  bool abortRequested;    // set by Stop
  int32_t frameCount;     // at most kMaxFrames
  ElementReference lastElement;  // the element whose address opcode 306 pushed last
  // End n: the run finished by End, and the code it gave (apart from error numbers).
  bool ended;
  int32_t exitCode;
  int32_t startSequence[3];  // call by object number, argument count, procedure
  FrameChunk* frameChunk;       // where the frames of entered procedures are carved
};

// A frame entered by the short road starts without the error handler's
// fields (onErrorMode, handlerIndex, handledError, resumeTarget): its road
// carries this mark until the first write makes them, and until then they
// read as zero.
inline constexpr uint8_t kErrorFieldsPending = 0x80;

// A frame the short road entered from a procedure of another module: its
// return is left to the general road, which makes that module current again.
inline constexpr uint8_t kCallerInOtherModule = 0x40;

inline bool ErrorFieldsPending(const CallFrame* frame) { return frame->entryRoad & kErrorFieldsPending; }
inline int32_t OnErrorModeOf(const CallFrame* frame) { return ErrorFieldsPending(frame) ? 0 : frame->onErrorMode; }
inline int32_t* ResumeTargetOf(const CallFrame* frame) {
  return ErrorFieldsPending(frame) ? nullptr : frame->resumeTarget;
}
// The frame, with its error handler's fields made (zero) if they were not.
inline CallFrame* WithErrorFields(CallFrame* frame) {
  if (ErrorFieldsPending(frame)) {
    frame->onErrorMode = 0;
    frame->handlerIndex = 0;
    frame->handledError = 0;
    frame->resumeTarget = nullptr;
    frame->entryRoad &= static_cast<uint8_t>(~kErrorFieldsPending);
  }
  return frame;
}

// The type the caller expects: a frame the short road entered expects its
// procedure's own, and does not keep it.
inline int32_t ExpectedResultType(const CallFrame* frame) {
  return frame->entryRoad != 0 ? frame->procedure->typeCode : frame->resultType;
}

// A user-Type value on the stack: the address of its storage and its type.
struct UserTypeCell {
  void* block;
  BiSymbol* type;
};
static_assert(sizeof(UserTypeCell) == sizeof(ValueCell));

// The process-wide running state and frame; the loop reads the frame in
// every instruction, so they are inline.
struct RunningContext {
  ThreadState* state;
  CallFrame* frame;
};
inline RunningContext g_running = {nullptr, nullptr};
inline ThreadState* CurrentThreadState() { return g_running.state; }
inline void SetCurrentThreadState(ThreadState* state) { g_running.state = state; }
inline CallFrame* CurrentFrame() { return g_running.frame; }
inline void SetCurrentFrame(CallFrame* frame) { g_running.frame = frame; }

// Cells in use on the state's stack.
inline uint32_t StackDepth(const ThreadState* state, const ValueCell* top) {
  return state->stackBase ? static_cast<uint32_t>(top - state->stackBase) : 0;
}

// The code block of a BASIC procedure or code block (kinds 6 and 8), else NULL.
CodeBlock* ProcedureCode(const BiSymbol* procedure);

// Makes the module the current scope and declaration context.
void MakeModuleCurrent(BiSymbol* module);

// A state that will call the procedure (kind 6, or 10 with code) with the
// arguments (pointers to the values, first parameter first): 0, or 13 when
// the parameter list and the declared count disagree, a by-value parameter
// does not fit a cell or an Object parameter's class cannot be bound, or the
// error that stopped the stack reservation.
int32_t CreateThreadState(BiSymbol* procedure, void** arguments, void* resultLocation,
                          ZiThread* thread, ThreadState** out);

// A state that runs an expression procedure (kind 8) from its code word 0.
// With a parent it shares the parent's stack and borrows a frame (the one
// given, else the parent's); without one it gets its own stack and frame.
// 0, or 28 when the stack has no room for the procedure's depth.
int32_t CreateExpressionThreadState(BiSymbol* procedure, void* resultLocation, ZiThread* thread,
                                    CallFrame* borrowedFrame, ThreadState* parent,
                                    ThreadState** out);

// Runs the state in a mode (0 run, 1 step out, 2 step into, 3 step over) on
// top of the state chain: 0 finished, -1 break, -2 user break, or the
// run-time error no handler took.
int32_t ContinueThreadState(ThreadState* state, int32_t mode);

// A run stopped before its end (a thread deleted while stepping inside a
// call, a run an error no handler took stopped) leaves its statements
// unfinished: what the current frame's statement had pushed up to the
// stopped instruction, and what each calling frame had pushed below its
// call, is let go as a trapped error lets it go; a frame that the state
// borrowed is its parent's, and so is what lies below it.
void FreeUnfinishedValues(ThreadState* state);

// Frees a state and everything it still holds; NULL is ignored. Returns 0.
int32_t FreeThreadState(ThreadState* state);
// The freeing of a state that has a parent or borrows a frame.
void FreeExpressionState(ThreadState* state);

// Creates a state for the procedure, runs it to its end (breaks passed
// over) and frees it: 0 or the error number. Raises 28 instead of starting
// when the native stack is too close to its end.
int32_t ExecuteProcedure(BiSymbol* procedure, void** arguments, void* resultLocation,
                         ZiThread* thread, CallFrame* borrowedFrame, ThreadState* parent,
                         bool resultWanted);

// Makes room for n more cells above those in use: 1 when the stack was
// made now, 0 when there was room, -1 after raising 28 (need of
// kValueStackLimit cells or more) or 7 (no memory).
int32_t GrowValueStack(ThreadState* state, uint32_t n);

// Frees the frames from the innermost one down, stopping at a boundary
// frame when asked; each frame's Erl passes to its caller. Returns the
// first frame not freed (or NULL), which is then the current frame.
CallFrame* FreeFrames(ThreadState* state, CallFrame* innermost, bool stopAtBoundary);
// Frees one frame and what it holds (locals, temporaries, write-backs),
// counting it out of the state; its nonzero Erl passes to its caller.
void FreeFrame(ThreadState* state, CallFrame* frame);
void FreeValueStack(ThreadState* state);

// True when the native stack is too close to its end for another nested
// call; after a reported overflow the margin is smaller, so that the error
// can be handled.
bool CheckNativeStack(bool afterFirstOverflow);

// Saves the running state, frame and scope, and puts them back when it goes.
class RunContextGuard {
public:
  RunContextGuard();
  ~RunContextGuard();
  RunContextGuard(const RunContextGuard&) = delete;
  RunContextGuard& operator=(const RunContextGuard&) = delete;

private:
  ThreadState* state_;
  CallFrame* frame_;
  BiSymbol* scope_;
  BiSymbol* context_;
};
