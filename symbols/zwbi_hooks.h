#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The engine's hooks to its host: the error hook, which receives every
// compile error, compile warning and run-time error, and the two
// declaration hooks, which announce declarations. Each slot holds its
// default until a host installs its own.

// Owns the ZuMalloc text it is handed: frees it or keeps it.
using ErrorHook = void (*)(ZiDecl* module, int32_t number, char* text, uint16_t line,
                           uint16_t column, uint16_t length);
using DeclarationHook = void (*)(const char* name, BiSymbol* symbol);
using DeclarationEndHook = void (*)(BiSymbol* symbol, int32_t endOffset, int32_t line,
                                    int32_t column);

// NULL installs the default again.
void SetErrorHook(ErrorHook hook);
// Frees the text.
void DefaultErrorHook(ZiDecl* module, int32_t number, char* text, uint16_t line, uint16_t column,
                      uint16_t length);
// Hands the error to the installed hook.
void CallErrorHook(ZiDecl* module, int32_t number, char* text, uint16_t line, uint16_t column,
                   uint16_t length);

// A NULL argument installs the matching default.
void SetDeclarationHooks(DeclarationHook declared, DeclarationEndHook ended);
// Clears the symbol's kFlagDeclaredToHost.
void DefaultDeclarationHook(const char* name, BiSymbol* symbol);
void DefaultDeclarationEndHook(BiSymbol* symbol, int32_t endOffset, int32_t line, int32_t column);
void CallDeclarationHook(const char* name, BiSymbol* symbol);
void CallDeclarationEndHook(BiSymbol* symbol, int32_t endOffset, int32_t line, int32_t column);

// While suppressed, the symbol tables announce no declaration (a procedure
// look-up that may declare does this). Returns the previous setting.
bool SuppressDeclarationHook(bool suppress);
bool DeclarationHookSuppressed();
