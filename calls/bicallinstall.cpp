#include "calls/bicallbindings.h"
#include "calls/bicallplancache.h"
#include "calls/bigeneralcall.h"
#include "calls/binativeroutine.h"
#include "foundation/zuengine.h"

void InstallGeneralCall() {
  GetEvalServices().generalCall = GeneralCall;
  ZuEngineServices services = ZuGetEngineServices();
  services.releaseCallPlanCache = ReleaseCallPlanCache;
  services.releaseExternalBinding = ReleaseExternalBinding;
  services.releaseCallCache = ReleaseCallCache;
  ZuSetEngineServices(services);
}
