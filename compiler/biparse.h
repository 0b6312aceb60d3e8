#pragma once
#include <cstdint>

#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "symbols/bisym.h"

// The declaration actions: variables, implicit declarations, constants,
// array dimensions, Option Base, fixed string lengths, procedure heads with
// their parameters, and Declare statements. Every message is a compile
// error at the token or node the step names, and ends the compile.

// Marks a procedure head leaves on its name token.
inline constexpr uint8_t kTokenFlagMatchedDeclare = 0x02;  // matched an earlier Declare
inline constexpr uint8_t kTokenFlagConstructor = 0x04;     // Sub New
inline constexpr uint8_t kTokenFlagDestructor = 0x08;      // Sub Delete

// An As clause is its TYPE-NAME or CLASS-INIT token: `symbol` the type,
// `payload.longValue` the fixed length of "String * n" (0 for none). As New
// sets kTokenFlagAsNew and keeps the object-creation node as the token's
// node list, which the declared variable takes over as its initializer.
inline constexpr uint8_t kTokenFlagAsNew = 0x40;

// Procedure head kinds: the token codes of the keywords.
inline constexpr int32_t kHeadSub = kTokenSub;
inline constexpr int32_t kHeadFunction = kTokenFunction;
inline constexpr int32_t kHeadPropertyGet = kTokenGet;
inline constexpr int32_t kHeadPropertyLet = kTokenLet;
inline constexpr int32_t kHeadPropertySet = kTokenSet;

// Procedure modifier bits (CheckProcedureModifiers).
inline constexpr uint32_t kModifierReadOnly = 1;
inline constexpr uint32_t kModifierWriteOnly = 2;
inline constexpr uint32_t kModifierPublic = 4;
inline constexpr uint32_t kModifierPrivate = 8;
inline constexpr uint32_t kModifierStatic = 16;

// One record of a declaration list (the variables of one declaration
// statement, the parameters of a head, the members of a Type): in order
// through next, the first record also holding the last.
struct DeclarationRecord {
  BiSymbol* symbol;
  DeclarationRecord* last;
  DeclarationRecord* next;
};

DeclarationRecord* NewDeclarationRecord(BiSymbol* symbol);
// Appends the record to the list (null starts one); returns the list.
DeclarationRecord* AppendDeclaration(DeclarationRecord* list, DeclarationRecord* record);
// Appends the dimension to the list (null starts one); returns the list.
DimensionNode* AppendDimension(DimensionNode* list, DimensionNode* dimension);
// Frees the records; a ReDim statement's bound expressions stay with the
// statement (or the ring of live nodes).
void FreeDimensionList(DimensionNode* list);

// The lists the parser keeps while a statement is read; each is null
// between statements.
struct PendingDeclarationLists {
  DeclarationRecord* variables;    // variables of the declaration, or parameters of the head
  DimensionNode* bounds;           // dimensions of the array declaration being read
  DeclarationRecord* typeMembers;  // members of the Type being defined
};
inline PendingDeclarationLists PendingDeclarations{};

// Empties the variable list without freeing it (a finished declaration
// owns its records now).
void ForgetPendingVariables();
// Frees the variable list's records; with freeSymbols each symbol is also
// taken out of the name tables and destroyed.
void FreePendingVariables(bool freeSymbols);
void FreePendingBounds();

// Variables and names.

// Declares one variable (or parameter) of the declaration level; returns
// its new declaration record. Inside ReDim only the dimensions of an
// existing dynamic array are replaced.
DeclarationRecord* DeclareVariable(TokenRecord* name, DimensionNode* dimensions,
                                   TokenRecord* asClause, bool isParameter, int32_t level);
// DeclareVariable on an identifier token made from the reference's symbol
// and position.
DeclarationRecord* DeclareReDimVariable(ParseNode* reference, DimensionNode* dimensions,
                                        TokenRecord* asClause, bool isParameter, int32_t level);
// A variable of a pre-scanned global declaration: public, declared by a
// Public statement, a dynamic array when it had bounds.
DeclarationRecord* DeclarePredeclaredVariable(TokenRecord* name, bool isArray,
                                              TokenRecord* asClause);
// Gives every symbol of the list its storage class; frees the records.
void SetDeclaredStorage(int32_t storageClass, DeclarationRecord* list);
// Attaches the symbol the name stands for, declaring it implicitly where
// that is allowed; returns the token.
TokenRecord* ResolveOrDeclareName(TokenRecord* identifier);
// The scanner's implicit declarations of a name that names nothing: an
// object variable (a "." follows) or a function (a "(" follows). Nothing
// happens under Option Type Checking Static.
void DeclareImplicitObjectVariable(const char* name, const BiSourcePosition& position);
void DeclareImplicitFunction(const char* name, const BiSourcePosition& position);
// Empties the list of functions declared implicitly in the current
// procedure; with destroy they are also unlinked and destroyed.
void FreeImplicitDeclarations(bool destroy);
// A type-name token of a generated alias type (flag bit 21), resolved as a
// type name or, with allowControls, as a type name or control.
TokenRecord* NewTypeNameToken(const BiSourcePosition& position, bool allowControls);

// Fills the scanner's declaration actions with the ones above.
void InstallDeclarationActions();

// Arrays and options.

// One dimension record; open is "()" (a dynamic array). Messages go to
// the node when it is given, else to the token.
DimensionNode* NewDimension(TokenRecord* token, ParseNode* node, int32_t lower, int32_t upper,
                            bool open);
// A constant bound as a 32-bit integer; with allowRounding Single, Double
// and Currency round half to even. Frees the expression.
int32_t EvaluateBound(ParseNode* expression, bool allowRounding);
// The byte size of an array of the element size over the dimensions, each
// dimension's stride filled; dynamic dimensions give 0 when allowed and
// -203 otherwise; a size above 0x7FFFFFFF is -143.
int32_t ArrayByteSize(TokenRecord* name, int32_t elementSize, DimensionNode* dimensions,
                      bool allowDynamic);
bool DimensionsEqual(const DimensionNode* a, const DimensionNode* b);
int32_t CurrentOptionBase();
// Option Base: frees the expression.
void ApplyOptionBase(ParseNode* expression);
// The length of "String * n"; frees the expression.
int32_t FixedStringLength(ParseNode* expression);

// Constants.

// Declares a constant with its value (deferred: the value expression is
// kept until the constant is first used); returns the symbol.
BiSymbol* DeclareConstant(TokenRecord* name, ParseNode* value, bool global, bool deferred);
// Computes a deferred constant's value when the scanner meets it; true
// when the value was stored.
bool ResolveConstantValue(BiSymbol* constant);
// Folds an expression of constants to one constant node (the result); a
// failure is its message number, with the offending constant through
// offending (null when none).
ParseNode* FoldConstantTree(ParseNode* expression, int32_t* failure, BiSymbol** offending);
// A constant node in the smallest type of Integer, Long, Single, Double,
// Currency and String that holds its value; 0, or the message number.
int32_t NormalizeConstant(ParseNode* constant);
bool ConstantValuesEqual(int32_t typeCode, const void* a, const void* b);

// Procedures.

// Declares or finds the procedure of the head and makes it the current
// scope; returns the name token with the symbol attached.
TokenRecord* DeclareProcedureHead(TokenRecord* modifiers, int32_t headKind, TokenRecord* name,
                                  bool isFunction, bool isDeclare, bool defaultMark,
                                  bool implicit);
// The rest of a Declare statement. resultType is the As clause token, or
// baseInitializers the list of base-class initializer calls (a
// constructor's), or both null.
void CompleteDeclare(TokenRecord* head, TokenRecord* library, TokenRecord* alias,
                     DeclarationRecord* parameters, TokenRecord* resultType,
                     ParseNode* baseInitializers);
// The rest of a procedure definition head; returns the procedure (or the
// property's accessor).
BiSymbol* DefineProcedureHead(TokenRecord* modifiers, TokenRecord* head,
                              DeclarationRecord* parameters, TokenRecord* resultType,
                              ParseNode* baseInitializers);
// One parameter; returns its declaration record.
DeclarationRecord* NewParameter(TokenRecord* byVal, TokenRecord* name, bool isArray,
                                TokenRecord* asClause, ParseNode* defaultValue);

// The base-class initializer calls of the constructor whose head was
// defined last (chained through next), handed over once; null for any
// other procedure.
ParseNode* TakeConstructorInitializers(BiSymbol* constructor);

// Steps of the procedure actions.
uint32_t CheckProcedureModifiers(TokenRecord* modifiers, int32_t headKind);
// The type of a procedure's result, or null for none.
BiSymbol* ResolveResultType(TokenRecord* head, TokenRecord* result);
DeclarationRecord* AddMeParameter(BiSymbol* procedure, bool isConstructor,
                                  DeclarationRecord* parameters);
bool ParametersEqual(BiSymbol* a, BiSymbol* b);
void MatchAccessorParameters(BiSymbol* first, BiSymbol* second, int32_t expectedDifference);
// A procedure whose Object result named a placeholder class that became a
// user Type takes the Type.
void SettleUserTypeResult(BiSymbol* procedure, BiSymbol* type);
