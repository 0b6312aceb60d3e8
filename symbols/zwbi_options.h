#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The module option flags (ModuleWords::optionFlags of a module symbol),
// the Option directive parser, and the getters and setters through which
// the compiler and the evaluator read them for the current module. Without
// a current module every getter gives the default: Compare Binary, Base 0,
// no Option Explicit, Type Checking Relax, and for Compatibility the
// process-wide default that a directive given without a module sets.

inline constexpr uint32_t kOptionExplicit = 0x01;
inline constexpr uint32_t kOptionBaseGiven = 0x04;  // an Option Base directive was given
inline constexpr uint32_t kOptionCompareText = 0x08;
inline constexpr uint32_t kOptionBaseOne = 0x10;
inline constexpr uint32_t kOptionCompatibilityStrict = 0x20;
inline constexpr uint32_t kOptionTypeCheckingStatic = 0x40;

// Applies one Option directive, with or without its leading "Option", to
// the module the symbol lies in (NULL: no module, where only Compatibility
// takes effect, on the process-wide default). A comment may follow. True
// when the directive took effect; a refused one changes nothing. The scope
// state is left as it is.
bool ParseOptionDirective(BiSymbol* module, const char* text);

bool GetOptionCompatibility();
bool GetOptionTypeCheckingStatic();
bool GetOptionBaseOne();
bool GetOptionExplicit();
bool GetOptionCompareText();

// 0 when no Option Base was given or the one given matches the base; else 2
// when Option Base 1 is in force, 1 when Option Base 0 is.
int32_t CheckOptionBase(int32_t base);
// Bit 0 of given says an Option Base was given, bit 0 of one that it is 1.
void SetOptionBase(int32_t given, int32_t one);
// Bit 0 of on is the new setting; returns the previous one.
bool SetOptionExplicit(int32_t on);
bool SetOptionCompareText(int32_t on);
