/*
 * Prints a notice whose format comes from the message table and takes member, line and source in
 * that order.
 */
#include "symbols/zitrace.h"

#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuformat.h"

namespace {
}

void TraceNotImplemented(const char* member, int32_t line, const char* source) {
  ZuPrintf(MessageText(kNotImplementedMessage), member, line, source);
}
