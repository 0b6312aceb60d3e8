/*
 * Keeps a pending error number for each thread; taking it resets it to 0.
 */
#include "foundation/zunativecallerror.h"

namespace {
thread_local int32_t t_nativeCallError = 0;
}

void ZuSetNativeCallError(int32_t number) { t_nativeCallError = number; }

int32_t ZuTakeNativeCallError() {
  const int32_t number = t_nativeCallError;
  t_nativeCallError = 0;
  return number;
}
