// A process of its own that loads the adapter library and the helper
// library, as a server's worker does, and checks that they share one client
// library:
//   client_probe ADAPTER HELPER [DATABASE USER PASSWORD]
// With a database, it stores the user's record through the adapter's
// user-id cache and opens the database through the helper with an empty
// user id. Exit status: 0 when all holds, else the number of the first
// check that failed.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

// The distinct files named libtq5cli.so that the process maps.
size_t ClientLibraryFilesMapped() {
  std::ifstream maps("/proc/self/maps");
  std::set<std::pair<std::string, std::string>> files;  // device, inode
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, access, offset, device, inode, path;
    fields >> range >> access >> offset >> device >> inode >> path;
    if (path.size() >= 12 && path.compare(path.size() - 12, 12, "libtq5cli.so") == 0) {
      files.insert({device, inode});
    }
  }
  return files.size();
}

template <typename Function>
Function Export(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 6) return 100;
  void* adapter = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  void* helper = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (adapter == nullptr || helper == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  if (ClientLibraryFilesMapped() != 1) return 2;
  if (argc == 3) return 0;

  auto init = Export<char* (*)(int32_t)>(adapter, "InitUID");
  auto verify = Export<char* (*)(const char*, const char*, const char*, int32_t)>(adapter, "VerifyUID");
  auto term = Export<char* (*)(int32_t)>(adapter, "TermUID");
  auto open = Export<int16_t (*)(const char*, const char*, const char*, int32_t*)>(helper, "opendb");
  auto close = Export<int16_t (*)(int32_t*)>(helper, "closedb");
  if (init == nullptr || verify == nullptr || term == nullptr || open == nullptr || close == nullptr) return 3;
  if (init(1) != nullptr) return 4;
  if (verify(argv[3], argv[4], argv[5], 0) != nullptr) return 4;
  if (term(0) != nullptr) return 4;  // keeps the record and turns the cache on
  int32_t pair[2] = {0, 0};
  if (open(argv[3], "", "", pair) != 0) return 5;
  if (close(pair) != 0) return 6;
  return 0;
}
