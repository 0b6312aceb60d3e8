/*
 * Wires error recovery, Resume and breakpoints into the evaluator and the engine by filling in
 * service pointers and instruction handlers.
 */
#include "foundation/zuengine.h"
#include "interpreter/bieverr.h"
#include "interpreter/bievmode.h"
#include "interpreter/bievservices.h"
#include "symbols/opcodes.h"

void InstallErrorRecovery() {
  EvalServices& services = GetEvalServices();
  services.takeError = TakeRunTimeError;
  services.plantReturnBreak = [](BiSymbol* procedure) { PlantReturnBreakpoint(procedure); };
  services.plantStepBreaks = PlantStepBreakpoints;
  services.removeStepBreaks = RemoveStepBreaks;
  services.breakOpcode = GetBreakOpcode;
  SetInstructionHandler(kOpResume, RunResume);
  for (int32_t opcode : {kOpBreakpoint, kOpReturnBreak, kOpStepBreak})
    SetInstructionHandler(opcode, RunBreakpoint);
  // Unlike the evaluator's table, changed in place through a reference, this is a local copy: it
  // must be set back, and its other entries go back as read.
  ZuEngineServices engine = ZuGetEngineServices();
  engine.removeBreakpoints = RemoveBreakpoints;
  ZuSetEngineServices(engine);
}
