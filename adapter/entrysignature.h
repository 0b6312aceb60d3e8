#pragma once
#include <cstddef>
#include <cstdint>

struct BiSymbol;

// What the build entry tells the build service about an entry procedure:
// its parameter count, a "1" for each String parameter and "0" for any
// other, and the parameter type names separated by ", ".
inline constexpr int32_t kSignatureMaxParameters = 90;
inline constexpr size_t kSignatureTextSize = 258;

struct EntrySignature {
  int32_t parameterCount;
  char stringFlags[kSignatureMaxParameters];
  char text[kSignatureTextSize];
};
static_assert(sizeof(EntrySignature) == 352 && offsetof(EntrySignature, text) == 94);

// Fills the record from the procedure's declaration: false, with the record
// untouched, for a procedure of more parameters than the record holds.
bool FillEntrySignature(const BiSymbol* procedure, EntrySignature* signature);
