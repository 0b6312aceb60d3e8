// A small library that the foundation tests load by name: plain exports, an
// export reached only under its "_" name, and an extension entry point.
#include <cstdint>

#include "foundation/zuexport.h"
#include "foundation/zuextension.h"

namespace {

int32_t g_refuseExtension = 0;
int32_t g_destroyedExtensions = 0;

extern "C" ZU_EXPORT int32_t ZuTestLibAnswer();

// Answers query 7 with 70, query 9 with the address of ZuTestLibAnswer, and
// nothing else.
class TestExtension final : public ZuExtension {
public:
  intptr_t Query(int32_t query) override {
    if (query == 9) return reinterpret_cast<intptr_t>(&ZuTestLibAnswer);
    return query == 7 ? 70 : 0;
  }
  void Destroy() override {
    ++g_destroyedExtensions;
    delete this;
  }
};

}  // namespace

extern "C" {

ZU_EXPORT int32_t ZuTestLibAnswer() { return 42; }

// Exported only as "_ZuTestLibHidden".
ZU_EXPORT int32_t ZuTestLibHidden() __asm__("_ZuTestLibHidden");
int32_t ZuTestLibHidden() { return 7; }

ZU_EXPORT void ZuTestLibRefuseExtension(int32_t refuse) { g_refuseExtension = refuse; }

ZU_EXPORT int32_t ZuTestLibDestroyedExtensions() { return g_destroyedExtensions; }

ZU_EXPORT ZuExtension* ZuLibraryExtension(int32_t first, int32_t second) {
  if (g_refuseExtension != 0 || first != 1 || second != 0) return nullptr;
  return new TestExtension;
}

}  // extern "C"
