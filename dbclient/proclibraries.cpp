#include "dbclient/proclibraries.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "dbclient/pathwatch.h"
#include "dbclient/procconfig.h"
#include "dbclient/sqlcodes.h"
#include "platform/dynlib.h"

namespace {

// The most library paths whose resolution is kept; beyond it they are all
// resolved again (a caller may name one file by any number of paths).
constexpr size_t kResolvedNamesMax = 1024;

// One version of a file: a replaced or rewritten file differs in at least
// one of these, also within the same second.
struct FileVersion {
  dev_t device;
  ino_t inode;
  off_t size;
  struct timespec modified;

  explicit FileVersion(const struct stat& status)
      : device(status.st_dev), inode(status.st_ino), size(status.st_size), modified(status.st_mtim) {}
  bool operator==(const FileVersion& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

// A loaded procedure library and the version of the file it was loaded
// from, by its resolved path.
struct LoadedLibrary {
  void* handle;
  FileVersion version;
};
std::map<std::string, LoadedLibrary> loaded;
// The entries found in each loaded library, by name (only entries that
// exist: a library has as many as it defines).
std::map<void*, std::map<std::string, void*>> entries;
// The resolved path of each library file that a call named.
std::map<std::string, std::string> resolvedNames;

void Unload(const std::string& path) {
  auto found = loaded.find(path);
  if (found == loaded.end()) return;
  entries.erase(found->second.handle);
  dlclose(found->second.handle);
  loaded.erase(found);
}

// Loads a private copy of the file under a name of its own, for a library
// whose earlier version stays mapped (one marked not to be unloaded): the
// dynamic loader would hand back that old object for the path. The copy is
// unlinked at once; its mapping stays.
void* LoadPrivateCopy(const std::string& path, std::string* reason) {
  char name[] = "/tmp/tq5srv-XXXXXX";
  int copy = mkstemp(name);
  int original = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool copied = copy >= 0 && original >= 0;
  char buffer[65536];
  for (ssize_t got; copied && (got = read(original, buffer, sizeof buffer)) != 0;) {
    copied = got > 0 && write(copy, buffer, static_cast<size_t>(got)) == got;
  }
  if (original >= 0) close(original);
  if (copy >= 0) close(copy);
  void* handle = copied ? dlopen(name, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (handle == nullptr) {
    const char* text = copied ? dlerror() : nullptr;
    *reason = text != nullptr ? text : path + ": cannot be copied";
  }
  unlink(name);
  return handle;
}

// The library, loaded again when its file changed since it was loaded: the
// dynamic loader would hand back the old object for a path still loaded, so
// the old one is closed first.
void* Load(const std::string& path, std::string* reason) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    *reason = path + ": " + std::strerror(errno);
    return nullptr;
  }
  bool replaced = false;
  auto found = loaded.find(path);
  if (found != loaded.end()) {
    if (found->second.version == FileVersion(status)) return found->second.handle;
    Unload(path);
    replaced = true;
  }
  void* handle = nullptr;
  if (replaced) {
    if (void* old = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
      dlclose(old);
      handle = LoadPrivateCopy(path, reason);
      if (handle == nullptr) return nullptr;
    }
  }
  if (handle == nullptr) handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = dlerror();
    *reason = text != nullptr ? text : path;
    return nullptr;
  }
  loaded.insert_or_assign(path, LoadedLibrary{handle, FileVersion(status)});
  return handle;
}

// The library file that the path names, by the name rule (not yet
// resolved).
bool LibraryFile(const std::string& path, std::string* file, int32_t* code, std::string* reason) {
  *file = path;
  for (char& c : *file) {
    if (c == '\\') c = '/';
  }
  if (file->empty()) {
    *code = kSqlcodeProcedureNotFound;
    *reason = "no library named";
    return false;
  }
  // A path relative to the server's working directory names nothing.
  if (file->find('/') != std::string::npos && (*file)[0] != '/') {
    *code = kSqlcodeProcedurePathRefused;
    *reason = *file + ": neither absolute nor a bare name";
    return false;
  }
  if (file->find('/') == std::string::npos) {
    const char* server = std::getenv("SPSERVER");
    if (server == nullptr || server[0] == '\0') {
      *code = kSqlcodeProcedureNotFound;
      *reason = *file + ": SPSERVER is not set";
      return false;
    }
    *file = std::string(server) + "/function/" + *file;
  }
  bool named = file->size() > 4 && strcasecmp(file->c_str() + file->size() - 4, ".dll") == 0;
  *file = PlatformLibraryFileName(named ? *file : *file + ".dll");
  return true;
}

// The file's real path, which must lie inside one of the directories.
bool ResolveInside(const std::string& file, const std::vector<std::string>& directories, std::string* resolved,
                   int32_t* code, std::string* reason) {
  char buffer[PATH_MAX];
  if (realpath(file.c_str(), buffer) == nullptr) {
    *code = kSqlcodeProcedureNotFound;
    *reason = "no such library " + file;
    return false;
  }
  if (!PathInside(buffer, directories)) {
    *code = kSqlcodeProcedurePathRefused;
    *reason = buffer;
    return false;
  }
  *resolved = buffer;
  return true;
}

}  // namespace

bool ResolveProcedureLibrary(const std::string& path, const std::vector<std::string>& directories,
                             std::string* resolved, int32_t* code, std::string* reason) {
  std::string file;
  return LibraryFile(path, &file, code, reason) && ResolveInside(file, directories, resolved, code, reason);
}

void* ProcedureLibraryEntry(void* library, const std::string& name) {
  std::map<std::string, void*>& known = entries[library];
  auto found = known.find(name);
  if (found != known.end()) return found->second;
  void* entry = PlatformLibraryOwnSymbol(library, name.c_str());
  if (entry != nullptr) known.emplace(name, entry);
  return entry;
}

void* LoadProcedureLibrary(const std::string& path, const std::vector<std::string>& directories,
                           int32_t* code, std::string* reason) {
  std::string file;
  if (!LibraryFile(path, &file, code, reason)) return nullptr;
  // The file the path names now: when it is the very file loaded for the
  // path before, so is the answer. Where the path watch knows that nothing
  // changed since the path was last looked at, it need not be looked at.
  auto named = resolvedNames.find(file);
  if (named != resolvedNames.end() && PathUnchanged(file)) {
    auto found = loaded.find(named->second);
    if (found != loaded.end()) return found->second.handle;
  }
  // A path outside the procedure directories is refused before it is
  // watched: the watches a worker holds count against its user's.
  std::string resolved;
  if (!ResolveInside(file, directories, &resolved, code, reason)) return nullptr;
  WatchPath(file);
  struct stat status;
  if (stat(file.c_str(), &status) != 0) {
    *code = kSqlcodeProcedureNotFound;
    *reason = "no such library " + file;
    return nullptr;
  }
  if (named != resolvedNames.end()) {
    auto found = loaded.find(named->second);
    if (found != loaded.end() && found->second.version == FileVersion(status)) return found->second.handle;
  }
  // Resolved again once watched: a change after the first look is seen.
  if (!ResolveInside(file, directories, &resolved, code, reason)) return nullptr;
  void* handle = Load(resolved, reason);
  if (handle == nullptr) {
    *code = kSqlcodeProcedureNotFound;
    return nullptr;
  }
  if (resolvedNames.size() >= kResolvedNamesMax) resolvedNames.clear();
  resolvedNames.insert_or_assign(file, resolved);
  return handle;
}
