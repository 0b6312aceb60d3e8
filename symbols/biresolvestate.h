#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// What the scanner and the parser tell name resolution about where they
// are in the text, and what name resolution remembers between calls. The
// compiler's actions set the fields; a compile entry clears them.

enum DeclarationState : int32_t {
  kNotDeclaring = 0,
  // The header of a class definition: the types it names are dependencies
  // of the class being declared.
  kDeclaringClassHeader = 1,
  kDeclaringNames = 2,  // any other declaration statement
};

struct NameResolutionState {
  int32_t declarationState;    // DeclarationState
  bool dependenciesOff;        // the scanner records no dependencies
  bool readingConstantValue;   // the value of a constant item is being read
  BiSymbol* currentConstant;   // the constant being defined, or the last one met
  bool expectingCall;          // the word is read as a procedure call
  bool adapterPathsForbidden;  // a name is never looked up as an adapter path
  BiSymbol* lastCreatedClass;  // the class that FindClass made last
};

NameResolutionState& ResolutionState();
