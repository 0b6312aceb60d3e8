#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"
#include "platform/oleauto.h"

struct ObjectRef;

// One 16-byte cell of the evaluation stack; a value occupies its start
// according to its type code. The byte view comes first so that
// ValueCell{} clears all 16 bytes with every compiler.
union ValueCell {
  unsigned char bytes[16];
  int16_t integer;
  int32_t longValue;
  float single;
  double doubleValue;
  int64_t currency;
  void* address;
  char* cString;
  ObjectRef* object;
  BiString string;
  VARIANT variant;
};
static_assert(sizeof(ValueCell) == 16);
