/*
 * Resolves a declared routine's entry point and parameter descriptors on demand and keeps both
 * with its symbol, so later calls reuse them. ResolveNativeRoutine and NativeParameters share one
 * binding block, and whichever runs first allocates it. ReleaseExternalBinding drops the library
 * and the entry but leaves the block in place.
 */
#include "calls/binativeroutine.h"

#include <cstring>

#include "broker/zynbroker.h"
#include "calls/bicallfailure.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zuextension.h"
#include "foundation/zulibrary.h"
#include "symbols/bisym.h"

namespace {

// What the symbol keeps (ZuMalloc, freed with the symbol): the library and
// the parameters, which follow the record.
struct NativeBinding {
  ZuLibrary* library;
  int32_t parameterCount;
  // Needed beside the count, which is set at allocation while the descriptors are still zero.
  bool parametersBuilt;

  // The array starts right behind the record, so this holds only for a block that BindingOf sized;
  // a copied NativeBinding would have no descriptors after it.
  NativeParameter* Parameters() { return reinterpret_cast<NativeParameter*>(this + 1); }
};

int32_t DeclaredParameterCount(BiSymbol* routine) {
  int32_t count = 0;
  for (BiSymbol* p = routine->kindWords.routine.parameters; p; p = p->sibling) ++count;
  return count;
}

NativeBinding* BindingOf(BiSymbol* routine) {
  RoutineWords& words = routine->kindWords.routine;
  if (!words.externalBinding) {
    const int32_t count = DeclaredParameterCount(routine);
    const size_t size = sizeof(NativeBinding) + sizeof(NativeParameter) * static_cast<size_t>(count);
    // Zeroed memory serves as the initial state: no library, descriptors not built. With two
    // parameters the block is the record plus two NativeParameter entries.
    auto* binding = static_cast<NativeBinding*>(ZuCalloc(1, static_cast<uint32_t>(size)));
    if (!binding) RaiseError(kInsufficientMemory);
    binding->parameterCount = count;
    words.externalBinding = binding;
  }
  return static_cast<NativeBinding*>(words.externalBinding);
}

ZuLibrary* LoadLibraryOf(BiSymbol* routine) {
  const char* name = routine->kindWords.routine.libraryName;
  if (!name || !*name) RaiseError(kNoEntryPoint);
  ZuExtensionRegistry* registry = ZynBroker::Acquire()->ExtensionRegistry();
  if (!registry) InternalError(-1, __LINE__, "bievcall");
  ZuLibrary* library = registry->Loader().Load(name);
  if (!library) RaiseWithName(kCannotLoadDll, name);
  return library;
}

}  // namespace

void* ResolveNativeRoutine(BiSymbol* routine) {
  RoutineWords& words = routine->kindWords.routine;
  if (words.resolvedEntry) return words.resolvedEntry;
  const char* entryName = words.aliasName && *words.aliasName ? words.aliasName : routine->name;
  // An export is found by name only: an ordinal has nothing to name.
  if (entryName[0] == '#') RaiseError(kNoEntryPoint);
  NativeBinding* binding = BindingOf(routine);
  // Stored before the entry is looked up, so after a failed lookup the next attempt finds the
  // library already held.
  if (!binding->library) binding->library = LoadLibraryOf(routine);
  void* entry = binding->library->GetProc(entryName);
  if (!entry) RaiseError(kNoEntryPoint);
  words.resolvedEntry = entry;
  return entry;
}

const NativeParameter* NativeParameters(BiSymbol* routine, int32_t* count) {
  NativeBinding* binding = BindingOf(routine);
  if (!binding->parametersBuilt) {
    NativeParameter* parameter = binding->Parameters();
    // Walks the same list that sized the block; a parameter added since then would be written past
    // its end.
    for (BiSymbol* p = routine->kindWords.routine.parameters; p; p = p->sibling, ++parameter) {
      const bool text = p->typeCode == kTypeString || p->typeCode == kTypeFixedString;
      parameter->typeCode = text ? kTypeCString : p->typeCode;
      parameter->byReference = (p->flags & kFlagByRef) != 0;
    }
    binding->parametersBuilt = true;
  }
  *count = binding->parameterCount;
  return binding->Parameters();
}

void ReleaseExternalBinding(BiSymbol* routine) {
  auto* binding = static_cast<NativeBinding*>(routine->kindWords.routine.externalBinding);
  // Cleared even when there is no binding, since the address is useless once the library is
  // released. A later resolve starts again from the library name.
  routine->kindWords.routine.resolvedEntry = nullptr;
  if (!binding || !binding->library) return;
  binding->library->Release();
  binding->library = nullptr;
}
