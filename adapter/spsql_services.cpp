#include <strings.h>

#include "adapter/korvinel.h"
#include "adapter/spsql.h"
#include "adapter/spsql_internal.h"
#include "dbclient/sqlruntime.h"
#include "foundation/zuengine.h"

// The names under which compiled modules call the run-time SQL services and
// the adapter's own routines, and what each is bound to when a module is
// read back from an image.

namespace {

struct BoundService {
  const char* name;
  void* entry;
};

const BoundService kBoundServices[] = {
    {"sqlastrt", reinterpret_cast<void*>(&sqlastrt)},
    {"sqlaaloc", reinterpret_cast<void*>(&sqlaaloc)},
    {"sqlastlv", reinterpret_cast<void*>(&sqlastlv)},
    {"sqlacall", reinterpret_cast<void*>(&sqlacall)},
    {"sqlastop", reinterpret_cast<void*>(&sqlastop)},
    {"sqlastls", reinterpret_cast<void*>(&sqlastls)},
    {"sqlausda", reinterpret_cast<void*>(&sqlausda)},
    {"sqlastlv2", reinterpret_cast<void*>(&sqlastlv)},
    {"sqlastlv3", reinterpret_cast<void*>(&sqlastlv)},
    {"sqlastlv5", reinterpret_cast<void*>(&sqlastlv)},
    {"sqlasetv3", reinterpret_cast<void*>(&sqlasetv)},
    {"sqlasetv5", reinterpret_cast<void*>(&sqlasetv)},
    {"sqlastlvArr", reinterpret_cast<void*>(&sqlasetv)},
    {"sqlastlvArr2", reinterpret_cast<void*>(&sqlasetv)},
    {"spcparray", reinterpret_cast<void*>(&spcparray)},
    {"_getSPPath", reinterpret_cast<void*>(&_getSPPath)},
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
