/*
 * Turns library names into file names and loads, queries and closes shared objects through the
 * dlopen family. A handle from PlatformLibraryOpen serves the symbol lookups until
 * PlatformLibraryClose gives it up. The own-symbol check and the own-directory lookup both use
 * dladdr1 to learn which loaded object contains an address.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

std::string PlatformLibraryFileName(const std::string& name) {
  static constexpr char kExtension[] = ".dll";
  static constexpr size_t kExtensionLength = sizeof(kExtension) - 1;
  size_t start = name.rfind('/');
  start = start == std::string::npos ? 0 : start + 1;
  size_t baseLength = name.size() - start;
  // A bare ".dll" has no stem and stays unchanged. "sub/Foo.DLL" has its last component at 4 with
  // length 7, giving "sub/libFoo.so".
  if (baseLength <= kExtensionLength ||
      strcasecmp(name.c_str() + name.size() - kExtensionLength, kExtension) != 0) {
    return name;
  }
  return name.substr(0, start) + "lib" +
         name.substr(start, baseLength - kExtensionLength) + ".so";
}

void* PlatformLibraryOpen(const char* file) { return dlopen(file, RTLD_NOW | RTLD_LOCAL); }

bool PlatformLibraryIsLoaded(const char* file) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  // A successful RTLD_NOLOAD open still adds a reference, which must be dropped or the library
  // could never be unloaded.
  dlclose(handle);
  return true;
}

void* PlatformLibrarySymbol(void* handle, const char* name) { return dlsym(handle, name); }

void* PlatformLibraryOwnSymbol(void* handle, const char* name) {
  void* symbol = dlsym(handle, name);
  link_map* library = nullptr;
  link_map* holder = nullptr;
  Dl_info info;
  if (symbol == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &library) != 0 ||
      dladdr1(symbol, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0)
    return nullptr;
  // dlsym also searches the handle's dependencies, so the object holding the address must be the
  // handle's own.
  return holder == library ? symbol : nullptr;
}

void PlatformLibraryClose(void* handle) { dlclose(handle); }

namespace {

// The file of the object that holds this code: the main program has no name
// in the link map, so its file is read from /proc.
std::string OwnFile() {
  Dl_info info;
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&OwnFile), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) == 0 ||
      map == nullptr) {
    return {};
  }
  char resolved[PATH_MAX];
  if (map->l_name != nullptr && map->l_name[0] != '\0') {
    return realpath(map->l_name, resolved) ? resolved : std::string();
  }
  // readlink adds no terminator, so one byte is kept free for it.
  ssize_t length = readlink("/proc/self/exe", resolved, sizeof(resolved) - 1);
  if (length <= 0) return {};
  resolved[length] = '\0';
  return resolved;
}

}  // namespace

std::string PlatformOwnDirectory() {
  static const std::string directory = [] {
    std::string file = OwnFile();
    size_t slash = file.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : file.substr(0, slash);
  }();
  return directory;
}
