// An adapter library whose registration fails: it registers nothing and
// answers 0.
#include <cstdint>

#include "broker/zynbroker.h"
#include "foundation/zuexport.h"
#include "foundation/zuextension.h"

namespace {

int32_t RefuseRegistration(ZynBroker*, ZynVector*) { return 0; }

class FailingExtension final : public ZuExtension {
public:
  intptr_t Query(int32_t query) override {
    // The registration function travels as an integer holding its address; a different query gets
    // 0.
    return query == ZynQueryRegistration ? reinterpret_cast<intptr_t>(&RefuseRegistration) : 0;
  }
  // Matches the new in ZuLibraryExtension; the object is gone once this returns.
  void Destroy() override { delete this; }
};

}  // namespace

extern "C" ZU_EXPORT ZuExtension* ZuLibraryExtension(int32_t first, int32_t second) {
  // Just the pair (1, 0) gets an extension; (1, 1) gets null.
  if (first != 1 || second != 0) return nullptr;
  return new FailingExtension;
}
