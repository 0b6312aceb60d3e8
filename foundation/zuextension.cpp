/*
 * Keeps the loaded extensions in a list of counted entries. Get answers from the list or loads the
 * library, calls its entry point and hands the result to Add; Unload undoes this when the count
 * reaches zero. Queries walk the list in the order of adding.
 */
#include "foundation/zuextension.h"

#include "foundation/zustrutil.h"

namespace {
constexpr const char kEntryName[] = "ZuLibraryExtension";
}  // namespace

ZuExtensionRegistry::~ZuExtensionRegistry() {
  // Entries go whatever their counts, so extension pointers still held elsewhere end with the
  // registry.
  for (int32_t i = 0; i < entries_.Count(); ++i) Destroy(EntryAt(i));
  entries_.RemoveAll();
}

void ZuExtensionRegistry::Destroy(Entry* entry) {
  // The object must go before its library is released, since its code lives there.
  entry->object->Destroy();
  if (entry->library != nullptr) entry->library->Release();
  delete entry;
}

int32_t ZuExtensionRegistry::AddRef() { return ++references_; }

int32_t ZuExtensionRegistry::Release() {
  int32_t remaining = --references_;
  if (remaining > 0) return remaining;
  delete this;
  return 0;
}

ZuExtension* ZuExtensionRegistry::Get(const char* name) {
  if (name == nullptr) return nullptr;
  // Searches from the end, so of two entries with the same name the last added wins.
  for (int32_t i = entries_.Count() - 1; i >= 0; --i) {
    Entry* entry = EntryAt(i);
    if (ZuStrICmp(entry->name.Text(), name) == 0) {
      ++entry->references;
      return entry->object;
    }
  }
  ZuLibrary* library = loader_.Load(name);
  if (library == nullptr) return nullptr;
  auto entryPoint = reinterpret_cast<ZuLibraryExtensionEntry>(library->GetProc(kEntryName));
  ZuExtension* extension = entryPoint ? entryPoint(1, 0) : nullptr;
  if (extension == nullptr) {
    // No entry has taken over the library yet, so its reference is dropped here.
    library->Release();
    return nullptr;
  }
  Add(name, extension, library);
  return extension;
}

void ZuExtensionRegistry::Add(const char* name, ZuExtension* extension, ZuLibrary* library) {
  // The count of 1 is the caller's reference: two Get calls need two Unload calls.
  entries_.Append(new Entry{ZuString(name), 1, library, extension});
}

void ZuExtensionRegistry::Unload(ZuExtension* extension) {
  if (extension == nullptr) return;
  for (int32_t i = 0; i < entries_.Count(); ++i) {
    Entry* entry = EntryAt(i);
    if (entry->object != extension) continue;
    if (--entry->references > 0) return;
    entries_.RemoveAt(i);
    Destroy(entry);
    return;
  }
}

intptr_t ZuExtensionRegistry::QueryFirst(int32_t query) {
  for (int32_t i = 0; i < entries_.Count(); ++i) {
    if (intptr_t answer = EntryAt(i)->object->Query(query)) return answer;
  }
  return 0;
}

bool ZuExtensionRegistry::Enumerate(int32_t query, ZuExtensionCallback callback, void* user) {
  bool any = false;
  for (int32_t i = 0; i < entries_.Count(); ++i) {
    if (intptr_t answer = EntryAt(i)->object->Query(query)) {
      callback(user, answer);
      any = true;
    }
  }
  return any;
}
