#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/zulibrary.h"
#include "foundation/zuptrarray.h"
#include "foundation/zustring.h"

// What an extension library makes through its exported entry point
// "ZuLibraryExtension" (called with 1 and 0). The object lives in the
// library's own code: the registry only queries it and, when it is done with
// it, has it destroy itself.
class ZuExtension {
public:
  // The answer to a query, pointer-wide since an answer may be the address
  // of a routine of the library; 0 for none.
  virtual intptr_t Query(int32_t query) = 0;
  // Frees the object.
  virtual void Destroy() = 0;

protected:
  ~ZuExtension() = default;
};

using ZuLibraryExtensionEntry = ZuExtension* (*)(int32_t, int32_t);
using ZuExtensionCallback = void (*)(void* user, intptr_t answer);

// Loads extension libraries by name with its own loader and keeps their
// extensions, counted, in the order they were added. Counted itself: 1
// after construction; the last Release deletes it.
class ZuExtensionRegistry {
public:
  ZuExtensionRegistry() = default;
  ZuExtensionRegistry(const ZuExtensionRegistry&) = delete;
  ZuExtensionRegistry& operator=(const ZuExtensionRegistry&) = delete;

  int32_t AddRef();
  int32_t Release();

  // The extension of that library (names compared without regard to case),
  // with a new reference; loads the library and creates the extension the
  // first time. NULL for a NULL name, a missing library or entry point, or
  // an entry point that makes nothing.
  ZuExtension* Get(const char* name);
  // Appends the extension under the name with the count 1; the library (may
  // be NULL) is released when the extension goes.
  void Add(const char* name, ZuExtension* extension, ZuLibrary* library);
  // Drops one reference; the last destroys the extension, releases its
  // library and removes it. Nothing for NULL or an unknown extension.
  void Unload(ZuExtension* extension);

  // The first non-zero answer to the query, in list order; 0 when none.
  intptr_t QueryFirst(int32_t query);
  // Calls back with every non-zero answer; whether there was any.
  bool Enumerate(int32_t query, ZuExtensionCallback callback, void* user);

  // The registry's library loader, through which other libraries (those
  // that BASIC programs declare routines of) load by the same rules.
  ZuLibraryLoader& Loader() { return loader_; }

private:
  struct Entry {
    ZuString name;
    std::atomic<int32_t> references;
    ZuLibrary* library;
    ZuExtension* object;
  };

  ~ZuExtensionRegistry();
  Entry* EntryAt(int32_t index) const { return static_cast<Entry*>(entries_.GetAt(index)); }
  static void Destroy(Entry* entry);

  std::atomic<int32_t> references_{1};
  ZuPtrArray entries_;  // of Entry, in the order they were added
  ZuLibraryLoader loader_;
};
