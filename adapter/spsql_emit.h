#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "dbclient/sqltasks.h"
#include "foundation/zuengine.h"
#include "symbols/bisym_scope.h"

struct BiSymbol;
struct ParseNode;
struct TokenRecord;

// The statements that embedded SQL becomes: calls of the run-time SQL
// services, each declared once per module as a native procedure of the
// standard module, and the WHENEVER tests of the SQLCA.

namespace spsql_internal {

// The run-time services that compiled code calls, and the adapter's own
// routines around a procedure call: the look-up of a procedure's location
// and the packing of array arguments.
enum class SqlService { kStart, kAllocate, kSetHostVariable, kCall, kStop, kGetPath, kPackArray };

// Appends a statement boundary at the position and the call of the service
// with the arguments (consumed).
void EmitServiceCall(SqlService service, std::initializer_list<ParseNode*> arguments,
                     const BiSourcePosition& position);

// A String variable for a service parameter "ByRef As Any": a String
// would cross as a converted copy, written back after the call. OwnCell
// passes the address of the variable's own cell (a service that gives the
// String new text: the packer of array arguments); OwnText passes its text
// by value, the bytes that the service may keep the address of and write
// into later (a BLOB host variable, which the SQL call fills).
ParseNode* OwnCell(BiSymbol* variable, const BiSourcePosition& position);
ParseNode* OwnText(BiSymbol* variable, const BiSourcePosition& position);

// Declares at module level for as long as it lives: what embedded SQL
// declares is the module's, whichever procedure first needed it.
class ModuleDeclarationScope {
public:
  ModuleDeclarationScope();
  ~ModuleDeclarationScope();
  ModuleDeclarationScope(const ModuleDeclarationScope&) = delete;
  ModuleDeclarationScope& operator=(const ModuleDeclarationScope&) = delete;

private:
  ScopeState saved_;
};

// The variable "sqlca": a user Type of 136 bytes (-5017 when there is no
// such variable, -5016 when it is of another type).
BiSymbol* FindSqlca(TokenRecord* statement);

// Turns the task list of one statement into statements of the procedure
// being compiled; text is the captured statement, which a WHENEVER
// statement's label is read from.
void EmitStatementTasks(const std::vector<sqla_task>& tasks, TokenRecord* statement,
                        const char* text, const BiSourcePosition& position);

}  // namespace spsql_internal
