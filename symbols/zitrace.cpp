#include "symbols/zitrace.h"

#include "foundation/bierrmsg.h"
#include "foundation/zuformat.h"

namespace {
constexpr int32_t kNotImplementedMessage = -2;
}

void TraceNotImplemented(const char* member, int32_t line, const char* source) {
  ZuPrintf(MessageText(kNotImplementedMessage), member, line, source);
}
