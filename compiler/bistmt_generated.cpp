#include "compiler/bicompiler.h"
#include "compiler/bisource.h"
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "symbols/biclass.h"
#include "symbols/biprocscope.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_scope.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_hooks.h"

// The generated procedures: a variable's initial value, and the
// debugger's statement or expression; and the statement services the
// symbol tables call while they declare variables.

using namespace stmt_internal;

namespace {

bool IsAssignmentKind(int32_t kind) {
  return kind == kNodeAssignment || kind == kOpFamilyStoreIndirect || kind == kOpStoreElement;
}

bool IsNoneType(int32_t type) { return type == 0 || type == kTypeNone; }

// A generated procedure of the current program, module and scope.
BiSymbol* NewGeneratedProcedure(const char* prefix, int32_t type, BiSymbol* typeSymbol) {
  char* name = MakeUniqueName(prefix, nullptr);
  BiSymbol* symbol = NewSymbol(name ? name : prefix, kSymbolCodeBlock);
  ZuFree(name);
  if (!symbol) Fault(__LINE__);
  BiSymbol* scope = SymbolScopeState().currentScope;
  symbol->program = CurrentProgram();
  symbol->module = CurrentModule();
  symbol->parent = scope;
  symbol->scopeLevel = scope && scope->kind == kSymbolProcedure ? kScopeProcedure : kScopeModule;
  symbol->typeCode = type;
  symbol->typeSymbol = typeSymbol;
  symbol->size = typeSymbol ? typeSymbol->size : 0;
  return symbol;
}

ParseNode* NewResultNode(BiSymbol* procedure, int32_t type, const BiSourcePosition* position) {
  ParseNode* result = NewNode(kOpEndExpression, position, 0);
  result->type = type;
  result->symbol = procedure;
  return result;
}

BiSymbol* InitializerType(const ParseNode* expression) {
  const BiSymbol* symbol = expression->symbol;
  if (symbol && symbol->kind == kSymbolType) return const_cast<BiSymbol*>(symbol);
  if (symbol && symbol->typeSymbol) return symbol->typeSymbol;
  return BuiltinTypeSymbol(expression->type);
}

// The statement state of the procedure being compiled, set aside while a
// generated procedure is compiled in its middle.
struct SavedStatements {
  StatementState state;
  bool moduleCode;
};

// Takes the last node off the procedure's statement list.
ParseNode* TakeLastStatement(StatementBlock* block) {
  ParseNode* list = block->statements;
  ParseNode* last = ChainLastNode(list);
  if (last == list) {
    block->statements = nullptr;
  } else {
    ParseNode* previous = last->previousStatement;
    previous->next = nullptr;
    list->previousStatement = previous;
  }
  last->next = nullptr;
  last->previousStatement = nullptr;
  return last;
}

// The value a debugger expression hands to a caller that expects the type.
ParseNode* ExpectedValue(ParseNode* value, int32_t expected) {
  const bool objectWanted = expected == kTypeObject || expected == kTypeAddress;
  if (!objectWanted || value->type != kTypeObject) return CoerceForAssignment(expected, false, value);
  value = CheckObjectSource(kTypeObject, value);
  BiSymbol* classSymbol = ClassOfValue(expr_internal::ValueSymbolOf(value));
  if (classSymbol && IsFormClass(classSymbol) && !(classSymbol->flags & kFlagExternal)) {
    const char* baseName = IsMdiFormClass(classSymbol) ? "MDIForm" : "Form";
    if (BiSymbol* base = LookupClass(baseName, nullptr, false, nullptr))
      value = ConvertToBaseClass(value, base, &value->position);
  }
  return value;
}

void AppendDeclaredReDim(BiSymbol* array) {
  if (array->flags & kFlagDynamicArray) return;
  const BiSourcePosition position{array->line, array->column, 0};
  AppendStatement(BuildReDim(false, NewVariableNode(array, &position), true));
}

void AppendInitialAssignment(BiSymbol* variable, ParseNode* value) {
  const BiSourcePosition position{variable->line, variable->column, 0};
  AppendStatement(BuildSetStatement(NewVariableNode(variable, &position), value));
}

}  // namespace

BiSymbol* CompileInitializer(ParseNode* expression) {
  BiSymbol* type = InitializerType(expression);
  BiSymbol* initializer = NewGeneratedProcedure("$gCtor", expression->type, type);
  const SavedStatements saved{Statements(), ParseContext.moduleCode};
  Statements() = {};
  ParseContext.moduleCode = true;
  const BiSourcePosition position = expression->position;
  // The code opens with its procedure's entry marker, as every procedure's
  // code does: a program image's load check asks it of every code block.
  ParseNode* entry = NewNode(kOpProcedureEntry, &position, 0);
  entry->symbol = initializer;
  entry->type = initializer->typeCode;
  AppendStatement(entry);
  AppendStatement(NewStatementNode(expression));
  AppendStatement(expression);
  AppendStatement(NewResultNode(initializer, expression->type, &position));
  ParseNode* list = TakeStatementList();
  ResetStatementBlocks();
  Statements() = saved.state;
  ParseContext.moduleCode = saved.moduleCode;
  initializer->kindWords.codeBlock.code = GenerateStatementList(list);
  return initializer;
}

BiSymbol* CompileStatementExpression(TokenRecord* marker, int32_t* resultType) {
  if (LabelRecord* label = FirstUndefinedLabel())
    ErrorAtToken(marker, kLabelNotDefined, label->name);
  StatementBlock* block = RequireProcedureBlock(nullptr, marker);
  ParseNode* last = ChainLastNode(block->statements);
  int32_t type = 0;
  if (last && !IsAssignmentKind(last->kind) && !IsNoneType(last->type)) type = last->type;
  if (type && *resultType) {
    last = ExpectedValue(TakeLastStatement(block), *resultType);
    AppendStatement(last);
    type = *resultType;
  }
  BiSymbol* typeSymbol = nullptr;
  if (type) {
    const BiSymbol* valueSymbol = last->symbol;
    typeSymbol = type == kTypeUserType && valueSymbol ? valueSymbol->typeSymbol
                                                      : BuiltinTypeSymbol(type);
  }
  // Without a value the procedure is typed "no value", so that destroying
  // it frees its code as it does any typed code block's.
  const int32_t procedureType = type ? type : static_cast<int32_t>(kTypeNone);
  BiSymbol* procedure = NewGeneratedProcedure("$StmtExpr", procedureType, typeSymbol);
  CallDeclarationHook(procedure->name, procedure);
  AppendStatement(NewResultNode(procedure, procedureType, &marker->position));
  ParseNode* list = TakeStatementList();
  ResetStatementBlocks();
  BiSymbol* scope = SymbolScopeState().currentScope;
  const bool inProcedure = scope && scope->kind == kSymbolProcedure;
  if (inProcedure) CloseProcedureScope(scope);
  procedure->kindWords.codeBlock.code = GenerateStatementList(list);
  if (inProcedure) {
    ScopeState& state = SymbolScopeState();
    state.currentScope = CurrentModule();
    state.declarationLevel = kScopeModule;
  }
  *resultType = type;
  return procedure;
}

void SetStatementServices(ZuEngineServices& services) {
  services.compileInitializer = CompileInitializer;
  services.appendDeclaredReDim = AppendDeclaredReDim;
  services.appendInitialAssignment = AppendInitialAssignment;
}
