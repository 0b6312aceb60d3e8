#include "compiler/bicompile_check.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/zuerror.h"
#include "symbols/biimage.h"
#include "values/typecodes.h"

namespace {

#ifdef TQ5_VERIFY_COMPILED_CODE
constexpr bool kCheckedByDefault = true;
#else
constexpr bool kCheckedByDefault = false;
#endif

bool g_checked = kCheckedByDefault;

// A procedure of a Class block whose End Class is still to come: its
// class's size and definition are not final until then.
bool InOpenClass(const BiSymbol* procedure) {
  const BiSymbol* parent = procedure->parent;
  return parent && parent->kind == kSymbolType && parent->typeCode == kTypeObject &&
         !(parent->flags & kFlagDefined);
}

void Check(const BiSymbol* procedure) {
  if (!procedure) return;
  const std::string failure = FirstLoadCheckFailure({procedure});
  if (failure.empty()) return;
  std::fprintf(stderr, "The compiler made code that its load check refuses: %s\n",
               failure.c_str());
  std::fflush(stderr);
  std::abort();
}

void CheckList(const BiSymbol* first) {
  for (const BiSymbol* member = first; member; member = member->sibling) {
    if (member->kind != kSymbolProperty) {
      Check(member);
      continue;
    }
    const PropertyWords& words = member->kindWords.property;
    for (const BiSymbol* accessor : {words.letAccessor, words.setAccessor, words.getAccessor})
      Check(accessor);
  }
}

}  // namespace

void SetCompiledCodeCheck(bool on) { g_checked = on; }

// Whether code finished now is checked: not once the compile reported an
// error, since the code of a failed compile is never run nor archived (a
// procedure compiled after its class's member was refused may name it).
bool Checking() { return g_checked && GetCompileErrorFlag() == 0; }

void CheckCompiledCode(const BiSymbol* procedure) {
  if (Checking() && procedure && !InOpenClass(procedure)) Check(procedure);
}

void CheckCompiledClassCode(const BiSymbol* classSymbol) {
  if (!Checking()) return;
  const TypeWords& words = classSymbol->kindWords.type;
  Check(words.constructor);
  Check(words.destructor);
  CheckList(words.methods);
  CheckList(words.properties);
}
