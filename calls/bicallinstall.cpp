/*
 * Enters the call functions in the evaluation and engine service tables, through which other
 * layers reach them.
 */
#include "calls/bicallbindings.h"
#include "calls/bicallplancache.h"
#include "calls/bidefaultproperty.h"
#include "calls/bigeneralcall.h"
#include "calls/binativeroutine.h"
#include "foundation/zuengine.h"

void InstallGeneralCall() {
  GetEvalServices().generalCall = GeneralCall;
  GetEvalServices().objectDefaultValue = DefaultPropertyValue;
  // A copy is changed in three slots and set back whole, so the other services stay as they were.
  ZuEngineServices services = ZuGetEngineServices();
  services.releaseCallPlanCache = ReleaseCallPlanCache;
  services.releaseExternalBinding = ReleaseExternalBinding;
  services.releaseCallCache = ReleaseCallCache;
  ZuSetEngineServices(services);
}
