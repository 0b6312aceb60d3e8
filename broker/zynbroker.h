#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "broker/zynadapter.h"
#include "broker/zynexposure.h"
#include "broker/zynmixinids.h"
#include "broker/zynvector.h"
#include "foundation/zuextensible.h"
#include "foundation/zuextension.h"
#include "foundation/zumap.h"
#include "foundation/zuptrarray.h"
#include "foundation/zustring.h"

class ZynClass;
class ZynDefaultMixin;
class ZynTypedValue;
class ZynView;
class ZuTextReader;
class ZynTypeRegistry;
struct ZynLibraryServices;
struct ZynPathCursor;

// An allocator that adapters agree on; two are the same when their names
// are.
struct ZynAllocatorInfo {
  void* (*allocate)(size_t size);
  void (*free)(void* block);
  ZuAtom* name;

  bool Equals(const ZynAllocatorInfo& other) const { return name == other.name; }
};

// The mixin "ZU:Pellandrix.Mixin.Allocator" through which an adapter tells
// which allocator it uses and whether it can work with another.
class ZynAllocatorMixin : public ZuMixin {
public:
  virtual ZynAllocatorInfo* Allocator() = 0;
  virtual int32_t IsFlexible() = 0;
  virtual void UseAllocator(ZynAllocatorInfo* allocator) = 0;
};

// An adapter line of the configuration: the library that provides the
// adapter of that name.
struct ZynConfiguredAdapter {
  ZuString library;
  ZuAtom* name;
};

// What an adapter library's registration function is: it creates the
// library's adapters, registers them with the broker and, given a vector,
// appends them to it; non-zero on success. The extension of the library
// answers it to query 2.
using ZynAdapterRegistration = int32_t (*)(ZynBroker* broker, ZynVector* registered);
inline constexpr int32_t ZynQueryRegistration = 2;

// The process-wide registry of the object broker: the adapters of the
// object systems, the views of the clients, the adapter libraries that
// "pelland.ini" names, the broker log, the type registry and the allocator
// the adapters agree on. One call at a time.
class ZynBroker : public ZuExtensible {
public:
  // Reads the configuration.
  ZynBroker();
  // Shuts down and drops every view and adapter.
  ~ZynBroker() override;

  // The process's broker, made (and configured) on first use; never given
  // back.
  static ZynBroker* Acquire();
  // The process's broker or none; no reference.
  static ZynBroker* Current();

  // The default mixin, made on first use: the context in which the mixins
  // of every broker object are created.
  intptr_t MixinContext() override;
  // Chooses the allocator once; -1 when one was chosen already, else 0.
  virtual int32_t ResolveAllocator();
  // The services through which an adapter library builds its objects in
  // this program (its own copies of the broker's code would not share the
  // program's names).
  virtual const ZynLibraryServices* LibraryServices();

  // Registers the adapter and imports it into every view.
  void AddAdapter(ZynAdapter* adapter);
  // Registers the view and imports every adapter into it.
  void AddView(ZynView* view);
  // An owning copy of the adapters; unless noLoad, every configured
  // adapter not yet registered is loaded first (a configured name that its
  // library does not register is logged once).
  ZynVector Adapters(int32_t noLoad);
  ZynVector Views() { return ZynVector(views_, true); }
  // The registered adapter of that name, loaded when configured and
  // allowed; a new use reference, or none.
  ZynAdapter* FindAdapter(ZuAtom* name, int32_t caseInsensitive, int32_t noLoad);
  // The first registered adapter of the object system; a new use
  // reference, or none.
  ZynAdapter* AdapterBySystem(uint16_t system);
  // Loads the adapter library and runs its registration; non-zero on
  // success. A library registers once: loaded again, it answers 0.
  int32_t LoadAdapterLibrary(const char* library, ZynVector* registered);
  // Made on first use; the interpreter loads Declare'd libraries through it.
  ZuExtensionRegistry* ExtensionRegistry();
  // The object at the path (components from the cursor on); a new use
  // reference, or none.
  ZynToplevel* ResolvePath(ZynPathCursor& cursor, int32_t caseInsensitive, int32_t major,
                           int32_t minor, int32_t noLoad, uint8_t filter, ZynToplevel* hint);

  // Registers the key as an exposure of the native instance that the
  // value holds, under the class of the value's object-reference type;
  // keyClass, when given, is the class of the key itself as an instance (a
  // proxy). A key registered already is unregistered first. A null
  // instance registers nothing.
  void RegisterExposure(intptr_t key, ZynExposureCallback callback, const ZynTypedValue& value,
                        ZynClass* keyClass = nullptr);
  // Removes the exposures of the key, and the instance's record with its
  // last exposure; nothing for an unknown key.
  void UnregisterExposure(intptr_t key);
  ZynExposure* FindExposure(intptr_t key) const;
  ZynExposedInstance* FindExposedInstance(void* instance) const;

  const std::vector<ZynConfiguredAdapter>& ConfiguredAdapters() const { return configured_; }
  const ZuString& LogPath() const { return logPath_; }
  uint32_t LogMask() const { return logMask_; }
  const ZynAllocatorInfo* ChosenAllocator() const { return chosen_; }
  const ZynAllocatorInfo& DefaultAllocator() const { return defaultAllocator_; }
  ZynTypeRegistry* TypeRegistry() const { return typeRegistry_; }

private:
  // Reads "pelland.ini" from the Windows directory: adapter lines and the
  // log line; then sets up the broker log.
  void ReadConfiguration();
  void ReadLines(ZuTextReader& reader, std::vector<std::string>& warnings);
  void ConfigureLog(const std::vector<std::string>& warnings);
  bool IsRegistered(ZuAtom* name) const;
  // Logs once per name that the configured adapter's library did not
  // register it.
  void ReportMissing(const ZynConfiguredAdapter& adapter);
  // Frees every exposure and every instance record.
  void FreeExposures();

  ZynVector views_{true};
  ZynVector adapters_{true};
  std::vector<ZynConfiguredAdapter> configured_;
  ZynTypeRegistry* typeRegistry_ = nullptr;
  ZuExtensionRegistry* extensions_ = nullptr;
  ZynDefaultMixin* defaultMixin_ = nullptr;
  ZuIntMap exposuresByInstance_;  // native instance -> ZynExposedInstance
  ZuIntMap exposuresByKey_;       // key -> ZynExposure
  ZynAllocatorInfo defaultAllocator_{};
  ZynAllocatorInfo* chosen_ = nullptr;
  ZuString logPath_;
  uint32_t logMask_ = 0;
  ZuAtom* lastMissing_ = nullptr;  // the last name that no adapter answered
  std::vector<ZuExtension*> registeredLibraries_;  // whose registration ran
  std::vector<ZuAtom*> reportedMissing_;  // configured names reported as not registered
};

// Whether two names match: their atoms, or ignoring case their canonical
// atoms.
bool ZynNamesMatch(const ZuAtom* a, const ZuAtom* b, int32_t caseInsensitive);
