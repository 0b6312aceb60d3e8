#pragma once
#include <cstdint>

#include "compiler/bitree.h"
#include "foundation/zuengine.h"

// What the folding files share.

// For the length of a folding step: compile mode, so that the run-time
// routines report arithmetic errors through the folding-failure service,
// which is put in place when the engine's table lacks it.
class FoldingScope {
public:
  FoldingScope();
  ~FoldingScope();
  FoldingScope(const FoldingScope&) = delete;
  FoldingScope& operator=(const FoldingScope&) = delete;

private:
  ZuEngineModeGuard mode_;
  bool installed_;
  ZuEngineServices previous_;
};

// The folding-failure flag: clear it before an operation, read it after.
void ClearFoldingFailure();
bool FoldingFailed();

// Releases what a constant node's value owns (a String's text, a Variant).
void FreeConstantValue(ParseNode* constant);

// Whether a String constant's text is 7-bit ASCII, the same in every code
// page.
bool IsAsciiString(const ParseNode* constant);

[[noreturn]] void FoldingFault(int32_t line);
