/*
 * Turns a failed broker call into a BASIC run-time error. RaiseCallFailure reads the code and
 * number out of the exception, deletes it, and raises what CallFailureError makes of them.
 */
#include "calls/bicallfailure.h"

#include <cstring>

#include "broker/zynexception.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"

int32_t CallFailureError(uint16_t code, uint32_t number) {
  switch (code) {
    case 11: return kInsufficientMemory;
    case ZynExceptionInvalidObject: return kObjectNotSet;
    case ZynExceptionNoMethod: return kMethodNotFound;
    case ZynExceptionInvalidParameter:
    case 64: return kTypeMismatch;
    case ZynExceptionParameterCount: return kInvalidArgumentCount;
    // Code 99 with number 1004 gives 1004; with number 0 it gives kInvalidArgument.
    default: return number != 0 ? static_cast<int32_t>(number) : kInvalidArgument;
  }
}

void RaiseWithName(int32_t number, const char* name) {
  RaiseErrorWithText(number, const_cast<char*>(name), static_cast<uint32_t>(std::strlen(name)));
  InternalError(-1, __LINE__, "bievcall");
}

void RaiseCallFailure(ZynException* failure, int32_t procedureKind, const char* procedureName) {
  const uint16_t code = failure ? failure->Query(nullptr, nullptr, nullptr) : 0;
  const uint32_t number = failure ? failure->SystemCode() : 0;
  // Deleted before the raise, since control does not come back here; code and number are already
  // copied.
  delete failure;
  RaiseErrorInProcedure(CallFailureError(code, number), procedureKind,
                        procedureName ? procedureName : "");
  InternalError(-1, __LINE__, "bievcall");
}
