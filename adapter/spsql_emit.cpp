/*
 * Builds the parse nodes through which a compiled procedure calls the run-time SQL services.
 * EmitServiceCall takes the service's row from a constant table, has the native procedure found or
 * declared at module level, links the argument nodes into a chain and appends the call to the
 * statements being compiled. OwnCell and OwnText prepare String variables as arguments, and
 * FindSqlca delivers the checked SQLCA variable. Failures go through the PrintSqlError functions,
 * which do not return, so the code after them relies on the condition just tested.
 */
#include "adapter/spsql_emit.h"

#include <cstring>
#include <iterator>

#include "adapter/spsql.h"
#include "adapter/spsql_internal.h"
#include "compiler/biexpr.h"
#include "compiler/bistmt.h"
#include "compiler/bitree.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bipredef.h"
#include "symbols/biresolve.h"
#include "symbols/biprocdecl.h"
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"

namespace spsql_internal {

namespace {

// The kinds of the services' parameters: by value, but for the last two.
enum class Parameter {
  kInteger,
  kLong,
  kCString,
  kAddress,  // the address of a record (the SQLCA)
  kData,     // the address of any variable; ByVal 0 passes none
};

// Slots of parameters past count are zero-filled and therefore read as kInteger, so only count
// tells where the list ends: sqlastop has count 1 and six such slots.
struct ServiceDeclaration {
  SqlService service;
  const char* name;
  Parameter parameters[7];
  int count;
};

constexpr ServiceDeclaration kServices[] = {
    {SqlService::kStart, "sqlastrt", {Parameter::kCString, Parameter::kLong, Parameter::kAddress}, 3},
    {SqlService::kAllocate, "sqlaaloc",
     {Parameter::kInteger, Parameter::kInteger, Parameter::kInteger, Parameter::kLong}, 4},
    {SqlService::kSetHostVariable, "sqlastlv",
     {Parameter::kInteger, Parameter::kInteger, Parameter::kInteger, Parameter::kLong, Parameter::kData,
      Parameter::kData, Parameter::kLong},
     7},
    {SqlService::kCall, "sqlacall",
     {Parameter::kInteger, Parameter::kInteger, Parameter::kInteger, Parameter::kInteger, Parameter::kLong},
     5},
    {SqlService::kStop, "sqlastop", {Parameter::kLong}, 1},
    {SqlService::kGetPath, "_getSPPath", {Parameter::kData, Parameter::kCString}, 2},
    {SqlService::kPackArray, "spcparray",
     {Parameter::kData, Parameter::kData, Parameter::kInteger, Parameter::kInteger}, 4},
};

// Indexed in step with ServiceDeclaration::parameters, so a service with more than seven
// parameters needs both arrays enlarged.
constexpr const char* kParameterNames[] = {"a1", "a2", "a3", "a4", "a5", "a6", "a7"};

const ServiceDeclaration& DeclarationOf(SqlService service) {
  for (const ServiceDeclaration& declaration : kServices)
    if (declaration.service == service) return declaration;
  // Each SqlService value has a row now; a new one added without a row would end here and be
  // called as sqlastrt.
  return kServices[0];
}

void DeclareServiceParameter(BiSymbol* procedure, const char* name, Parameter kind) {
  switch (kind) {
    case Parameter::kInteger: DeclareParameter(name, kTypeInteger, nullptr, 0, 0, 0, 1, nullptr, procedure); break;
    case Parameter::kLong: DeclareParameter(name, kTypeLong, nullptr, 0, 0, 0, 1, nullptr, procedure); break;
    case Parameter::kCString: DeclareParameter(name, kTypeCString, nullptr, 0, 0, 0, 1, nullptr, procedure); break;
    case Parameter::kAddress:
      DeclareParameter(name, kTypeAddress, "_Address", 0, 0, 1, 1, nullptr, procedure);
      break;
    case Parameter::kData: {
      // As a Declare'd routine's "ByRef a As Any": the address of whatever
      // variable is passed.
      BiSymbol* parameter = DeclareParameter(name, kTypeLong, nullptr, 0, 0, 1, 1, nullptr, procedure);
      // The symbol was declared as a Long, so type code, type symbol and size are changed
      // together; the size becomes that of an address, which is what crosses.
      parameter->typeCode = kTypeAny;
      parameter->typeSymbol = PredefinedTypeSymbol(kTypeAny);
      parameter->size = TypeSize(kTypeAddress);
      break;
    }
  }
}

// The service's native procedure, declared on first use in the module.
BiSymbol* ServiceProcedure(const ServiceDeclaration& declaration, const BiSourcePosition& position) {
  // Covers the lookup as well as the declaration, so a local name of the procedure being compiled
  // is not what decides whether the service exists.
  ModuleDeclarationScope moduleScope;
  if (BiSymbol* found = LookupName(declaration.name, nullptr, 0, false, nullptr)) {
    // A later call in the same module ends here with the symbol that the first one declared; kind
    // and external flag alone decide.
    if (found->kind == kSymbolNative && (found->flags & kFlagExternal)) return found;
    PrintSqlErrorAt(kEmbeddedSqlError, position,
                    (std::string(declaration.name) + " names something of the program's own").c_str());
  }
  BiSymbol* procedure = DeclareProcedure(declaration.name, kTypeNone, "void", nullptr,
                                         EmbeddedSqlService(declaration.name), 0, 0, kRoleMethod,
                                         nullptr);
  if (!procedure) PrintSqlErrorAt(kEmbeddedSqlError, position, "no memory for a service");
  for (int i = 0; i < declaration.count; ++i)
    DeclareServiceParameter(procedure, kParameterNames[i], declaration.parameters[i]);
  AttachToStandardModule(procedure);
  return procedure;
}

}  // namespace

// The whole state is copied before the body changes two of its fields; the destructor puts all of
// it back, so nested scopes must end in reverse order.
ModuleDeclarationScope::ModuleDeclarationScope() : saved_(SymbolScopeState()) {
  SymbolScopeState().currentScope = CurrentModule();
  SymbolScopeState().declarationLevel = kScopeModule;
}

ModuleDeclarationScope::~ModuleDeclarationScope() { SymbolScopeState() = saved_; }

ParseNode* OwnCell(BiSymbol* variable, const BiSourcePosition& position) {
  return MakeReferenceNode(NewVariableNode(variable, &position), nullptr);
}

ParseNode* OwnText(BiSymbol* variable, const BiSourcePosition& position) {
  ParseNode* text = NewVariableNode(variable, &position);
  // The mark sits on this argument node, not on the variable, so other uses of the variable keep
  // their usual passing.
  text->flags |= kNodeByValArgument;
  return text;
}

void EmitServiceCall(SqlService service, std::initializer_list<ParseNode*> arguments,
                     const BiSourcePosition& position) {
  BiSymbol* procedure = ServiceProcedure(DeclarationOf(service), position);
  ParseNode* chain = nullptr;
  ParseNode* last = nullptr;
  for (ParseNode* argument : arguments) {
    argument->next = nullptr;
    if (!chain) {
      chain = argument;
    } else {
      last->next = argument;
    }
    last = argument;
    // The head's back link holds the tail: with three arguments the first points to the third, and
    // a single argument points to itself. An empty list leaves chain null.
    chain->previousStatement = last;
  }
  ParseNode* callee = NewVariableNode(procedure, &position);
  // The statement node goes in before the call is built, and both share the one callee node.
  AppendStatement(NewStatementNode(callee));
  BuildCallStatement(callee, chain);
}

// The procedure records its use, as of a name written in its code: an
// sqlca that a later module declares takes its storage before the
// statement's code names it.
BiSymbol* FindSqlca(TokenRecord* statement) {
  BiSymbol* sqlca = LookupName("sqlca", nullptr, 0, false, nullptr);
  if (!sqlca || sqlca->kind != kSymbolVariable) PrintSqlError(kSqlcaUndefined, statement);
  RecordUseInProcedure(sqlca);
  // The type is judged by its form, a user Type of exactly 136 bytes, whatever its name;
  // typeSymbol is tested for null before its size is read.
  if (sqlca->typeCode != kTypeUserType || !sqlca->typeSymbol || sqlca->typeSymbol->size != 136)
    PrintSqlError(kSqlcaTypeIncorrect, statement);
  return sqlca;
}

}  // namespace spsql_internal
