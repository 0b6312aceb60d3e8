#include "compiler/bicompile_check.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "symbols/biimage.h"

namespace {

#ifdef TQ5_VERIFY_COMPILED_CODE
constexpr bool kCheckedByDefault = true;
#else
constexpr bool kCheckedByDefault = false;
#endif

bool g_checked = kCheckedByDefault;

}  // namespace

void SetCompiledCodeCheck(bool on) { g_checked = on; }

void CheckCompiledCode(const BiSymbol* procedure) {
  if (!g_checked || !procedure) return;
  const std::string failure = FirstLoadCheckFailure({procedure});
  if (failure.empty()) return;
  std::fprintf(stderr, "The compiler made code that its load check refuses: %s\n",
               failure.c_str());
  std::fflush(stderr);
  std::abort();
}
