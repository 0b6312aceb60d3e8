#pragma once
#include <cstdint>

#include "compiler/bitree.h"
#include "symbols/bisym.h"

// The matching of one actual argument to its formal parameter, shared by
// the call builder's files.

namespace expr_internal {

// What the call being built tells the matching of its arguments.
struct CallMatch {
  BiSymbol* callee;
  bool foreign;        // argument rules relaxed: a routine outside BASIC and the built-ins
  bool external;       // symbol flag bit 25
  bool objectStyle;    // the object travels with the call
  bool nulTerminated;  // set by the matching: Strings cross as NUL-terminated text
};

// Foreign: an external callee that is neither a Declare'd routine nor a
// built-in; its routine lies outside BASIC and the built-in table.
bool IsForeignCallee(const BiSymbol* callee);

// The argument converted and given the form its parameter takes (value,
// reference, or a converted temporary with write-back); a missing argument
// gets the parameter's default for a non-foreign callee.
ParseNode* MatchArgument(CallMatch& match, BiSymbol* parameter, ParseNode* argument,
                         ParseNode* callee);

// The default of a parameter left out at the end of the list, as its
// parameter takes it (a reference for a by-reference parameter).
ParseNode* DefaultArgument(BiSymbol* parameter, ParseNode* callee, ParseNode* lastArgument);

// Every argument of an untyped callee declared but not defined passes by
// reference; the types are settled at run time.
ParseNode* LateBoundArgument(CallMatch& match, ParseNode* argument);

}  // namespace expr_internal
