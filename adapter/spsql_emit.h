#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "dbclient/sqltasks.h"
#include "foundation/zuengine.h"

struct BiSymbol;
struct ParseNode;
struct TokenRecord;

// The statements that embedded SQL becomes: calls of the run-time SQL
// services, each declared once per module as a native procedure of the
// standard module, and the WHENEVER tests of the SQLCA.

namespace spsql_internal {

// The run-time services that compiled code calls.
enum class SqlService { kStart, kAllocate, kSetHostVariable, kCall, kStop };

// Appends a statement boundary at the position and the call of the service
// with the arguments (consumed).
void EmitServiceCall(SqlService service, std::initializer_list<ParseNode*> arguments,
                     const BiSourcePosition& position);

// The variable "sqlca": a user Type of 136 bytes (-5017 when there is no
// such variable, -5016 when it is of another type).
BiSymbol* FindSqlca(TokenRecord* statement);

// Turns the task list of one statement into statements of the procedure
// being compiled; text is the captured statement, which a WHENEVER
// statement's label is read from.
void EmitStatementTasks(const std::vector<sqla_task>& tasks, TokenRecord* statement,
                        const char* text, const BiSourcePosition& position);

}  // namespace spsql_internal
