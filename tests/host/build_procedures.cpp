// tq5_buildprocs TARGET LIBRARY DATABASE SOURCES ENTRY...: makes a stored
// procedure library as the build service does: compiles the sources
// ("|"-separated, relative to the current directory) through the adapter's
// build entry into TARGET/LIBRARY.bof, then patches the stored-procedure
// template into TARGET/libLIBRARY.so with one entry slot for each ENTRY.
// Exits 0 when both worked, else 1 with the failure on standard error.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adapter/entrysignature.h"
#include "adapter/korvinel.h"
#include "adapter/spsql.h"
#include "buildsvc/stubblockmaker.h"
#include "buildsvc/stubpatch.h"
#include "foundation/zunamelist.h"

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: tq5_buildprocs TARGET LIBRARY DATABASE SOURCES ENTRY...\n");
    return 2;
  }
  char target[PATH_MAX];
  if (realpath(argv[1], target) == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<std::string> texts = {"Tavrun", "-build", argv[4], argv[3], target, argv[2]};
  std::vector<char*> arguments;
  for (std::string& text : texts) arguments.push_back(text.data());
  arguments.push_back(nullptr);
  std::vector<char*> entries(argv + 5, argv + argc);
  entries.push_back(nullptr);
  std::vector<EntrySignature> signatures(entries.size());
  initDLL(argv[2]);
  if (Tavrun(arguments.data(), entries.data(), signatures.data(), nullptr, nullptr) != 0) return 1;

  StubLibrary library;
  library.name = argv[2];
  library.runpath = ADAPTER_DIRECTORY;
  for (int i = 5; i < argc; ++i) {
    StubBlockRequest request;
    request.targetDirectory = target;
    request.entryName = argv[i];
    request.modules = ZuSplitNameList(argv[4]);
    request.libraryName = argv[2];
    StubEntry entry{argv[i], ""};
    std::string why;
    if (!MakeStubBlock(request, &entry.block, &why)) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return 1;
    }
    library.entries.push_back(entry);
  }
  std::string message;
  if (PatchStubLibrary(KAVROMIN_TEMPLATE, target, library, &message) != 0) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  return 0;
}
