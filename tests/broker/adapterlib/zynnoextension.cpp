// A library that loads but exports no extension entry point.
#include <cstdint>

#include "foundation/zuexport.h"

extern "C" ZU_EXPORT int32_t ZynNoExtensionAnswer() { return 1; }
