#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/zupath.h"

class ZuLibraryLoader;

// A loaded dynamic library with its symbol lookup. Counted: 1 after it is
// opened; Release drops a reference (through the owning loader when there
// is one).
class ZuLibrary {
public:
  ZuLibrary(const ZuLibrary&) = delete;
  ZuLibrary& operator=(const ZuLibrary&) = delete;

  // The address of the export, or NULL.
  virtual void* GetProc(const char* name) = 0;

  int32_t AddRef();
  // Drops one reference; when none remain or force is set, destroys the
  // library and returns 0, else returns the remaining count.
  int32_t Unref(int32_t force);
  int32_t Release();

  // The text the library was opened with.
  const char* Name() const { return name_.c_str(); }

protected:
  ZuLibrary(const char* name, ZuLibraryLoader* owner);
  virtual ~ZuLibrary() = default;

private:
  friend class ZuLibraryLoader;
  ZuLibraryLoader* owner_;
  std::string cacheKey_;  // the name the owning loader caches it under
  std::atomic<int32_t> references_{1};
  std::string name_;
};

// A library opened with the dynamic loader.
class ZuDll : public ZuLibrary {
public:
  // Opens the file ("X.dll" is the file "libX.so"; a name without '/' is
  // looked for by the dynamic loader). NULL when it cannot be loaded.
  static ZuDll* Open(const char* path, ZuLibraryLoader* owner);

  // The export of that name, else the one named "_" and the name, else NULL.
  void* GetProc(const char* name) override;

private:
  ZuDll(const char* name, ZuLibraryLoader* owner, void* handle);
  ~ZuDll() override;

  void* handle_;
};

// Loads libraries by name and caches them, counted, under that name. A name
// without '/' is looked for in the directory of the program or library that
// holds this code, then in the search list (the Windows directory, behind
// whatever the caller adds), then by the dynamic loader's defaults; never in
// the current directory nor along PATH.
class ZuLibraryLoader {
public:
  ZuLibraryLoader();
  // Destroys every cached library whatever its count.
  virtual ~ZuLibraryLoader();
  ZuLibraryLoader(const ZuLibraryLoader&) = delete;
  ZuLibraryLoader& operator=(const ZuLibraryLoader&) = delete;

  // A new reference to the library; NULL when it is not found or fails to
  // load. A name without extension is tried with ".dll" as well.
  virtual ZuLibrary* Load(const char* name);
  // Drops one reference of the library cached under the name; returns the
  // remaining count (0 when it was destroyed or the name is not cached).
  virtual int32_t Unload(const char* name);
  // The cached library with a new reference, or NULL.
  virtual ZuLibrary* Find(const char* name);

  ZuSearchPath& SearchPath() { return searchPath_; }

private:
  ZuLibrary* OpenFound(const std::string& file, bool* found);
  ZuLibrary* Cache(const char* name, ZuLibrary* library);

  std::unordered_map<std::string, ZuLibrary*> cache_;
  ZuSearchPath searchPath_;
};

// The directory of the program or library that holds this code.
ZuPathName ZuSystemDirectory();
