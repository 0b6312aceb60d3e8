#include <string>

#include "adapter/spsql_emit.h"
#include "adapter/spsql_internal.h"
#include "compiler/biexpr.h"
#include "compiler/biparse.h"
#include "compiler/bitoken.h"
#include "dbclient/sqlda.h"
#include "dbclient/sqlprecompile.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bisym.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "values/typecodes.h"

// EXEC SQL CALL. A procedure named in the statement is looked up in the
// procedure catalog at run time: the statement calls through the path
// variable "_full_path_", which a call of _getSPPath fills first. Each
// array argument travels as a BLOB in a String temporary ("_BlobTmp0" to
// "_BlobTmp9"), packed before the call and unpacked after it.

namespace spsql_internal {

namespace {

constexpr const char* kPathVariable = "_full_path_";
constexpr int32_t kPathLength = 250;
constexpr size_t kLongestCallText = 2500;
constexpr size_t kMostArrayArguments = 10;
// The rewritten statement's procedure: a host variable whose name the
// capture left as blanks.
constexpr const char* kCallThroughPath = "CALL :            ";

// The constants that hold the names written in CALL statements are
// numbered across every module of the process.
int32_t g_procedureNameCount = 0;

TokenRecord* NameToken(const std::string& name, const BiSourcePosition& position) {
  TokenRecord* token = NewIdentifierToken(name.c_str(), 0);
  token->position = position;
  return token;
}

// A module variable of the String type: fixed-length when length > 0.
BiSymbol* ModuleStringVariable(const std::string& name, int32_t length, const BiSourcePosition& position) {
  ModuleDeclarationScope moduleScope;
  if (BiSymbol* found = LookupName(name.c_str(), nullptr, 0, false, nullptr)) {
    const bool fixed = (found->flags & kFlagFixedString) != 0;
    if (found->kind == kSymbolVariable && found->typeCode == kTypeString &&
        (length > 0 ? fixed && found->size == length : !fixed))
      return found;
    PrintSqlErrorAt(kEmbeddedSqlError, position, (name + " names something of the program's own").c_str());
  }
  TokenRecord* name_ = NameToken(name, position);
  TokenRecord* asClause = NewToken();
  asClause->symbol = BuiltinTypeSymbol(kTypeString);
  asClause->payload.longValue = length;
  DeclarationRecord* record = DeclareVariable(name_, nullptr, asClause, false, kScopeModule);
  FreeToken(asClause);
  FreeToken(name_);
  if (!record) PrintSqlErrorAt(kEmbeddedSqlError, position, "no memory for a variable");
  BiSymbol* variable = record->symbol;
  SetDeclaredStorage(kStorageModule, record);
  return variable;
}

// Declares the next String constant of the module with the text: the
// name as the statement wrote it. The call takes its value.
ParseNode* ProcedureNameConstant(const std::string& text, const BiSourcePosition& position) {
  const std::string name = "_user_sp_name_" + std::to_string(++g_procedureNameCount);
  ModuleDeclarationScope moduleScope;
  TokenRecord* token = NameToken(name, position);
  ParseNode* value = NewStringConstant(text.c_str());
  value->position = position;
  DeclareConstant(token, value, false, false);
  FreeToken(token);
  ParseNode* argument = NewStringConstant(text.c_str());
  argument->position = position;
  return argument;
}

// The first word of the text and where it ends, by the separators.
std::string WordAt(const std::string& text, size_t* at, const char* separators) {
  const size_t begin = text.find_first_not_of(separators, *at);
  if (begin == std::string::npos) {
    *at = text.size();
    return {};
  }
  const size_t end = std::min(text.find_first_of(separators, begin), text.size());
  *at = end;
  return text.substr(begin, end - begin);
}

// The SQL type under which spcparray packs an element of the array: the
// Type's one member for a Type that has exactly one.
int16_t ElementSqlType(const BiSymbol* array) {
  const BiSymbol* element = array->typeSymbol;
  int32_t type = element ? element->typeCode : kTypeNone;
  if (type == kTypeUserType) {
    const BiSymbol* member = element->kindWords.type.typeMembers;
    type = member && !member->sibling ? member->typeCode : kTypeNone;
  }
  switch (type) {
    case 2:
    case kTypeString:
    case kTypeFixedString: return kSqlTypeChar;
    case kTypeInteger: return kSqlTypeSmallint;
    case kTypeInt32:
    case kTypeLong: return kSqlTypeInteger;
    case kTypeDouble: return kSqlTypeFloat;
    // A Single is no 16-bit integer: its 4 bytes travel as they are.
    default: return -1;
  }
}

// The BLOB temporary of the slot, declared on first need in the module.
BiSymbol* BlobTemporary(size_t slot, const BiSourcePosition& position) {
  if (slot >= kMostArrayArguments) PrintSqlErrorAt(kSqlCallTooManyArrays, position);
  return ModuleStringVariable("_BlobTmp" + std::to_string(slot), 0, position);
}

}  // namespace

void RewriteSqlCall(std::string* text, TokenRecord* statement) {
  size_t at = 0;
  const std::string first = WordAt(*text, &at, " \t");
  if (first != "CALL" && first != "call") return;
  // A database that is the manager itself finds procedures by name.
  if (PrecompileDbmsName() == "TQ5") return;
  const std::string name = WordAt(*text, &at, " ,()\"\t");
  if (name.empty() || name == ":") return;
  const char separator = at < text->size() ? (*text)[at] : ' ';
  const std::string rest = at < text->size() ? text->substr(at + 1) : std::string();

  const BiSourcePosition& position = statement->position;
  ParseNode* constant = ProcedureNameConstant(name, position);
  BiSymbol* path = ModuleStringVariable(kPathVariable, kPathLength, position);
  EmitServiceCall(SqlService::kGetPath, {NewVariableNode(path, &position), constant}, position);
  DriverState& driver = Driver();
  driver.hostVariables.insert(driver.hostVariables.begin(), CapturedHostVariable{path, BiSourcePosition{}});

  std::string rewritten = kCallThroughPath;
  rewritten += separator;
  rewritten += rest;
  if (rewritten.size() > kLongestCallText) PrintSqlError(kSqlCallTextTooLong, statement);
  *text = rewritten;
}

void PairArrayArguments(const BiSourcePosition& position) {
  DriverState& driver = Driver();
  driver.arrayArguments.clear();
  if (!driver.callStatement) return;
  for (CapturedHostVariable& captured : driver.hostVariables) {
    BiSymbol* array = captured.variable;
    if (!array || array->kind != kSymbolVariable || array->typeCode != kTypeArray) continue;
    BiSymbol* temporary = BlobTemporary(driver.arrayArguments.size(), captured.position.line ? captured.position : position);
    driver.arrayArguments.push_back({temporary, array});
    captured.variable = temporary;
  }
}

const BiSymbol* PairedArray(const BiSymbol* variable) {
  for (const ArrayArgument& pair : Driver().arrayArguments)
    if (pair.temporary == variable) return pair.array;
  return nullptr;
}

void EmitArrayPacks(ArrayPackMode mode, const BiSourcePosition& position) {
  for (const ArrayArgument& pair : Driver().arrayArguments) {
    // The temporary's own String cell, which the packer gives the record
    // and the unpacker reads it from; the array by its descriptor.
    EmitServiceCall(SqlService::kPackArray,
                    {OwnCell(pair.temporary, position), NewVariableNode(pair.array, &position),
                     NewIntegerConstant(static_cast<int16_t>(mode), &position),
                     NewIntegerConstant(ElementSqlType(pair.array), &position)},
                    position);
  }
}

}  // namespace spsql_internal
