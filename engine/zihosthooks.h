#pragma once
#include <cstdint>

class ZiDecl;

// The hooks through which a host follows runs and declarations.

// A host hook of GetHook. Type 1 is called with the exit code of a run
// (cast to ZiExitHook), type 2 without arguments when End runs; type 3 is
// the host's own.
using ZiHostHook = void (*)();
using ZiExitHook = void (*)(int32_t exitCode);

inline constexpr int32_t kHostHookExit = 1;
inline constexpr int32_t kHostHookEnd = 2;
inline constexpr int32_t kHostHookThird = 3;

// The three hook words of a program or of the interpreter, all NULL at
// construction. A program's words fall back on the interpreter's: the
// interpreter points its programs at its own words.
class ZiHostHooks {
public:
  // The word of that type (1 to 3), else the fallback's; NULL when neither
  // is set.
  ZiHostHook Get(int32_t type) const;
  void Set(int32_t type, ZiHostHook hook);
  void SetFallback(const ZiHostHooks* fallback) { fallback_ = fallback; }

private:
  ZiHostHook words_[3] = {};
  const ZiHostHooks* fallback_ = nullptr;
};

// The hook of that type for the module's program: type 0 gives NULL; types
// 1 to 3 the program's word, else the interpreter's; any other type is a
// fatal report.
ZiHostHook GetHook(ZiDecl* module, int32_t type);

// Called with a declaration when it is first activated; NULL at start. No
// engine operation installs one: a host that wants it does.
using ZiActivationHook = void (*)(ZiDecl* declaration);
void SetActivationHook(ZiActivationHook hook);
ZiActivationHook GetActivationHook();
