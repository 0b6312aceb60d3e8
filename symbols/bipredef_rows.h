#pragma once
#include <cstdint>

#include "symbols/bipredef.h"

// One row of the predefined tables: the name (a symbol points at this text),
// '$' for a name that carries the String suffix, the id and the fifth word
// (the symbol's `value`).
struct PredefinedRow {
  const char* name;
  char suffix;
  int32_t id;
  int32_t kind;
  int32_t fifthWord;
};

extern const PredefinedRow kPredefinedRows[kPredefinedRowCount];
extern const PredefinedRow kExtensionRows[kExtensionRowCount];
