/*
 * Wraps the engine services so that callers need no checks of their own: a missing service or a
 * NULL symbol gives the neutral answer.
 */
#include "foundation/zualloc.h"
#include "foundation/zuerror_internal.h"

void ZuFreeTemporary(char* text, uint32_t length) {
  // Both the flag and a non-zero length are needed: an empty temporary may point to a shared
  // static text, which must not be freed.
  if (!(length & BiStringTemporary) || !(length & BiStringLengthMask)) return;
  const ZuEngineServices& services = ZuGetEngineServices();
  if (services.freeString)
    services.freeString(text, length);
  else
    ZuFree(text);  // what the run-time library's FreeString does
}

const char* ZuSymbolName(const BiSymbol* symbol) {
  const ZuEngineServices& services = ZuGetEngineServices();
  const char* name = symbol && services.symbolName ? services.symbolName(symbol) : nullptr;
  // Never NULL, since callers print the name with "%s".
  return name ? name : "";
}

int32_t ZuSymbolKind(const BiSymbol* symbol) {
  const ZuEngineServices& services = ZuGetEngineServices();
  return symbol && services.symbolKind ? services.symbolKind(symbol) : 0;
}

BiSymbol* ZuSymbolParent(const BiSymbol* symbol) {
  const ZuEngineServices& services = ZuGetEngineServices();
  // NULL also ends a caller's walk up the parents when the service is missing.
  return symbol && services.symbolParent ? services.symbolParent(symbol) : nullptr;
}

ZiDecl* ZuSymbolDeclaration(const BiSymbol* symbol) {
  const ZuEngineServices& services = ZuGetEngineServices();
  return symbol && services.symbolDeclaration ? services.symbolDeclaration(symbol) : nullptr;
}

BiSymbol* ZuCurrentModule() {
  const ZuEngineServices& services = ZuGetEngineServices();
  return services.currentModule ? services.currentModule() : nullptr;
}
