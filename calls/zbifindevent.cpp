// Whether a registry class raises an event of a name: what the compiler
// asks before it declares the event of an On Event statement.
#include "broker/zynclass.h"
#include "broker/zynevent.h"
#include "broker/zynfunction.h"
#include "calls/zbiclassobject.h"
#include "calls/zbievents.h"
#include "calls/zbievents_internal.h"
#include "foundation/zustrutil.h"
#include "symbols/bisym.h"

namespace {

constexpr uint8_t kFunctionFilter = 0x3F;

// The interface's own functions, then its bases', each from the last to
// the first; names compared without regard to case.
ZynFunction* FindEventFunction(ZynClass* eventInterface, const char* name) {
  ZynVector functions = eventInterface->Members(false, kFunctionFilter);
  for (int32_t i = functions.Count() - 1; i >= 0; --i) {
    ZuAtom* functionName = functions.At(i)->Name();
    if (functionName && ZuStrICmp(functionName->Text(), name) == 0)
      return static_cast<ZynFunction*>(functions.At(i));
  }
  ZynVector bases = eventInterface->Bases();
  for (int32_t i = bases.Count() - 1; i >= 0; --i)
    if (ZynFunction* found = FindEventFunction(static_cast<ZynClass*>(bases.At(i)), name))
      return found;
  return nullptr;
}

}  // namespace

ZynFunction* ZbiFindEventFunction(BiSymbol* classSymbol, const char* name) {
  ZynClass* cls = ZbiRegistryClassOf(classSymbol);
  ZynEventMixin* events = cls ? ZbiEventMixinOf(cls) : nullptr;
  ZynClass* const* interfaces = events ? events->EventInterfaces() : nullptr;
  if (!interfaces || !name) return nullptr;
  int32_t count = 0;
  while (interfaces[count]) ++count;
  for (int32_t i = count - 1; i >= 0; --i)
    if (ZynFunction* found = FindEventFunction(interfaces[i], name)) return found;
  return nullptr;
}

bool ZbiFindEvent(BiSymbol* classSymbol, const char* name) {
  return ZbiFindEventFunction(classSymbol, name) != nullptr;
}
