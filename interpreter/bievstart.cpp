/*
 * Connects the evaluator to the engine and to its own instruction sets. StartEvaluator fills in
 * the engine's service table and the object value reader, then runs the installers for data,
 * operators, error recovery, object references and event bindings.
 */
#include "interpreter/bievstart.h"

#include <cstdint>

#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"
#include "interpreter/bievdata.h"
#include "interpreter/bieventbinding.h"
#include "interpreter/bieverr.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievops.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievsupport.h"
#include "interpreter/biobjectlocals.h"
#include "interpreter/bithread.h"
#include "symbols/biobjectref.h"
#include "values/bivariant.h"

int32_t ThrowRunTimeError(int32_t number) {
  ThreadState* state = CurrentThreadState();
  // Throws only while this thread's state is running; otherwise the caller gets 0 back and carries
  // on.
  if (state && state->running) throw ZuRunTimeErrorThrow{number};
  return 0;
}

void StartEvaluator() {
  // The current table is fetched, changed and stored back, so entries not set here keep their
  // values.
  ZuEngineServices services = ZuGetEngineServices();
  services.throwRunTimeError = ThrowRunTimeError;
  services.innermostFrameBorrowed = [] {
    CallFrame* frame = CurrentFrame();
    return frame && frame->boundary;
  };
  services.nextObjectLocal = NextObjectLocal;
  services.dropHeldObjectUse = DropHeldObjectUse;
  services.allocateDeclaredArray = [](BiSymbol* array, void* slot) {
    AllocateDeclaredArray(array, static_cast<ArrayDescriptor*>(slot));
  };
  ZuSetEngineServices(services);
  SetObjectValueReader(TakeObjectDefaultValue);
  InstallDataInstructions();
  InstallOperatorInstructions();
  InstallErrorRecovery();
  InstallObjectReferences();
  InstallEventBindings();
}
