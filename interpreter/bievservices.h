#pragma once
#include <cstdint>

#include "interpreter/bithread.h"
#include "platform/oleauto.h"

struct ObjectRef;

struct EvalRegisters;

// What the evaluation loop takes from the parts built on top of it (the
// built-in table, the general call, error recovery, breakpoints) and from
// the hosts (the End and Stop hooks). Each entry is NULL until its owner
// installs it; the loop then does without, as each entry says.

// A host's End or Stop hook, called without arguments.
using ProgramHook = void (*)();
inline constexpr int32_t kHookEnd = 2;
inline constexpr int32_t kHookStop = 3;

// What a general call asks the loop to do when its target is a BASIC
// procedure: enter it with the caller's result type, the general call
// having put `temporaries` records on the caller's temporaries list.
// The loop tells the call whether the native stack is short: a call that
// would go out to native code then raises 28 once it owns its arguments,
// so that they are given back.
struct GeneralCallEntry {
  BiSymbol* procedure;  // NULL: the call is complete
  int32_t resultType;
  int32_t temporaries;
  bool nativeStackShort;  // given by the loop
};

struct EvalServices {
  // Opcode 6: runs the built-in routine whose slot is at pc on the
  // arguments below *top, leaving the result; returns the pc after the
  // operand words. NULL: the call raises 423 naming the built-in table.
  int32_t* (*callBuiltIn)(ThreadState* state, int32_t* pc, ValueCell** top);
  // Opcode 7, operands at pc: returns the pc after them; fills entry when
  // the target is a BASIC procedure. NULL: the call raises 423 naming the
  // object broker.
  int32_t* (*generalCall)(ThreadState* state, int32_t* pc, ValueCell** top,
                          GeneralCallEntry* entry);
  // Error recovery: true when an On Error handler took the error, the
  // registers then saying where the run goes on. NULL, or false: the error
  // ends the run and is reported.
  bool (*takeError)(EvalRegisters& registers, int32_t error);
  // The End or Stop hook of the module's program, or NULL.
  ProgramHook (*programHook)(BiSymbol* module, int32_t hookType);
  // Breakpoints and stepping. NULL: nothing is planted or removed, and a
  // run starting on a permanent breakpoint is an internal error.
  void (*plantReturnBreak)(BiSymbol* procedure);
  void (*plantStepBreaks)(BiSymbol* procedure, bool everyStatement);
  void (*removeStepBreaks)(BiSymbol* procedure);
  // The opcode saved under the permanent breakpoint at that code index.
  int32_t (*breakOpcode)(BiSymbol* procedure, int32_t codeIndex);
  // The address of the event dispatcher through which code raises events
  // (the engine's). NULL: the address pushed is NULL.
  void* (*eventDispatcher)();
  // The value an object stands for, that of its default property, as a
  // Variant in *out (the general call's). NULL: no object has a value.
  void (*objectDefaultValue)(VARIANT* out, ObjectRef* object);
};

EvalServices& GetEvalServices();

// The services above, NULL-safe, for the loop's own use.
void PlantReturnBreak(BiSymbol* procedure);
void PlantStepBreaks(BiSymbol* procedure, bool everyStatement);
// Only for a procedure that has step breakpoints planted.
void RemoveStepBreaksIfStepping(BiSymbol* procedure);
ProgramHook FindProgramHook(BiSymbol* module, int32_t hookType);
// A Variant holding an object reference becomes the value the object
// stands for (its use given up at the statement's end); an object without
// one raises 390.
void TakeObjectDefaultValue(VARIANT* variant);
