#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The adapter library is loaded only in a child process: this test binary
// holds an engine of its own. The child's exit status says what it found.
int InChild(int (*check)()) {
  pid_t child = fork();
  if (child == 0) _exit(check());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// 0, or 10 + the index of the first export that is missing.
int ExportsTheEntryPointsOnly() {
  void* library = dlopen(KORVINEL_FILE, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return 1;
  const char* const exports[] = {"spstub2", "InterpPcode", "Tavrun", "GetTempFile", "GetNextToken", "spcparray",
        "ZbiBuiltIn_MsgBox", "ZbiBuiltIn_InputBox_", "ZbiBuiltIn_Beep", "ZbiBuiltIn_Command_",
        "ZbiBuiltIn_EnvironIdx", "ZuMalloc", "ZuFree", "RVNPrintErrMsg", "RVNVGetMsg",
        "record_filename", "initDLL", "_getSPPath",
        // The database client layer that the library holds: the statement
        // runner, the user-id cache, the precompiler and run-time SQL
        // services, the procedure call and the client's own services.
        "ExecuteSQLwithHandle", "ExecuteSQL", "InitUID", "VerifyUID", "TermUID", "sqlainit", "sqlaahvr",
        "sqlacmpl", "sqlafini", "sqlastrt", "sqlaaloc", "sqlasetv", "sqlastlv", "sqlacall", "sqlastop",
        "sqlastls", "sqlausda", "sqleproc_api", "sqlfxsys", "sqlaintp_api", "sqleisig_api"};
  for (size_t i = 0; i < std::size(exports); ++i) {
    if (dlsym(library, exports[i]) == nullptr) return static_cast<int>(10 + i);
  }
  // The engine's own functions stay inside.
  if (dlsym(library, "_Z21RunProcedureFromBlockPPvS0_") != nullptr) return 3;
  return 0;
}

int SecondNameIsTheSameLibrary() {
  std::string second = std::string(KORVINEL_FILE);
  second.replace(second.rfind("Korvinel"), 8, "Korvine2");
  void* first = dlopen(KORVINEL_FILE, RTLD_NOW | RTLD_LOCAL);
  void* other = dlopen(second.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (first == nullptr || other == nullptr) return 1;
  return dlsym(first, "InterpPcode") == dlsym(other, "InterpPcode") ? 0 : 2;
}

// The names of the symbols a shared library defines and exports (its
// dynamic symbol table), read from the file.
std::vector<std::string> ExportedNames(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    const char* strings = image.data() + sections[sections[i].sh_link].sh_offset;
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
    for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k) {
      const int binding = ELF64_ST_BIND(symbols[k].st_info);
      if (symbols[k].st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
        names.emplace_back(strings + symbols[k].st_name);
    }
  }
  return names;
}

// The one library that exports C++ is the client library: the adapter
// library's callers are C stubs and C programs, and a C++ name it exported
// (a standard template instance) would stand in for a caller's own.
TEST(KorvinelLibrary, ExportsNoCppName) {
  const std::vector<std::string> names = ExportedNames(KORVINEL_FILE);
  ASSERT_FALSE(names.empty());
  std::string cpp;
  for (const std::string& name : names) {
    if (name.rfind("_Z", 0) == 0) cpp += name + "\n";
  }
  EXPECT_EQ(cpp, "");
}

TEST(KorvinelLibrary, ExportsItsEntryPointsAndNothingOfTheEngine) {
  EXPECT_EQ(InChild(ExportsTheEntryPointsOnly), 0);
}

TEST(KorvinelLibrary, Korvine2IsALinkToTheSameFile) {
  EXPECT_EQ(InChild(SecondNameIsTheSameLibrary), 0);
}

}  // namespace
