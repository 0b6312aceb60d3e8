/*
 * Opens dynamic libraries and shares them by name through a counted cache. Load tries the cache,
 * then a library already in the process, then the file search, and Cache records what was opened.
 * Release of a cached library goes back through its loader, so that the cache entry disappears
 * together with the object.
 */
#include "foundation/zulibrary.h"

#include "platform/dynlib.h"
#include "platform/profile.h"

ZuLibrary::ZuLibrary(const char* name, ZuLibraryLoader* owner) : owner_(owner), name_(name) {}

int32_t ZuLibrary::AddRef() { return ++references_; }

// Leaves the loader's cache alone, so a cached library must be dropped through Release or Unload,
// or its entry would dangle.
int32_t ZuLibrary::Unref(int32_t force) {
  int32_t remaining = --references_;
  if (remaining > 0 && force == 0) return remaining;
  delete this;
  return 0;
}

int32_t ZuLibrary::Release() {
  if (owner_ != nullptr && !cacheKey_.empty()) return owner_->Unload(cacheKey_.c_str());
  return Unref(0);
}

ZuDll::ZuDll(const char* name, ZuLibraryLoader* owner, void* handle)
    : ZuLibrary(name, owner), handle_(handle) {}

ZuDll::~ZuDll() { PlatformLibraryClose(handle_); }

ZuDll* ZuDll::Open(const char* path, ZuLibraryLoader* owner) {
  if (path == nullptr) return nullptr;
  void* handle = PlatformLibraryOpen(PlatformLibraryFileName(path).c_str());
  return handle ? new ZuDll(path, owner, handle) : nullptr;
}

void* ZuDll::GetProc(const char* name) {
  if (void* address = PlatformLibrarySymbol(handle_, name)) return address;
  return PlatformLibrarySymbol(handle_, ("_" + std::string(name)).c_str());
}

ZuLibraryLoader::ZuLibraryLoader() {
  searchPath_.InsertAt(ZuPathName::Verbatim(PlatformWindowsDirectory().c_str()), 0);
}

ZuLibraryLoader::~ZuLibraryLoader() {
  // Unref rather than Release, because Release would erase entries from the map during this loop.
  for (auto& [name, library] : cache_) library->Unref(1);
}

ZuLibrary* ZuLibraryLoader::Find(const char* name) {
  if (name == nullptr) return nullptr;
  auto entry = cache_.find(name);
  if (entry == cache_.end()) return nullptr;
  entry->second->AddRef();
  return entry->second;
}

ZuLibrary* ZuLibraryLoader::Cache(const char* name, ZuLibrary* library) {
  if (library != nullptr) {
    // A non-empty key is what makes Release go through Unload. A NULL library is not recorded, so
    // a failed name is searched again on the next Load.
    library->cacheKey_ = name;
    cache_[name] = library;
  }
  return library;
}

// Opens the library file when it is found: an absolute path as it stands; a
// relative one in the system directory, then along the search list; a bare
// file name, failing those, by the dynamic loader's own search. *found tells
// whether the search ended (a file found that fails to load gives NULL).
ZuLibrary* ZuLibraryLoader::OpenFound(const std::string& file, bool* found) {
  ZuPathName path = ZuPathName::Verbatim(file.c_str());
  if (path.IsAbsolute()) {
    *found = path.Exists();
    return *found ? ZuDll::Open(path.Text(), this) : nullptr;
  }
  ZuPathName located = ZuSystemDirectory();
  // When the file exists, located already holds its full path; otherwise the result of the search
  // list replaces it.
  if (located.IsEmpty() || !located.Append(path).Exists()) {
    located = searchPath_.FindInDirectories(path);
  }
  if (!located.IsEmpty()) {
    *found = true;
    return ZuDll::Open(located.Text(), this);
  }
  ZuLibrary* library = nullptr;
  // A relative path with a slash is not passed on, since the dynamic loader would resolve it
  // against the current directory.
  if (file.find('/') == std::string::npos) library = ZuDll::Open(file.c_str(), this);
  *found = library != nullptr;
  return library;
}

ZuLibrary* ZuLibraryLoader::Load(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  // Find has already added the caller's reference.
  if (ZuLibrary* cached = Find(name)) return cached;
  std::string file = PlatformLibraryFileName(ZuPathName::Verbatim(name).Text());
  // A bare name already loaded in the process is opened by that name, ahead of any directory
  // search.
  if (file.find('/') == std::string::npos && PlatformLibraryIsLoaded(file.c_str())) {
    return Cache(name, ZuDll::Open(file.c_str(), this));
  }
  bool found = false;
  ZuLibrary* library = OpenFound(file, &found);
  // A file that was found but failed to load ends the search, so the second name is tried only
  // when nothing was found.
  if (!found && ZuPathName::Verbatim(name).Extension().IsEmpty()) {
    library = OpenFound(PlatformLibraryFileName(file + ".dll"), &found);
  }
  return Cache(name, library);
}

int32_t ZuLibraryLoader::Unload(const char* name) {
  if (name == nullptr) return 0;
  auto entry = cache_.find(name);
  if (entry == cache_.end()) return 0;
  int32_t remaining = entry->second->Unref(0);
  // Release passes the library's own cacheKey_ as name, and Unref has just destroyed it, so the
  // entry is erased by iterator and name is not read again.
  if (remaining == 0) cache_.erase(entry);
  return remaining;
}

ZuPathName ZuSystemDirectory() { return ZuPathName::Verbatim(PlatformOwnDirectory().c_str()); }
