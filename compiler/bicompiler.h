#pragma once
#include <cstdint>

// State that the compiler's parts share for the length of one compile.

// The flags through which the parser's actions steer the scanner and name
// resolution. The reduction of a keyword's own rule sets its flag before the
// scanner reads the next token; the scanner sets some of them itself.
struct ParseContextFlags {
  bool declaring;          // names read are being declared, not used
  bool constantName;       // the next word is a new constant's name
  bool constantValue;      // constants read are dependencies of the one being defined
  bool preDeclaration;     // a copy placed ahead of the module by the pre-scanner
  bool globalDeclaration;  // the constants or variables being declared are global
  int32_t defType;         // TypeCode of the DefType statement being read, 0 outside one
  bool labelContext;       // after On: the word Error keeps its keyword meaning
  bool onEvent;            // names are event, object and handler names
  bool moduleCode;         // statements outside any procedure are accepted
  bool typeName;           // the next word is a type or class name
  bool newObject;          // the class after New is being instantiated
  bool sqlCapture;         // the scanner reads raw SQL text up to the statement's end
  int32_t sqlHostState;    // host-variable capture state of the embedded-SQL scanner, 0 between statements
  bool objectStatement;    // the statement's operand is an object reference
  bool reDim;              // array bounds are run-time expressions
  bool classHeader;        // the names after As are base classes
  bool typeDefinition;     // names are Type member names
  bool procedureSeen;      // a procedure head was read; never cleared by the parser
};

inline ParseContextFlags ParseContext{};
