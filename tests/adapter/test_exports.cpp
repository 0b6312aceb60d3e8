#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

int ExportsTheEntryPointsOnly() {
  void* library = dlopen(KORVINEL_FILE, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return 1;
  for (const char* name :
       {"spstub2", "InterpPcode", "Tavrun", "GetTempFile", "GetNextToken", "spcparray",
        "ZbiBuiltIn_MsgBox", "ZbiBuiltIn_InputBox_", "ZbiBuiltIn_Beep", "ZbiBuiltIn_Command_",
        "ZbiBuiltIn_EnvironIdx", "ZuMalloc", "ZuFree", "RVNPrintErrMsg", "RVNVGetMsg",
        "record_filename"}) {
    if (dlsym(library, name) == nullptr) return 2;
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

TEST(KorvinelLibrary, ExportsItsEntryPointsAndNothingOfTheEngine) {
  EXPECT_EQ(InChild(ExportsTheEntryPointsOnly), 0);
}

TEST(KorvinelLibrary, Korvine2IsALinkToTheSameFile) {
  EXPECT_EQ(InChild(SecondNameIsTheSameLibrary), 0);
}

}  // namespace
