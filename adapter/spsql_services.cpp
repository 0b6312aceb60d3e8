#include <strings.h>

#include "adapter/korvinel.h"
#include "adapter/spsql.h"
#include "adapter/spsql_internal.h"
#include "dbclient/sqlruntime.h"
#include "foundation/zuengine.h"
#include "foundation/zunativecallerror.h"

// The names under which compiled modules call the run-time SQL services and
// the adapter's own routines, and what each is bound to when a module is
// read back from an image. The executor calls them as C functions, so each
// is bound through its boundary entry: whatever it raises stays in the
// native error slot and is raised by the caller after the call.

namespace {

template <auto Service>
void* Bound() {
  return reinterpret_cast<void*>(&ZuNativeBoundary<Service>::Entry);
}

struct BoundService {
  const char* name;
  void* entry;
};

const BoundService kBoundServices[] = {
    {"sqlastrt", Bound<&sqlastrt>()},
    {"sqlaaloc", Bound<&sqlaaloc>()},
    {"sqlastlv", Bound<&sqlastlv>()},
    {"sqlacall", Bound<&sqlacall>()},
    {"sqlastop", Bound<&sqlastop>()},
    {"sqlastls", Bound<&sqlastls>()},
    {"sqlausda", Bound<&sqlausda>()},
    {"sqlastlv2", Bound<&sqlastlv>()},
    {"sqlastlv3", Bound<&sqlastlv>()},
    {"sqlastlv5", Bound<&sqlastlv>()},
    {"sqlasetv3", Bound<&sqlasetv>()},
    {"sqlasetv5", Bound<&sqlasetv>()},
    {"sqlastlvArr", Bound<&sqlasetv>()},
    {"sqlastlvArr2", Bound<&sqlasetv>()},
    {"spcparray", Bound<&spcparray>()},
    {"_getSPPath", Bound<&_getSPPath>()},
};

}  // namespace

void* EmbeddedSqlService(const char* name) {
  if (!name) return nullptr;
  for (const BoundService& service : kBoundServices)
    if (strcasecmp(service.name, name) == 0) return service.entry;
  return nullptr;
}

void InstallEmbeddedSqlServices() {
  ZuEngineServices services = ZuGetEngineServices();
  services.nativeService = EmbeddedSqlService;
  services.captureExecSql = spsql_internal::CaptureExecSql;
  services.compileExecSql = spsql_internal::CompileExecSql;
  services.finishPrecompile = spsql_internal::FinishPrecompile;
  ZuSetEngineServices(services);
}
