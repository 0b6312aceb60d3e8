/*
 * Keeps and reads the module's table of default types by first letter. SetDefTypeRange fills it in
 * the preload pass and checks the same statements against it later, so the preload pass must come
 * first. DefaultTypeForName then turns a name's entry into a built-in type symbol.
 */
#include "symbols/bideftype.h"

#include <algorithm>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "symbols/zinterp_preload.h"

namespace {

constexpr int32_t kNotALetter = -1;

// Case makes no difference: 'c' and 'C' both give 2. The result is 0 to 25, fit to index the
// table.
int32_t LetterIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return kNotALetter;
}

bool DeclaredBefore(const BiSymbol* symbol, int32_t line, int32_t column) {
  // Line or column 0 counts as having no source position, so such a symbol cannot be too early.
  if (symbol->line == 0 || symbol->column == 0) return false;
  return symbol->line < line || (symbol->line == line && symbol->column < column);
}

bool DefTypeKind(int32_t kind) {
  // The range test depends on the order of the symbol kind constants; a kind inserted between the
  // two ends would be included.
  return (kind >= kSymbolType && kind <= kSymbolRoutine) || kind == kSymbolTypeMember;
}

// Each symbol of the module declared before the position is -280.
void CheckNothingDeclaredBefore(const BiSymbol* module, int32_t line, int32_t column) {
  const NameTables& tables = SymbolNameTables();
  for (int32_t bucket = 0; bucket < kNameBuckets; ++bucket) {
    for (const BiSymbol* symbol = tables.others[bucket]; symbol; symbol = symbol->next) {
      if (symbol->module == module && DefTypeKind(symbol->kind) &&
          DeclaredBefore(symbol, line, column))
        CompileError(kDefTypeAfterDeclarations);
    }
    // Types live in a table of their own and count whatever their kind.
    for (const BiSymbol* type = tables.types[bucket]; type; type = type->next) {
      if (type->module == module && DeclaredBefore(type, line, column))
        CompileError(kDefTypeAfterDeclarations);
    }
  }
}

}  // namespace

BiSymbol* DefaultTypeForName(const char* name) {
  const BiSymbol* module = CurrentModule();
  const int32_t letter = name ? LetterIndex(name[0]) : kNotALetter;
  int32_t typeCode = 0;
  if (module && module->kindWords.module.defTypes && letter != kNotALetter)
    typeCode = module->kindWords.module.defTypes[letter];
  return BuiltinTypeSymbol(typeCode ? typeCode : kTypeVariant);
}

uint32_t SetDefTypeRange(char first, char last, int32_t typeCode, int32_t line, int32_t column) {
  int32_t from = LetterIndex(first);
  int32_t to = LetterIndex(last);
  if (from == kNotALetter || to == kNotALetter) return 0;
  // D to B is taken as B to D: from is 1, to is 3, and the mask becomes 2 + 4 + 8 = 14.
  if (from > to) std::swap(from, to);
  BiSymbol* module = CurrentModule();
  if (module) CheckNothingDeclaredBefore(module, line, column);
  int32_t* defTypes = module ? module->kindWords.module.defTypes : nullptr;
  const bool preload = PreloadPassActive();
  uint32_t mask = 0;
  for (int32_t letter = from; letter <= to; ++letter) {
    mask |= 1u << letter;
    // Without a module the mask is still built, but nothing is stored or compared.
    if (!defTypes) continue;
    if (preload && defTypes[letter] == 0) defTypes[letter] = typeCode;
    // Runs after the preload store, so an entry just filled passes. In the preload pass it catches
    // a letter that an earlier range gave another type.
    if (defTypes[letter] != typeCode) CompileError(kDuplicateDefTypeRange);
  }
  return mask;
}
