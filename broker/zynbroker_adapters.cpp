// Finding, loading and registering the adapters of the broker, and the
// allocator they agree on.
#include "broker/zynbroker.h"
#include "foundation/zulog.h"

// Compares atoms by pointer, so a name that differs only in case counts as not registered.
bool ZynBroker::IsRegistered(ZuAtom* name) const {
  for (int32_t i = 0; i < adapters_.Count(); ++i)
    if (adapters_.At(i)->Name() == name) return true;
  return false;
}

ZynVector ZynBroker::Adapters(int32_t noLoad) {
  if (!noLoad) {
    // Registration may add configured adapters' names: the list is copied.
    const std::vector<ZynConfiguredAdapter> configured = configured_;
    // The check is repeated for each line because one library may register several adapters: when
    // two lines name the same library and the first load registers both names, the second line
    // loads nothing.
    for (const ZynConfiguredAdapter& adapter : configured)
      if (!IsRegistered(adapter.name)) LoadAdapterLibrary(adapter.library.Text(), nullptr);
    // Reporting waits for a second pass, since a library loaded later may still have registered an
    // earlier name.
    for (const ZynConfiguredAdapter& adapter : configured)
      if (!IsRegistered(adapter.name)) ReportMissing(adapter);
    if (adapters_.Count() > 0 && !chosen_) ResolveAllocator();
  }
  return ZynVector(adapters_, true);
}

ZynAdapter* ZynBroker::FindAdapter(ZuAtom* name, int32_t caseInsensitive, int32_t noLoad) {
  ZynAdapter* result = nullptr;
  for (int32_t i = 0; i < adapters_.Count() && !result; ++i) {
    if (ZynNamesMatch(adapters_.At(i)->Name(), name, caseInsensitive))
      result = static_cast<ZynAdapter*>(adapters_.At(i));
  }
  if (result) {
    result->AddRef();
  } else if (!noLoad && !ZynNamesMatch(lastMissing_, name, caseInsensitive)) {
    // Remembered before loading, so asking for the same missing name twice in a row loads nothing
    // the second time. Only the latest name is kept: after misses for A, B and A again, the
    // configured library of A is asked for once more.
    lastMissing_ = name;
    const std::vector<ZynConfiguredAdapter> configured = configured_;
    for (const ZynConfiguredAdapter& adapter : configured) {
      if (!ZynNamesMatch(adapter.name, name, caseInsensitive)) continue;
      // This vector collects what the library registers and ends with the block, so the result
      // takes its own reference first.
      ZynVector registered(true);
      if (LoadAdapterLibrary(adapter.library.Text(), &registered)) {
        for (int32_t i = 0; i < registered.Count() && !result; ++i) {
          if (ZynNamesMatch(registered.At(i)->Name(), name, caseInsensitive)) {
            result = static_cast<ZynAdapter*>(registered.At(i));
            result->AddRef();
          }
        }
      }
      // Only the first configured line that matches is tried, whether or not its library delivers
      // the adapter.
      break;
    }
  }
  if (result && !chosen_) ResolveAllocator();
  return result;
}

int32_t ZynBroker::LoadAdapterLibrary(const char* library, ZynVector* registered) {
  ZuExtension* extension = ExtensionRegistry()->Get(library);
  if (!extension) {
    ZuLog(ZU_LOG_ERROR, "Could not load adapter DLL %s", library ? library : "");
    return 0;
  }
  for (ZuExtension* done : registeredLibraries_)
    if (done == extension) return 0;
  auto registration = reinterpret_cast<ZynAdapterRegistration>(
      extension->Query(ZynQueryRegistration));
  if (!registration) return 0;
  // Recorded before the registration runs, so a nested load of the same library answers 0 instead
  // of registering twice. A registration that fails is not repeated either.
  registeredLibraries_.push_back(extension);
  return registration(this, registered);
}

void ZynBroker::ReportMissing(const ZynConfiguredAdapter& adapter) {
  for (ZuAtom* reported : reportedMissing_)
    if (reported == adapter.name) return;
  reportedMissing_.push_back(adapter.name);
  ZuLog(ZU_LOG_ERROR, "pelland.ini: adapter %s is not registered by library %s",
        adapter.name->Text(), adapter.library.Text());
}

int32_t ZynBroker::ResolveAllocator() {
  if (chosen_) return -1;
  ZynAllocatorInfo* deciding = nullptr;
  ZynAllocatorInfo* candidate = nullptr;
  // The first adapter that is not flexible decides and ends the search; failing that, the first
  // flexible one wins. With flexible A, flexible B and inflexible C, the choice is C's allocator;
  // without C it is A's.
  for (int32_t i = 0; i < adapters_.Count() && !deciding; ++i) {
    auto* mixin = static_cast<ZynAllocatorMixin*>(
        adapters_.At(i)->Mixin(ZynAllocatorMixinId, ZuMixinOwner()));
    if (!mixin) continue;
    ZynAllocatorInfo* allocator = mixin->Allocator();
    if (!allocator) continue;
    if (!mixin->IsFlexible()) deciding = allocator;
    else if (!candidate) candidate = allocator;
  }
  // Only the pointer is kept, so the adapter's record must stay valid as long as the choice is
  // used.
  chosen_ = deciding ? deciding : candidate ? candidate : &defaultAllocator_;
  for (int32_t i = 0; i < adapters_.Count(); ++i) {
    auto* mixin = static_cast<ZynAllocatorMixin*>(
        adapters_.At(i)->Mixin(ZynAllocatorMixinId, ZuMixinOwner()));
    if (mixin) mixin->UseAllocator(chosen_);
  }
  return 0;
}
