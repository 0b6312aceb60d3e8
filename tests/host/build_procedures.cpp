// tq5_buildprocs TARGET LIBRARY DATABASE SOURCES ENTRY...: compiles the
// sources ("|"-separated, relative to the current directory) through the
// adapter's build entry into TARGET/LIBRARY.bof, as the build service does
// before it writes a procedure library; the build entry's result is the
// exit status.
#include <cstdio>
#include <string>
#include <vector>

#include "adapter/entrysignature.h"
#include "adapter/korvinel.h"
#include "adapter/spsql.h"

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: tq5_buildprocs TARGET LIBRARY DATABASE SOURCES ENTRY...\n");
    return 2;
  }
  std::vector<std::string> texts = {"Tavrun", "-build", argv[4], argv[3], argv[1], argv[2]};
  std::vector<char*> arguments;
  for (std::string& text : texts) arguments.push_back(text.data());
  arguments.push_back(nullptr);
  std::vector<char*> entries(argv + 5, argv + argc);
  entries.push_back(nullptr);
  std::vector<EntrySignature> signatures(entries.size());
  initDLL(argv[2]);
  return Tavrun(arguments.data(), entries.data(), signatures.data(), nullptr, nullptr) == 0 ? 0 : 1;
}
