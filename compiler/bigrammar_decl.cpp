/*
 * Performs the parser's declaration steps: it turns keyword, name and clause tokens into symbols
 * for procedures, variables, constants and Types, and records the Def and Option directives. A
 * statement is spread over several calls: a keyword step checks the scope and sets ParseContext
 * flags, item steps declare one name at a time, and an end step finishes the statement and clears
 * the flags. Between those calls, parameters, variables, bounds and Type members wait in
 * PendingDeclarations, where an abandoned parse can still find and free them. What is allowed, and
 * where a variable is stored, depends on the current symbol scope, so the scope must be right
 * before a step runs.
 */
#include <strings.h>

#include "compiler/bigrammar_actions.h"
#include "compiler/bimemory.h"
#include "compiler/bisource.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bideftype.h"
#include "symbols/biresolvestate.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"

// The declaration actions of the grammar: procedure heads, variables,
// constants, DefType and Option statements, Types.

namespace grammar_internal {

namespace {

// The line and column of the last procedure head's name, handed to the
// end of the procedure.
BiSourcePosition g_headPosition{};

BiSymbol* CurrentScope() { return SymbolScopeState().currentScope; }

// Only the innermost scope counts: inside a procedure of a form module the scope is the procedure,
// and this is false. No scope at all also gives false.
bool InFormModule() {
  const BiSymbol* scope = CurrentScope();
  return scope && scope->kind == kSymbolModule && scope->typeCode == kTypeObject;
}

bool InClass() {
  const BiSymbol* scope = CurrentScope();
  return scope && scope->kind == kSymbolType;
}

bool InProcedure() {
  const BiSymbol* scope = CurrentScope();
  return scope && (scope->kind == kSymbolProcedure || scope->kind == kSymbolProperty);
}

// Tokens without text give an empty string, so callers may compare the result or take its first
// character without a null test.
const char* NameOf(const TokenRecord* token) {
  return token->payload.cString ? token->payload.cString : "";
}

// A directive record of the current scope: a symbol of kind 8 under a
// generated name, announced to the declaration-end hook.
void RecordDirective(int32_t directive, uint32_t argument) {
  TokenRecord* name = NewTempIdentifierToken(0);
  BiSymbol* created = nullptr;
  BiSymbol* record = LookupName(NameOf(name), nullptr, 0, true, &created);
  // The token only lends its generated name to the lookup, so it is released before the null test
  // and both paths free it.
  FreeToken(name);
  if (!record) return;
  // A directive is its module's, also where a Class block states it: the
  // class's scope lets go of its names when it closes.
  if (InClass()) record->parent = CurrentModule();
  record->kind = kSymbolCodeBlock;
  record->kindWords.codeBlock.directiveKind = directive;
  record->kindWords.codeBlock.letterMask = argument;
  // The hook runs last because it is handed the record itself, which by then has its parent, kind
  // and directive words.
  CallDeclarationEndHook(record, SourceStringOffset(), 0, 0);
}

// The order of the tests matters. A form module or class gives member storage whatever the
// keyword. In a procedure, Dim gives frame storage, but Static, or Dim in a procedure flagged
// static, gives module storage. At the level of a plain module, Dim and Private give module
// storage and other keywords public storage.
uint32_t StorageClassOf(const TokenRecord* keyword) {
  const int32_t code = keyword->code;
  if (InFormModule() || InClass()) return kStorageMember;
  const bool dimOrPrivate = code == kTokenDim || code == kTokenPrivate;
  if (InProcedure())
    return dimOrPrivate && !(CurrentScope()->flags & kFlagStaticProcedure) ? kStorageFrame
                                                                           : kStorageModule;
  return dimOrPrivate ? kStorageModule : kStoragePublic;
}

}  // namespace

// ---- Procedure heads -------------------------------------------------------

HeadSyntax HeadName(TokenRecord* kind, TokenRecord* name) { return {kind, name}; }

TokenRecord* PropertyKind(TokenRecord* property, TokenRecord* kind) {
  // Only the Get, Set or Let token goes on into the head, so the default-property mark is copied
  // to it; ProcedureHead reads it there.
  kind->flags |= property->flags & kTokenFlagDefaultProperty;
  ParseContext.declaring = true;
  return kind;
}

TokenRecord* ProcedureHead(TokenRecord* modifiers, HeadSyntax head, bool isDeclare) {
  const int32_t kind = head.kind->code;
  // Function and Get are the kinds declared as returning a value; Sub, Set and Let pass false.
  const bool isFunction = kind == kTokenFunction || kind == kTokenGet;
  const bool defaultMark = head.kind->flags & kTokenFlagDefaultProperty;
  return DeclareProcedureHead(modifiers, kind, head.name, isFunction, isDeclare, defaultMark,
                              false);
}

void CompleteDeclareStatement(TokenRecord* head, TokenRecord* library, TokenRecord* alias,
                              DeclarationRecord* parameters, ResultClause result) {
  CompleteDeclare(head, library, alias, parameters, result.type, result.initializers);
  ForgetPendingVariables();
  ParseContext.declaring = false;
}

void DefineProcedure(TokenRecord* modifiers, TokenRecord* head, DeclarationRecord* parameters,
                     ResultClause result) {
  // Copied by value because the head's tokens are freed at the end of the source line, while the
  // End statement that needs the position comes later.
  g_headPosition = {head->position.line, head->position.column, 0};
  BiSymbol* procedure =
      DefineProcedureHead(modifiers, head, parameters, result.type, result.initializers);
  ForgetPendingVariables();
  // The procedure's opening node goes in before the boundary node, so the first statement boundary
  // lies inside the procedure.
  AppendStatement(BeginProcedure(procedure, g_headPosition));
  Boundary(head);
  ParseContext.declaring = false;
  ParseContext.procedureSeen = true;
}

BiSourcePosition SavedHeadPosition() { return g_headPosition; }

DeclarationRecord* Parameter(TokenRecord* byVal, TokenRecord* name, bool isArray,
                             TokenRecord* asClause, ParseNode* defaultValue) {
  DeclarationRecord* record = NewParameter(byVal, name, isArray, asClause, defaultValue);
  if (record)
    PendingDeclarations.variables = AppendDeclaration(PendingDeclarations.variables, record);
  // Returns the whole list so far, not the new record; when no record was made the list is
  // unchanged.
  return PendingDeclarations.variables;
}

ResultClause ResultType(TokenRecord* type, ParseNode* length) {
  if (length) {
    // A length is an error here for every type, and only the message differs: String * 5 reports a
    // fixed-length result, Integer * 5 that only String takes a length.
    const bool isString = type->symbol && type->symbol->typeCode == kTypeString;
    ErrorAtToken(type, isString ? kFixedLengthResult : kOnlyStringHasLength);
  }
  EndAsClause();
  return {type, nullptr};
}

ParseNode* BaseInitializer(TokenRecord* classToken, ParseNode* arguments) {
  ParseContext.newObject = false;
  return BuildClassInitializerCall(classToken, arguments);
}

TokenRecord* AsType(TokenRecord* type, ParseNode* length) {
  if (length) {
    if (!type->symbol || type->symbol->typeCode != kTypeString)
      ErrorAtToken(type, kOnlyStringHasLength);
    // The length travels in the type token itself, so the declaration receives the complete clause
    // as one token.
    type->payload.longValue = FixedStringLength(length);
  }
  EndAsClause();
  return type;
}

TokenRecord* AsNew(TokenRecord* classToken, ParseNode* arguments) {
  ParseNode* creation = BuildNewObject(classToken, arguments);
  // The flag and the attached creation expression let a single class token stand for the whole As
  // New clause, just as AsType returns a single token.
  classToken->flags |= kTokenFlagAsNew;
  classToken->nodeList = creation;
  EndAsClause();
  return classToken;
}

// Plain and New clauses both end here, so both flags are cleared whichever form was read.
void EndAsClause() {
  ParseContext.typeName = false;
  ParseContext.newObject = false;
}

// ---- Variables ---------------------------------------------------------------

TokenRecord* DimKeyword(TokenRecord* keyword) {
  ParseContext.declaring = true;
  const int32_t code = keyword->code;
  if (code == kTokenPublic || code == kTokenGlobal) {
    if (InFormModule()) ErrorAtToken(keyword, kGlobalInFormModule);
    if (InProcedure())
      ErrorAtToken(keyword, code == kTokenPublic ? kPublicInProcedure : kGlobalInProcedure);
  }
  // With the compatibility option on, Private and Public are refused in every scope.
  if (GetOptionCompatibility() && (code == kTokenPrivate || code == kTokenPublic))
    ErrorAtToken(keyword, kUnexpected, TokenName(keyword));
  const BiSymbol* scope = CurrentScope();
  if (code == kTokenStatic && scope && scope->kind == kSymbolModule)
    ErrorAtToken(keyword, kNotAllowedAtScope);
  // Of the declaring keywords tested here, this leaves Private and Public for a class body.
  if (InClass() && (code == kTokenDim || code == kTokenGlobal || code == kTokenStatic))
    ErrorAtToken(keyword, kNotAllowedAtScope);
  return keyword;
}

void DimItem(TokenRecord* name, DimensionNode* bounds, TokenRecord* asClause) {
  DeclarationRecord* record =
      DeclareVariable(name, bounds, asClause, false, SymbolScopeState().declarationLevel);
  // Clears the list for the next item: in Dim a(3), b(4) the bounds of b would otherwise be
  // appended to those of a. It happens after the declaration, so an error raised there leaves the
  // bounds pending to be freed.
  PendingDeclarations.bounds = nullptr;
  if (record)
    PendingDeclarations.variables = AppendDeclaration(PendingDeclarations.variables, record);
}

void EndDim(TokenRecord* keyword) {
  // The keyword governs every name in the statement, so storage is settled once here for the whole
  // list.
  const uint32_t storageClass = StorageClassOf(keyword);
  // Public and Private members share one storage class, so the private ones are marked separately,
  // while the list is still pending.
  if (storageClass == kStorageMember && keyword->code == kTokenPrivate)
    for (DeclarationRecord* record = PendingDeclarations.variables; record; record = record->next)
      record->symbol->marks = 2;
  // The statement's checks of its storage name its keyword.
  ErrorPositionNode = nullptr;
  ErrorPositionToken = keyword;
  SetDeclaredStorage(static_cast<int32_t>(storageClass), PendingDeclarations.variables);
  ForgetPendingVariables();
  ParseContext.constantName = false;
  ParseContext.declaring = false;
}

void PredeclaredItem(TokenRecord* name, bool isArray, TokenRecord* asClause) {
  DeclarationRecord* record = DeclarePredeclaredVariable(name, isArray, asClause);
  if (record)
    PendingDeclarations.variables = AppendDeclaration(PendingDeclarations.variables, record);
}

void EndPredeclared() {
  // The records are freed here, whereas EndDim forgets its list after handing it to
  // SetDeclaredStorage.
  FreePendingVariables(false);
  ParseContext.preDeclaration = false;
  ParseContext.declaring = false;
  ParseContext.globalDeclaration = false;
}

DimensionNode* OpenBounds(TokenRecord* paren) {
  // ReDim gets no leading entry; its list holds only the run-time dimensions that Dimension
  // builds. Otherwise an entry of 0 to 0, with the last argument true, comes ahead of the real
  // dimensions.
  if (ParseContext.reDim) return nullptr;
  PendingDeclarations.bounds =
      AppendDimension(PendingDeclarations.bounds, NewDimension(paren, nullptr, 0, 0, true));
  return PendingDeclarations.bounds;
}

void Dimension(ParseNode* lower, ParseNode* upper) {
  DimensionNode* dimension;
  if (ParseContext.reDim) {
    // The bounds are run-time expressions, kept for the ReDim statement.
    dimension = static_cast<DimensionNode*>(CompilerAllocZeroed(sizeof(DimensionNode)));
    // An omitted lower bound becomes a constant node holding the current Option Base, placed at
    // the upper bound for messages.
    dimension->lowerExpression =
        lower ? lower
              : NewIntegerConstant(static_cast<int16_t>(CurrentOptionBase()), &upper->position);
    dimension->upperExpression = upper;
  } else {
    // Bound messages point at the first bound's place, which outlives its
    // node.
    TokenRecord* place = NewToken();
    place->position = (lower ? lower : upper)->position;
    // With Option Base 1, a(5) gives 1 to 5, while a(2 To 5) gives 2 to 5 and ignores the base.
    const int32_t first = lower ? EvaluateBound(lower, true) : CurrentOptionBase();
    const int32_t last = EvaluateBound(upper, true);
    dimension = NewDimension(place, nullptr, first, last, false);
    FreeToken(place);
  }
  PendingDeclarations.bounds = AppendDimension(PendingDeclarations.bounds, dimension);
}

// ---- Constants -----------------------------------------------------------------

void GlobalConst(TokenRecord* keyword) {
  if (InFormModule()) ErrorAtToken(keyword, kGlobalInFormModule);
  if (InClass() || InProcedure()) ErrorAtToken(keyword, kNotAllowedAtScope);
  // ConstantItem passes this flag on for each name, and EndConst clears it, so it covers the whole
  // statement.
  ParseContext.globalDeclaration = true;
  ParseContext.declaring = false;
}

void PublicConst(TokenRecord* keyword) {
  if (InFormModule()) ErrorAtToken(keyword, kGlobalInFormModule);
  ParseContext.globalDeclaration = true;
  ParseContext.declaring = false;
}

void ConstKeyword(TokenRecord* keyword) {
  if (InClass()) ErrorAtToken(keyword, kNotAllowedAtScope);
  ParseContext.constantName = true;
}

void ConstantItem(TokenRecord* name, ParseNode* value) {
  DeclareConstant(name, value, ParseContext.globalDeclaration, ParseContext.preDeclaration);
  // Restores the state ConstKeyword set up, so that another name may follow in the same statement.
  ParseContext.constantName = true;
  ParseContext.constantValue = false;
}

void EndConst(TokenRecord* prefix) {
  if (prefix && (prefix->code == kTokenPublic || prefix->code == kTokenDGlob))
    ResolutionState().currentConstant = nullptr;
  ParseContext.globalDeclaration = false;
  ParseContext.declaring = false;
  ParseContext.constantName = false;
}

// ---- DefType and Option ------------------------------------------------------

uint32_t LetterRange(TokenRecord* first, TokenRecord* last) {
  // Only the first letter of each name counts, so Alpha-Cat covers the same range as A-C.
  return SetDefTypeRange(NameOf(first)[0], NameOf(last)[0], ParseContext.defType,
                         first->position.line, first->position.column);
}

void EndDefType(uint32_t letterMask) {
  RecordDirective(kDirectiveDefType, letterMask);
  // LetterRange reads this type for every range, so it is reset only once the statement ends.
  ParseContext.defType = 0;
}

void OptionExplicit() {
  RecordDirective(kDirectiveOptionExplicit, 1);
  SetOptionExplicit(1);
}

void OptionCompare(TokenRecord* compare, TokenRecord* text) {
  // Both words arrive as ordinary names and are compared without regard to case. Without the
  // second word the setting is 0, with Text it is 1.
  if (strcasecmp(NameOf(compare), "compare") != 0) ErrorAtToken(compare, kExpected, "Compare");
  if (text && strcasecmp(NameOf(text), "text") != 0) ErrorAtToken(text, kExpected, "Text");
  RecordDirective(kDirectiveOptionCompare, text ? 1 : 0);
  SetOptionCompareText(text ? 1 : 0);
}

// The record keeps the base set (the expression is freed by the setting).
void OptionBase(ParseNode* expression) {
  ApplyOptionBase(expression);
  RecordDirective(kDirectiveOptionBase, static_cast<uint32_t>(CurrentOptionBase()));
}

// ---- Types ---------------------------------------------------------------------

void TypeKeyword(TokenRecord* keyword) {
  if (InFormModule() || InClass() || InProcedure()) ErrorAtToken(keyword, kNotAllowedAtScope);
  // ResetParseContext leaves this flag alone; after an abandoned parse the compile entry must
  // clear it.
  ParseContext.typeDefinition = true;
}

void TypeMember(TokenRecord* name, DimensionNode* bounds, TokenRecord* asClause) {
  PendingDeclarations.typeMembers =
      NewTypeMember(name, bounds, asClause, PendingDeclarations.typeMembers);
  PendingDeclarations.bounds = nullptr;
}

void DefineType(TokenRecord* access, TokenRecord* name, DeclarationRecord* members) {
  ErrorPositionNode = nullptr;
  ErrorPositionToken = name;
  DefineUserType(access, name, members);
  // Dropped only after DefineUserType returns; if that raises an error, the members stay pending
  // for FreePendingTypeMembers.
  PendingDeclarations.typeMembers = nullptr;
  ParseContext.typeDefinition = false;
  ParseContext.declaring = false;
}

}  // namespace grammar_internal
