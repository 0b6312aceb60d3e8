/*
 * Turns the precompiler's task list for one SQL statement into service calls and If blocks in the
 * module's tree. EmitStatementTasks walks the list in order and hands one Emission to the
 * handlers, which is how a task affects those after it: the start task leaves the section and the
 * SQLCA, an allocation leaves the current descriptor, and the host variable and call tasks read
 * what was left. WHENEVER labels outlive the statement because they sit in the shared Driver()
 * state, so a label set by one statement shapes the code of later ones.
 */
#include <string>

#include "adapter/spsql_emit.h"
#include "adapter/spsql_internal.h"
#include "compiler/biexpr.h"
#include "compiler/bistmt.h"
#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "dbclient/sqlcodes.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bilabel.h"
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/opcodes.h"

// The task handlers: each task of the precompiler's list becomes calls of
// the run-time services, in the list's order; a WHENEVER statement sets or
// drops its condition's label, and each executable statement after it
// tests the condition and jumps there.

namespace spsql_internal {

namespace {

// One statement's emission.
struct Emission {
  TokenRecord* statement;
  const char* text;
  BiSourcePosition position;
  // Null until the start task has run; the WHENEVER tests need it.
  BiSymbol* sqlca = nullptr;
  int16_t section = 0;
  int16_t descriptor = 0;
  // The next variable's place in the current descriptor, counted from 0.
  int16_t index = 0;
  bool inputAllocated = false;
  bool outputAllocated = false;
};

// The constant is 16 bits wide, so the value must fit an int16_t; variable lengths and SQLCODE
// values go through Long.
ParseNode* Integer(int32_t value, const Emission& emission) {
  return NewIntegerConstant(static_cast<int16_t>(value), &emission.position);
}

ParseNode* Long(int32_t value, const Emission& emission) {
  return NewLongConstant(value, &emission.position);
}

// ByVal 0 for an address parameter: no address.
ParseNode* NoAddress(const Emission& emission) {
  ParseNode* zero = Long(0, emission);
  zero->flags |= kNodeByValArgument;
  return zero;
}

// A variable of the statement, or one that an earlier statement of the
// module registered (the DECLARE of a cursor being opened), which must be
// the variable its name finds here too.
const CapturedHostVariable& HostVariableOfId(int32_t id, const Emission& emission) {
  const DriverState& driver = Driver();
  // The two vectors run in parallel: the id at position i belongs to the variable at position i.
  for (size_t i = 0; i < driver.hostVariableIds.size(); ++i)
    if (driver.hostVariableIds[i] == id) return driver.hostVariables[i];
  const auto earlier = driver.moduleHostVariables.find(id);
  if (earlier == driver.moduleHostVariables.end())
    PrintSqlError(kEmbeddedSqlError, emission.statement, "the precompiler names an unknown host variable");
  const BiSymbol* variable = earlier->second.variable;
  // Compares the symbols, not the names: a different variable of the same name in this scope is
  // refused just like a name that finds nothing. Otherwise the call would use storage other than
  // what the cursor's declaration meant.
  if (LookupName(variable->name, nullptr, variable->suffixType, false, nullptr) != variable) {
    const std::string detail = std::string("the host variable ") + variable->name +
                               " of the cursor's declaration is not visible here";
    PrintSqlError(kEmbeddedSqlError, emission.statement, detail.c_str());
  }
  return earlier->second;
}

void Start(Emission& emission, int32_t section) {
  emission.section = static_cast<int16_t>(section);
  emission.sqlca = FindSqlca(emission.statement);
  ParseNode* programId = NewStringConstant(Driver().programId.c_str());
  programId->position = emission.position;
  EmitServiceCall(SqlService::kStart,
                  {programId, Long(0, emission), NewVariableNode(emission.sqlca, &emission.position)},
                  emission.position);
}

void Include(const Emission& emission, int32_t value) {
  if (value == kSqlaIncludeSqlca)
    PrintSqlWarning(kIncludeSqlcaIgnored);
  else if (value == kSqlaIncludeSqlda)
    PrintSqlWarning(kIncludeSqldaIgnored);
  else
    PrintSqlError(kSqlUnknownValue, emission.statement);
}

void Allocate(Emission& emission, int16_t descriptor, int32_t count) {
  emission.descriptor = descriptor;
  // Numbering starts again with each descriptor, so if a statement allocates input and then
  // output, the first output variable is also number 0.
  emission.index = 0;
  (descriptor == kSqlaInputDescriptor ? emission.inputAllocated : emission.outputAllocated) = true;
  EmitServiceCall(SqlService::kAllocate,
                  {Integer(descriptor, emission), Integer(count, emission),
                   Integer(emission.section, emission), Long(0, emission)},
                  emission.position);
}

void SetHostVariable(Emission& emission, int32_t id, int32_t indicatorId) {
  const CapturedHostVariable& variable = HostVariableOfId(id, emission);
  const HostVariableType type = HostVariableSqlType(variable);
  // Id 0 means that the variable has no indicator.
  ParseNode* indicator =
      indicatorId != 0
          ? NewVariableNode(HostVariableOfId(indicatorId, emission).variable, &emission.position)
          : NoAddress(emission);
  // The index advances as the argument is built, so the tasks must arrive in the order of the
  // descriptor's entries: three variables after one allocation get 0, 1 and 2.
  EmitServiceCall(SqlService::kSetHostVariable,
                  {Integer(emission.descriptor, emission), Integer(emission.index++, emission),
                   Integer(type.sqlType, emission), Long(type.length, emission),
                   PairedArray(variable.variable) ? OwnText(variable.variable, emission.position)
                                                  : NewVariableNode(variable.variable, &emission.position),
                   indicator,
                   Long(0, emission)},
                  emission.position);
}

// Passes descriptor 0 where the call has none. A SELECT INTO without input variables, for example,
// gives first = 0 and second = kSqlaOutputDescriptor.
void Call(const Emission& emission, int32_t kind) {
  const int32_t input = emission.inputAllocated ? kSqlaInputDescriptor : 0;
  const int32_t output = emission.outputAllocated ? kSqlaOutputDescriptor : 0;
  int32_t section = emission.section, first = 0, second = 0;
  switch (kind) {
    case kSqlaCallClose:
    case 23: break;
    // A commit or rollback belongs to no section, so the statement's own is replaced by 0.
    case kSqlaCallCommit:
    case kSqlaCallRollback: section = 0; break;
    case kSqlaCallSelectInto:
    case kSqlaCallExecute:
      first = input;
      second = output;
      break;
    // The output descriptor is passed whether or not this statement's list allocated one, unlike
    // the cases above.
    case kSqlaCallFetch: second = kSqlaOutputDescriptor; break;
    case kSqlaCallOpen: first = input; break;
    default: PrintSqlError(kSqlUnknownValue, emission.statement);
  }
  EmitServiceCall(SqlService::kCall,
                  {Integer(kind, emission), Integer(section, emission), Integer(first, emission),
                   Integer(second, emission), Long(0, emission)},
                  emission.position);
}

// A member of the SQLCA's Type, read.
ParseNode* SqlcaMember(const Emission& emission, const char* name) {
  // The Type's members are searched first, so an SQLCA that lacks this one is reported against the
  // statement before any member access is built.
  bool found = false;
  for (const BiSymbol* member = emission.sqlca->typeSymbol->kindWords.type.typeMembers; member;
       member = member->sibling)
    found = found || NamesEqual(member->name, name);
  if (!found) PrintSqlError(kSqlcaTypeIncorrect, emission.statement);
  TokenRecord* token = NewIdentifierToken(name, 0);
  token->position = emission.position;
  return BuildMemberAccess(NewVariableNode(emission.sqlca, &emission.position), token, nullptr,
                           nullptr, true);
}

ParseNode* SqlcodeTest(const Emission& emission, int32_t family, int32_t value) {
  return BuildBinaryOperator(SqlcaMember(emission, "sqlcode"), family, Long(value, emission));
}

// The condition of a WHENEVER task on the SQLCA.
ParseNode* ConditionTest(const Emission& emission, int32_t task) {
  switch (task) {
    case kSqlaTaskWheneverError: return SqlcodeTest(emission, kOpFamilyLess, 0);
    case kSqlaTaskWheneverNotFound: return SqlcodeTest(emission, kOpFamilyEqual, kSqlcodeNotFound);
    // The warning condition: a positive sqlcode other than kSqlcodeNotFound, or sqlwarn0 equal to
    // "W". An sqlcode of 0 with "W" set therefore jumps, while kSqlcodeNotFound without "W" does
    // not.
    default: {
      ParseNode* positive = BuildBinaryOperator(SqlcodeTest(emission, kOpFamilyGreater, 0), kOpFamilyAnd,
                                                SqlcodeTest(emission, kOpFamilyNotEqual, kSqlcodeNotFound));
      ParseNode* warned = BuildBinaryOperator(SqlcaMember(emission, "sqlwarn0"), kOpFamilyEqual,
                                              NewStringConstant("W"));
      return BuildBinaryOperator(positive, kOpFamilyOr, warned);
    }
  }
}

// A WHENEVER stays in force for the module's statements after it, but its
// label is one procedure's: a statement of another procedure that it would
// send there is refused at that statement.
void RequireLabelOfThisProcedure(const Emission& emission, const std::string& label) {
  // FindOrAddLabel takes a writable buffer, hence the copy.
  std::string name = label;
  const LabelRecord* found = FindOrAddLabel(name.data(), false, nullptr);
  // A null result passes; what is refused is a label recorded under another scope.
  if (found && found->scope != SymbolScopeState().currentScope)
    PrintSqlError(kEmbeddedSqlError, emission.statement,
                  ("the label " + label + " of the WHENEVER in force is not in this procedure").c_str());
}

// If <condition> Then sqlastop(0): GoTo <label>.
void EmitWheneverTest(const Emission& emission, int32_t task, const std::string& label) {
  if (!emission.sqlca) PrintSqlError(kSqlUnknownTask, emission.statement);
  RequireLabelOfThisProcedure(emission, label);
  ParseNode* test = ConditionTest(emission, task);
  AppendStatement(NewStatementNode(test));
  AppendStatement(BeginIfBlock(test));
  // The jump leaves the statement's remaining calls behind, so sqlastop has to run before the
  // GoTo.
  EmitServiceCall(SqlService::kStop, {Long(0, emission)}, emission.position);
  TokenRecord* goTo = NewToken();
  goTo->code = kTokenGoTo;
  goTo->position = emission.position;
  TokenRecord* target = NewIdentifierToken(label.c_str(), 0);
  target->code = kTokenLabel;
  target->position = emission.position;
  AppendStatement(NewLabelJump(goTo, target));
  AppendStatement(EndIfBlock());
}

// The value selects one of three actions: kSqlaWheneverContinue drops the label, another positive
// value is the offset of a new label in the text, and anything else emits the test if a label is
// in force.
void Whenever(const Emission& emission, int32_t task, int32_t value) {
  // The label's slot is the task's distance from kSqlaTaskWheneverError, so the WHENEVER task
  // numbers must stay together, with that one lowest.
  std::string& label = Driver().wheneverLabels[task - kSqlaTaskWheneverError];
  if (value == kSqlaWheneverContinue) {
    label.clear();
  } else if (value > 0) {
    const std::string text = emission.text;
    if (static_cast<size_t>(value) >= text.size())
      PrintSqlError(kSqlUnknownValue, emission.statement);
    // Offsets count from 0: in "WHENEVER SQLERROR GOTO Failed" the value 23 yields "Failed". The
    // next line cuts at the first blank or tab, so an offset that lands on a blank leaves an empty
    // label and is an error.
    label = text.substr(static_cast<size_t>(value));
    label = label.substr(0, label.find_first_of(" \t"));
    if (label.empty()) PrintSqlError(kSqlUnknownValue, emission.statement);
  } else if (!label.empty()) {
    EmitWheneverTest(emission, task, label);
  }
}

}  // namespace

void EmitStatementTasks(const std::vector<sqla_task>& tasks, TokenRecord* statement,
                        const char* text, const BiSourcePosition&) {
  Emission emission{statement, text, statement->position};
  for (size_t i = 0; i < tasks.size(); ++i) {
    const int32_t value = tasks[i].value;
    switch (tasks[i].task) {
      case kSqlaTaskStart: Start(emission, value); break;
      case kSqlaTaskWarning: PrintSqlWarning(kDeclareSectionIgnored); break;
      case kSqlaTaskInclude: Include(emission, value); break;
      case kSqlaTaskAllocInput: Allocate(emission, kSqlaInputDescriptor, value); break;
      case kSqlaTaskAllocOutput: Allocate(emission, kSqlaOutputDescriptor, value); break;
      case kSqlaTaskHostVariable: {
        int32_t indicator = 0;
        // A host variable task with a negative value is the indicator of the one before it. Values
        // 5 and -7 in a row become variable 5 with indicator 7, and the increment consumes the
        // second task; 5 and 7 would be two variables without indicators.
        if (i + 1 < tasks.size() && tasks[i + 1].task == kSqlaTaskHostVariable && tasks[i + 1].value < 0)
          indicator = -tasks[++i].value;
        SetHostVariable(emission, value, indicator);
        break;
      }
      // The error cases have no break: they rely on PrintSqlError not returning, or control would
      // run into the next case.
      case kSqlaTaskUserDaInput: PrintSqlError(kSqlUserDaInputTask, statement);
      case kSqlaTaskUserDaOutput: PrintSqlError(kSqlUserDaOutputTask, statement);
      case kSqlaTaskCall: Call(emission, value); break;
      case kSqlaTaskError: PrintSqlError(kSqlDeallocateTask, statement);
      case kSqlaTaskStop: EmitServiceCall(SqlService::kStop, {Long(0, emission)}, emission.position); break;
      case kSqlaTaskWheneverError:
      case kSqlaTaskWheneverWarning:
      case kSqlaTaskWheneverNotFound: Whenever(emission, tasks[i].task, value); break;
      case 14: PrintSqlError(kSqlIncludeTextFileTask, statement);
      default: PrintSqlError(kSqlUnknownTask, statement);
    }
  }
}

}  // namespace spsql_internal
