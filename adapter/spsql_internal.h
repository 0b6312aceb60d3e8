#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/zuengine.h"

struct BiSymbol;
struct TokenRecord;

// What the parts of the embedded-SQL driver share: the statement being
// precompiled with its host variables, the package of the module being
// compiled, and the reports that end the module's compile.

namespace spsql_internal {

// The most host variables one statement registers.
inline constexpr size_t kMaxHostVariables = 250;

struct CapturedHostVariable {
  BiSymbol* variable;
  BiSourcePosition position;  // of the name in the source
};

// An array argument of a CALL and the String temporary that carries it.
struct ArrayArgument {
  BiSymbol* temporary;
  BiSymbol* array;
};

struct DriverState {
  // The statement being captured and precompiled.
  std::vector<CapturedHostVariable> hostVariables;
  std::vector<int32_t> hostVariableIds;  // the precompiler's id of each, in order
  // Every host variable registered in the module, by id: the OPEN of a
  // cursor binds the variables of the cursor's DECLARE.
  std::map<int32_t, CapturedHostVariable> moduleHostVariables;
  bool callStatement = false;  // the statement is a CALL: arrays travel as BLOBs
  std::vector<ArrayArgument> arrayArguments;  // the CALL's, in order
  // The package of the module being compiled.
  bool packageOpen = false;
  bool statementCompiled = false;
  std::string programId;
  std::string wheneverLabels[3];  // SQLERROR, SQLWARNING, NOT FOUND; "" for none
  // Settings and the outcome, process-wide.
  std::string library;
  std::string database;
  bool failed = false;
  // The database refused the precompiler's connect, or stayed busy: the
  // program is not to run.
  bool stopsTheRun = false;
  std::string connectFailure;  // the refused connect's message
};

DriverState& Driver();

// Prints "ERROR(n):   text", sets the failure flag and reports the compile
// error at the token (its text formatted with the detail); the module's
// compile ends.
[[noreturn]] void PrintSqlError(int32_t number, const TokenRecord* at, const char* detail = "");
[[noreturn]] void PrintSqlErrorAt(int32_t number, const BiSourcePosition& at,
                                  const char* detail = "");
// Prints "Warning(n):   text" and reports the compile warning.
void PrintSqlWarning(int32_t number);
// Prints "SQL Messages: text" with the client's text for the SQLCA and sets
// the failure flag; returns the text.
std::string PrintSqlMessages(const void* ca);

// CaptureExecSql: the statement after EXEC SQL into the current token (409).
int32_t CaptureExecSql();
// CompileExecSql: precompiles the token's statement and emits its calls.
void CompileExecSql(TokenRecord* token, const BiSourcePosition* position);
// PrecompileSql with no statement: ends the open package.
void FinishPrecompile(bool keep);

// The package name and bind-file path of the module being compiled: the
// same for the same library and module in every build. A salt above 0
// gives the next name of the same form, for a name that a package of
// another owner holds.
struct PackageName {
  std::string name;      // at most 8 characters, upper case
  std::string owner;     // what the package belongs to: library and module
  std::string version;   // of the module's source; "" when it has no file
  std::string bindFile;  // the bind file's path
};
PackageName BuildPackageName(const char* modulePath, const std::string& library, int salt = 0);
// The most names a module tries before the precompiler's refusal stands.
inline constexpr int kPackageNameTries = 16;

// The SQL type and length under which a host variable is registered;
// reports -5014 or -5015 at the variable.
struct HostVariableType {
  int16_t sqlType;
  int32_t length;
  bool isSqlda;
};
HostVariableType HostVariableSqlType(const CapturedHostVariable& variable);

// The BLOB length under which an array argument of a CALL travels: the
// array's declared size, else the value of MAXARRAYSIZE, plus the 104 bytes
// of the record's length word and header; counted in 64 bits and never
// above the largest BLOB length, 2147483647, which is also the length when
// neither is known.
int32_t ArrayBlobLength(const BiSymbol* array);

// Whether the statement text is a CALL (its first word "CALL" or "call").
bool IsCallStatement(const char* text);

// A CALL of a procedure named in the text becomes a CALL through the path
// variable "_full_path_", the statement's new first host variable, which a
// call of _getSPPath emitted here fills with the procedure's location from
// the catalog; reports -5021 when the new text is too long. Nothing changes
// for another statement, a CALL through a host variable, or a database
// that finds procedures by name itself.
void RewriteSqlCall(std::string* text, TokenRecord* statement);

// Puts a BLOB temporary in the place of each array host variable of a
// CALL, pairing the two (-5023 for an 11th array).
void PairArrayArguments(const BiSourcePosition& position);
// The array that the BLOB temporary carries in this statement, or none.
const BiSymbol* PairedArray(const BiSymbol* variable);
// Emits spcparray for each pair: packing the arrays before the call,
// unpacking the results after it.
enum class ArrayPackMode : int16_t { kPack = 0, kUnpack = 1 };
void EmitArrayPacks(ArrayPackMode mode, const BiSourcePosition& position);

}  // namespace spsql_internal
