/*
 * Keeps the host's callbacks in global slots and forwards the engine's calls to them. Installing
 * NULL puts the default back, so a slot is never null and the Call functions need no test. The
 * suppression flag is only stored and reported here; CallDeclarationHook does not consult it,
 * which leaves that to the callers.
 */
#include "symbols/zwbi_hooks.h"

#include "foundation/zualloc.h"

namespace {
ErrorHook g_errorHook = DefaultErrorHook;
DeclarationHook g_declarationHook = DefaultDeclarationHook;
DeclarationEndHook g_declarationEndHook = DefaultDeclarationEndHook;
bool g_declarationHookSuppressed = false;
}  // namespace

void SetErrorHook(ErrorHook hook) { g_errorHook = hook != nullptr ? hook : DefaultErrorHook; }

// The text belongs to the hook once it is called, so even a hook that ignores the error has to
// free it.
void DefaultErrorHook(ZiDecl*, int32_t, char* text, uint16_t, uint16_t, uint16_t) {
  ZuFree(text);
}

void CallErrorHook(ZiDecl* module, int32_t number, char* text, uint16_t line, uint16_t column,
                   uint16_t length) {
  g_errorHook(module, number, text, line, column, length);
}

void SetDeclarationHooks(DeclarationHook declared, DeclarationEndHook ended) {
  g_declarationHook = declared != nullptr ? declared : DefaultDeclarationHook;
  g_declarationEndHook = ended != nullptr ? ended : DefaultDeclarationEndHook;
}

void DefaultDeclarationHook(const char*, BiSymbol* symbol) { symbol->flags &= ~kFlagDeclaredToHost; }

void DefaultDeclarationEndHook(BiSymbol*, int32_t, int32_t, int32_t) {}

void CallDeclarationHook(const char* name, BiSymbol* symbol) { g_declarationHook(name, symbol); }

void CallDeclarationEndHook(BiSymbol* symbol, int32_t endOffset, int32_t line, int32_t column) {
  g_declarationEndHook(symbol, endOffset, line, column);
}

// To nest, a caller keeps the returned value and passes it back when done, which leaves an outer
// suppression in force.
bool SuppressDeclarationHook(bool suppress) {
  bool previous = g_declarationHookSuppressed;
  g_declarationHookSuppressed = suppress;
  return previous;
}

bool DeclarationHookSuppressed() { return g_declarationHookSuppressed; }
