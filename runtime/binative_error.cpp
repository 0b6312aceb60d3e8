/*
 * Holds one process-wide error number: setting overwrites it, taking resets it to 0.
 */
#include "runtime/binative_error.h"

namespace {
int32_t g_nativeCallError = 0;
}

void SetNativeCallError(int32_t number) { g_nativeCallError = number; }

int32_t TakeNativeCallError() {
  int32_t number = g_nativeCallError;
  g_nativeCallError = 0;
  return number;
}
