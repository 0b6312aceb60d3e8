// stub_probe LIBRARY ADAPTER COMMAND ENTRY [ARGUMENT...]: loads a patched
// procedure library in a process of its own and prints what happens.
//   load ENTRY...      dlopen (RTLD_NOW) and dlsym each entry: "found NAME"
//   procedure ENTRY N  calls a stored-procedure entry N times, printing
//                      each result
//   function ENTRY ARGUMENT... calls a function entry PROBE_CALLS times
//                      (default 2) with arguments "s:TEXT" (a 16-byte
//                      buffer and a NUL), "null" or "i:NUMBER"
// then prints the fake adapter's report.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ProcedureEntry = int (*)(void*, void*, void*, void*);
using FunctionEntry = void (*)(void*, ...);
using Report = const char* (*)();

void* Symbol(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) {
    std::printf("missing %s\n", name);
    std::exit(3);
  }
  return symbol;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::printf("dlopen: %s\n", dlerror());
    return 4;
  }
  void* adapter = dlopen(argv[2], RTLD_NOW | RTLD_NOLOAD);
  std::string command = argv[3];
  if (command == "load") {
    for (int i = 4; i < argc; ++i)
      if (dlsym(library, argv[i]) != nullptr) std::printf("found %s\n", argv[i]);
    return 0;
  }
  if (command == "procedure") {
    auto entry = reinterpret_cast<ProcedureEntry>(Symbol(library, argv[4]));
    int times = argc > 5 ? std::atoi(argv[5]) : 1;
    for (int i = 0; i < times; ++i) std::printf("result %d\n", entry(nullptr, nullptr, nullptr, nullptr));
  } else if (command == "function") {
    auto entry = reinterpret_cast<FunctionEntry>(Symbol(library, argv[4]));
    std::vector<void*> words(12, nullptr);
    std::vector<std::vector<char>> buffers;
    std::vector<int> numbers(12);
    buffers.reserve(12);
    for (int i = 5; i < argc && i - 5 < 12; ++i) {
      std::string argument = argv[i];
      if (argument.rfind("s:", 0) == 0) {
        buffers.emplace_back(16, '*');
        buffers.back().push_back('\0');
        std::memcpy(buffers.back().data(), argument.c_str() + 2, argument.size() - 1);
        words[i - 5] = buffers.back().data();
      } else if (argument.rfind("i:", 0) == 0) {
        numbers[i - 5] = std::atoi(argument.c_str() + 2);
        words[i - 5] = &numbers[i - 5];
        std::printf("argument %d at %p\n", i - 5, words[i - 5]);
      }
    }
    const char* calls = std::getenv("PROBE_CALLS");
    for (int call = 0; call < (calls != nullptr ? std::atoi(calls) : 2); ++call)
      entry(words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7], words[8],
            words[9], words[10], words[11]);
    for (const std::vector<char>& buffer : buffers) {
      std::printf("buffer");
      for (size_t i = 0; i + 1 < buffer.size(); ++i)
        std::printf(" %02x", static_cast<unsigned char>(buffer[i]));
      std::printf("\n");
    }
  }
  if (adapter == nullptr) adapter = dlopen(argv[2], RTLD_NOW | RTLD_NOLOAD);
  if (adapter != nullptr) std::printf("%s", reinterpret_cast<Report>(Symbol(adapter, "FakeReport"))());
  return 0;
}
