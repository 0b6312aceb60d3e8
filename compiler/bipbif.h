#pragma once
#include <cstdint>
#include <initializer_list>

#include "compiler/bitoken.h"
#include "compiler/bitree.h"

// The built-in call binder: turns a use of a built-in function or statement
// into a node. It checks and converts the arguments, supplies the omitted
// ones, and builds either an inline operator or conversion node or a
// built-in call node (kind 6) naming the built-in slot of its run-time
// routine (SetCallBuiltIn). The character forms are always chosen (Left,
// Mid, Right, InStr, Input$), whatever the code page.
//
// Argument lists are in source order, chained through `next`, a missing
// argument being a node of kind 917. A call node's children are its
// arguments in reverse order (the last argument first).

// The kinds an argument is checked and converted to.
enum class BuiltInArgument : int32_t {
  Variant = 1,   // numeric, Variant or String (an Object wrapped as a Variant), to Variant
  Integer = 4,   // numeric or Variant, to Integer
  Int32 = 5,     // numeric or Variant, to the internal 32-bit integer
  Long = 6,      // numeric or Variant, to Long
  Double = 8,    // numeric or Variant, to Double
  String = 13,   // String or Variant, unchanged
  Any = 20,      // anything, unchanged
  Numeric = 22,  // numeric or Variant, unchanged
};

// The node for the use of the built-in whose number is the name token's
// code (a built-in number 0 to 369); null without a name token.
ParseNode* BindBuiltInCall(TokenRecord* name, ParseNode* arguments);

// Checks and converts the arguments in place against the kinds; 0 when
// they fit (an error ends the compile).
int32_t CheckBuiltInArguments(ParseNode** arguments, std::initializer_list<BuiltInArgument> kinds);
