/*
 * Helpers shared by the statement builders. DeclareTemporary makes a uniquely named variable,
 * which AppendTemporaryAssignment fills through an ordinary statement, and GenerateStatementList
 * turns a finished list into code and frees it.
 */
#include "compiler/bigen.h"
#include "compiler/biopt.h"
#include "compiler/biparse.h"
#include "compiler/bistmt_internal.h"

// Temporaries, the Nothing constant and the generation of a finished
// statement list.

namespace stmt_internal {

BiSymbol* DeclareTemporary(int32_t type, const BiSourcePosition& position) {
  // The token just carries the generated name and the type into name resolution, and is freed once
  // the symbol is known.
  TokenRecord* name = NewTempIdentifierToken(type);
  name->position = position;
  BiSymbol* temporary = ResolveOrDeclareName(name)->symbol;
  FreeToken(name);
  if (!temporary) Fault(__LINE__);
  return temporary;
}

void AppendTemporaryAssignment(BiSymbol* temporary, ParseNode* value) {
  // With no position given, NewNode takes that of the value.
  ParseNode* assignment = NewNode(kNodeAssignment, nullptr, 1, {value});
  assignment->symbol = temporary;
  assignment->type = temporary->typeCode;
  AppendStatement(assignment);
}

ParseNode* NewNothingNode(const BiSourcePosition* position) {
  ParseNode* nothing = NewNode(ConstantKind(kTypeObject), position, 0);
  nothing->type = kTypeObject;
  return nothing;
}

CodeBlock* GenerateStatementList(ParseNode* list) {
  // Optimising can change the head of the list, so the returned list is the one to generate from
  // and to free.
  list = OptimizeStatements(list);
  CodeBlock* code = GenerateProcedure(list);
  FreeParseNodeList(list);
  return code;
}

}  // namespace stmt_internal
